// One raw answer datagram the whole way to the engine's line: parsed as the client reads it,
// handed to AddHostResponse, listed as the client page lists it and joined. Whatever the
// datagram holds, a line is either refused or keeps the fixed words of the client form, with
// the server's texts only inside Server(...) and client(...), adding no argument and no
// option piece. The reply data plays the name server's answer for the sender, so that
// crafted host names come through the same path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClientPageModel.h"
#include "EnumPacket.h"
#include "FakeAddress.h"
#include "HostList.h"
#include "LocalDomainSuffix.h"
#include "StartEngine.h"

namespace {

std::string g_ptrName;  // set before each answer, read by the lookup's thread
std::vector<std::string> g_lines;

bool Lookup(const uint8_t*, char* name, size_t size)
{
    if (g_ptrName.empty())
        return false;
    std::strncpy(name, g_ptrName.c_str(), size - 1);
    name[size - 1] = '\0';
    return true;
}

void Record(const char* line)
{
    g_lines.push_back(line);
}

std::vector<DPWCHAR> TextOf(const ByteSpan& bytes)
{
    std::vector<DPWCHAR> text(bytes.size / 2 + 1, 0);
    for (size_t i = 0; i < bytes.size / 2; ++i)
        text[i] = DPWCHAR(bytes.data[2 * i] | (bytes.data[2 * i + 1] << 8));
    return text;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words(1);
    for (char c : line) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

// Inside Server(...) or client(...): nothing that ends the part (parentheses), starts an
// option piece (slash) or changes how the line is split into arguments (blanks and control
// bytes; double quotes and backslashes, which the engine's argument splitting reads).
bool Inert(const std::string& text)
{
    for (unsigned char c : text)
        if (c <= ' ' || c == '/' || c == '(' || c == ')' || c == '"' || c == '\\')
            return false;
    return true;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLocalDomainSuffix(".corp.example");
    SetEngineStarter(Record);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnumResponsePacket r;
    if (!ParseEnumResponse(data, size, r))
        return 0;
    g_ptrName.assign(reinterpret_cast<const char*>(r.replyData.data), r.replyData.size);
    g_ptrName.resize(std::strlen(g_ptrName.c_str()));

    std::vector<DPWCHAR> level;
    HostResponse response{};
    response.appDesc.dwSize = sizeof(DPN_APPLICATION_DESC);
    response.appDesc.dwFlags = r.flags;
    std::memcpy(&response.appDesc.guidInstance, r.instanceGuid, 16);
    std::memcpy(&response.appDesc.guidApplication, r.applicationGuid, 16);
    response.appDesc.dwMaxPlayers = r.maxPlayers;
    response.appDesc.dwCurrentPlayers = r.currentPlayers;
    if (r.sessionName.data != nullptr) {
        level = TextOf(r.sessionName);
        response.pwszSessionName = level.data();
    }
    response.pvApplicationReservedData = r.applicationReservedData.data;
    response.dwApplicationReservedDataSize = uint32_t(r.applicationReservedData.size);
    // The sender as the client describes it: a URL with its dotted IPv4 address.
    FakeAddress* sender =
        new FakeAddress("x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;hostname=10.0.0." +
                        std::to_string(r.payload & 0xFF) + ";port=5445");
    response.pAddressSender = sender;

    ClientPageModel page(HostSearch{[] { return true; },
                                    [&] {
                                        AddHostResponse(response, Lookup);
                                        AwaitHostNames(5000);
                                        return true;
                                    },
                                    [] {}});
    page.OnFindLanServers();
    sender->Release();

    for (size_t row = 0; row < page.rows.size(); ++row) {
        const HostRecord& record = *GetHostRecord(page.rows[row].recordIndex);
        Check(page.rows[row].name == record.szHostName && page.rows[row].level == record.szLevel);
        Check(record.szHostName[0] != '\0');  // a name or the dotted address: something to join
        g_lines.clear();
        page.OnClickHostList(int(row));
        const LaunchOutcome outcome = page.OnJoin(LauncherOptions{"P", false});
        const bool joined = outcome == LaunchOutcome::Started;
        Check(joined == !g_lines.empty());
        // A row is selected and a client line cannot outgrow the limit: a refusal is the texts'.
        Check(joined || outcome == LaunchOutcome::UnsafeServerText);
        if (!joined)
            continue;
        const std::vector<std::string> w = Words(g_lines[0]);
        const std::string server = "Server(" + std::string(record.szLevel) + "/deathmatch)";
        const std::string client = "client(" + std::string(record.szHostName) + "/name=P)";
        Check(w.size() == 8 && w[0] == "qx_3da.exe" && w[1].empty() && w[2] == "-ltx" && w[3] == "user_net.ltx" &&
              w[4] == "-external" && w[5] == "-start" && w[6] == server && w[7] == client);
        Check(Inert(record.szLevel) && Inert(record.szHostName));
    }
    ClearHosts();
    return 0;
}
