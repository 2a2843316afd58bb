// drifter-scan: one LAN search made exactly as the launcher's Client page makes it, with
// every host record printed, one per line, fields separated by tabs:
//   Name  Level  Game Type  Players  Address
// For players and admins who want to see what the LAN answers without the window, and for
// tests. Exits 0 whether or not servers answered.
#include <cstdio>
#include <cstring>
#include <string>

#include "GameType.h"
#include "HostEnumeration.h"
#include "HostList.h"
#include "UdpSocket.h"
#if !defined(DRIFTER_SDK_DPLAY8)
#include "DirectPlay8Client.h"
#endif

// Level and host name come from the network; control characters (and the C1 range in
// UTF-8) are shown as \xNN so that no answer can drive the terminal.
static std::string printable(const char* text)
{
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p != 0; ++p) {
        bool c1 = p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F;
        if (*p < 0x20 || *p == 0x7F || *p == '\\' || c1) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", *p);
            out += escaped;
        } else {
            out += char(*p);
        }
    }
    return out;
}

// The last line: how many servers answered, and how many of them are shown when a search could
// not list them all (it lists at most ENUM_MAX_INSTANCES). Only our own DirectPlay layer counts
// the ones it did not keep.
static void printSummary()
{
    const unsigned shown = unsigned(GetHostCount());
#if !defined(DRIFTER_SDK_DPLAY8)
    if (const size_t unlisted = LastSearchOverflow(); unlisted > 0) {
        std::printf("drifter-scan: %s%u server(s) answered, %u shown: a search lists at most %u\n",
                    unlisted >= ENUM_MAX_COUNTED_OVERFLOW ? "at least " : "", shown + unsigned(unlisted), shown,
                    unsigned(ENUM_MAX_INSTANCES));
        return;
    }
#endif
    std::printf("drifter-scan: %u server(s) answered\n", shown);
}

int main(int argc, char** argv)
{
    if (argc > 1) {
        std::printf("usage: %s\n"
                    "Searches the local network for game servers once, as the launcher's Client\n"
                    "page does (a DirectPlay 8 enumeration to UDP %u: %u queries within 1.5 s, and\n"
                    "at most %u ms more for the servers' names), and prints every answer: Name,\n"
                    "Level, Game Type, Players and the sender's address.\n",
                    argv[0], unsigned(HOST_PORT), unsigned(ENUM_QUERY_COUNT), unsigned(HOST_NAME_WAIT_MS));
        return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? 0 : 2;
    }
    // The launcher starts the socket layer at start-up; the reverse lookups need it. The
    // client page joins the COM apartment that the platform's DirectPlay needs.
    bool sockets = StartSocketLayer();
#if defined(DRIFTER_SDK_DPLAY8)
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
#endif

    ClearHosts();
    if (InitDirectPlay()) {
        bool searched = EnumerateHosts();
        ShutdownDirectPlay();
        if (!searched)
            std::printf("drifter-scan: the search did not run\n");
    } else {
        std::printf("drifter-scan: the search could not be set up\n");
    }

    std::printf("Name\tLevel\tGame Type\tPlayers\tAddress\n");
    for (size_t i = 0; i < GetHostCount(); ++i) {
        const HostRecord* record = GetHostRecord(i);
        char url[1024] = "";
        DPDWORD size = sizeof url;
        if (record->pAddress == nullptr || record->pAddress->GetURLA(url, &size) < 0)
            url[0] = 0;
        std::printf("%s\t%s\t%s\t%d\t%s\n", printable(record->szHostName).c_str(), printable(record->szLevel).c_str(),
                    GameTypeName(record->nGameType), int(record->nPlayers), printable(url).c_str());
    }
    printSummary();
    ClearHosts();
#if defined(DRIFTER_SDK_DPLAY8)
    CoUninitialize();
#endif
    if (sockets)
        StopSocketLayer();
    return 0;
}
