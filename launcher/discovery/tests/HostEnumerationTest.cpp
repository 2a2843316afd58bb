// The search binding against fake DirectPlay objects: every call, its arguments and its
// order, every failure path, and the handler feeding the host list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostEnumeration.h"
#include "HostList.h"
#include "UdpSocket.h"

namespace {

// Runs the DirectPlay search code against fake client and address objects and checks the calls it
// makes. The fixture installs FakeFactory, so set-up gets a FakeClient and FakeAddresses, and the
// calls they log land as text in this one list, in the order made. The same logging helper injects
// a failure when a call's text matches the chosen one. Answers queued beforehand are played to the
// real message handler from inside the fake EnumHosts, and the tests then read the host list.
// These globals are shared by all tests, so the fixture resets them before each one.
std::vector<std::string> g_calls;
std::string g_failAt;  // the call that fails, e.g. "SetSP"
int g_live = 0;        // fake objects not yet destroyed
// Counts constructions, so addresses are named address1, address2 and so on in creation order.
// Expected call texts depend on that numbering, so it has to restart along with the call list.
int g_addresses = 0;

// The call is logged before the failure check, so a failing call still appears in the list. The
// match is by prefix: "address1 SetSP" fails the call logged as "address1 SetSP
// EBFE7BA0-628D-11D2", while an empty g_failAt fails nothing.
HRESULT result(const std::string& call)
{
    g_calls.push_back(call);
    return g_failAt.size() != 0 && call.compare(0, g_failAt.size(), g_failAt) == 0 ? DPNERR_GENERIC : DPN_OK;
}

// Prints only the first three fields of the GUID, 18 characters, which is the form TCPIP has
// below.
std::string guidText(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X", unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3));
    return text;
}

// Narrows each character to a char, which is enough for the ASCII names compared here. A null
// pointer gives an empty string.
std::string wide(const DPWCHAR* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += char(*text);
    return out;
}

class FakeAddress final : public IDirectPlay8Address {
public:
    // An object starts with one reference, owned by whoever created it. The factory passes no URL,
    // while the senders of answers get one; Release uses that difference to decide what to log.
    explicit FakeAddress(std::string url = "")
        : m_url(std::move(url)), m_name("address" + std::to_string(++g_addresses))
    {
        ++g_live;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        uint32_t left = --m_refs;
        // Only addresses without a URL log their releases, so senders and their copies don't add
        // entries to the call list. The entry is written before the delete because it reads
        // m_name.
        if (m_url.empty())
            g_calls.push_back(m_name + " Release " + std::to_string(left));
        if (left == 0)
            delete this;
        return left;
    }
    // The copy is a separate object with its own reference and its own number, and it counts in
    // g_live until released.
    HRESULT Duplicate(IDirectPlay8Address** copy) override
    {
        *copy = new FakeAddress(m_url);
        return DPN_OK;
    }
    HRESULT GetURLA(char* url, uint32_t* size) override
    {
        // The buffer needs room for the terminating NUL as well; if it is too small, nothing is
        // written to it.
        if (*size < m_url.size() + 1)
            return DPNERR_BUFFERTOOSMALL;
        std::memcpy(url, m_url.c_str(), m_url.size() + 1);
        return DPN_OK;
    }
    HRESULT SetSP(const GUID* sp) override { return result(m_name + " SetSP " + guidText(*sp)); }
    HRESULT AddComponent(const DPWCHAR* name, const void* data, uint32_t size, uint32_t type) override
    {
        // Only a four-byte value is decoded. Any other size logs the value as 0, and the logged
        // size shows the difference.
        uint32_t value = 0;
        if (size == 4)
            std::memcpy(&value, data, 4);
        return result(m_name + " AddComponent " + wide(name) + "=" + std::to_string(value) + " size " +
                      std::to_string(size) + " type " + std::to_string(type));
    }
    const std::string& name() const { return m_name; }

private:
    // Private, so that an address can only be destroyed through its last Release, which keeps
    // g_live in step with the reference counts.
    ~FakeAddress() override { --g_live; }
    uint32_t m_refs = 1;
    std::string m_url;
    std::string m_name;
};

// What the fake EnumHosts sends to the handler, from a thread of its own.
std::vector<DPN_APPLICATION_DESC> g_answers;
// Runs parallel to g_answers, as does g_answerReserved: entry i of all three makes up one answer,
// so they must grow and be cleared together.
std::vector<std::u16string> g_answerNames;
std::vector<std::string> g_answerReserved;

class FakeClient final : public IDirectPlay8Client {
public:
    FakeClient() { ++g_live; }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        uint32_t left = --m_refs;
        g_calls.push_back("client Release " + std::to_string(left));
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Initialize(PVOID context, PFNDPNMESSAGEHANDLER handler, DWORD flags) override
    {
        // Kept so that EnumHosts can call it later; Initialize therefore has to come before a
        // search that has answers queued.
        m_handler = handler;
        return result(std::string("Initialize context ") + (context ? "set" : "null") + " handler " +
                      (handler == OnDirectPlayMessage ? "OnDirectPlayMessage" : "other") + " flags " +
                      std::to_string(flags));
    }
    HRESULT SetClientInfo(const DPN_PLAYER_INFO* info, PVOID context, DPNHANDLE* handle, DWORD flags) override
    {
        // The "size" and "flags" entries are comparison results, 1 when the value is the expected
        // one, whereas "info" and "player" are the raw numbers.
        return result("SetClientInfo size " + std::to_string(info->dwSize == sizeof(DPN_PLAYER_INFO)) + " info " +
                      std::to_string(info->dwInfoFlags) + " name " + wide(info->pwszName) + " data " +
                      (info->pvData ? "set" : "null") + "/" + std::to_string(info->dwDataSize) + " player " +
                      std::to_string(info->dwPlayerFlags) + " context " + (context ? "set" : "null") + " handle " +
                      (handle ? "set" : "null") + " flags " + std::to_string(flags == DPNSETCLIENTINFO_SYNC));
    }
    HRESULT EnumHosts(DPN_APPLICATION_DESC* desc, IDirectPlay8Address* host, IDirectPlay8Address* device,
                      PVOID userData, DWORD userDataSize, DWORD count, DWORD retry, DWORD timeout, PVOID context,
                      DPNHANDLE* handle, DWORD flags) override
    {
        // The description must match this one byte for byte: everything zero except its size and
        // the application GUID. The log then shows "desc 1", and any stray field turns it into
        // "desc 0".
        DPN_APPLICATION_DESC zero;
        std::memset(&zero, 0, sizeof zero);
        zero.dwSize = sizeof zero;
        zero.guidApplication = GAME_APP_GUID;
        const uint8_t expectedData[16] = {0x8B, 0xFA, 0x18, 0x02, 0x5B, 0x51, 0xF2, 0x4B,
                                          0x9A, 0x5F, 0x2F, 0x07, 0x9D, 0x17, 0x59, 0xF3};
        std::string call = "EnumHosts desc " + std::to_string(std::memcmp(desc, &zero, sizeof zero) == 0) + " host " +
            static_cast<FakeAddress*>(host)->name() + " device " + static_cast<FakeAddress*>(device)->name() +
            " data " + std::to_string(userDataSize == 16 && std::memcmp(userData, expectedData, 16) == 0) + " count " +
            std::to_string(count) + " retry " + std::to_string(retry) + " timeout " + std::to_string(timeout) +
            " context " + (context ? "set" : "null") + " handle " + (handle ? "set" : "null") + " flags " +
            std::to_string(flags == DPNENUMHOSTS_SYNC);
        // The handler runs on another thread while this one waits in join, so the globals are
        // never touched by both at once. All answers are delivered before EnumHosts returns, as in
        // a synchronous search.
        std::thread worker([this] {
            for (size_t i = 0; i < g_answers.size(); ++i) {
                std::vector<DPWCHAR> name(g_answerNames[i].begin(), g_answerNames[i].end());
                name.push_back(0);
                DPN_APPLICATION_DESC d = g_answers[i];
                // The name, the reserved data and the description are only lent for the duration
                // of the handler call; name and d are gone after this iteration, so the handler
                // has to copy what it keeps.
                d.pwszSessionName = name.data();
                d.pvApplicationReservedData = const_cast<char*>(g_answerReserved[i].c_str());
                d.dwApplicationReservedDataSize = DWORD(g_answerReserved[i].size() + 1);
                FakeAddress* sender = new FakeAddress(
                    "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;hostname=127.0.0.1;port=5445");
                DPNMSG_ENUM_HOSTS_RESPONSE m;
                std::memset(&m, 0, sizeof m);
                m.dwSize = sizeof m;
                m.pAddressSender = sender;
                m.pApplicationDescription = &d;
                EXPECT_EQ(m_handler(nullptr, DPN_MSGID_ENUM_HOSTS_RESPONSE, &m), DPN_OK);
                // Drops the creator's reference. A handler that wants to keep the sender needs a
                // reference or a copy of its own by now.
                sender->Release();
            }
        });
        worker.join();
        // Logged after the answers were delivered, and a failure chosen for EnumHosts takes effect
        // only then.
        return result(call);
    }
    HRESULT Close(DWORD flags) override { return result("Close " + std::to_string(flags)); }

private:
    ~FakeClient() override { --g_live; }
    uint32_t m_refs = 1;
    PFNDPNMESSAGEHANDLER m_handler = nullptr;
};

// On success the caller owns the object's single reference; on failure *object is left as it was.
// The cast to the interface comes before the conversion to void*, since the caller turns the
// pointer back into that interface.
HRESULT FakeFactory(const GUID& clsid, const GUID& iid, void** object)
{
    if (clsid == CLSID_DirectPlay8Client && iid == IID_IDirectPlay8Client) {
        HRESULT hr = result("create client");
        if (hr >= 0)
            *object = static_cast<IDirectPlay8Client*>(new FakeClient);
        return hr;
    }
    if (clsid == CLSID_DirectPlay8Address && iid == IID_IDirectPlay8Address) {
        HRESULT hr = result("create address");
        if (hr >= 0)
            *object = static_cast<IDirectPlay8Address*>(new FakeAddress);
        return hr;
    }
    return DPNERR_NOINTERFACE;
}

const std::string TCPIP = "EBFE7BA0-628D-11D2";

// Teardown shuts the client down and clears the host list before it checks g_live, because both
// may hold fake objects. A reference leaked by any test therefore fails that test.
struct BindingTest : ::testing::Test {
    void SetUp() override
    {
        g_calls.clear();
        g_failAt.clear();
        g_live = 0;
        g_addresses = 0;
        g_answers.clear();
        g_answerNames.clear();
        g_answerReserved.clear();
        SetDirectPlay8Factory(FakeFactory);
        StartSocketLayer();
    }
    void TearDown() override
    {
        ShutdownDirectPlay();
        ClearHosts();
        SetDirectPlay8Factory(nullptr);
        StopSocketLayer();
        EXPECT_EQ(g_live, 0);
    }
    void answer(uint8_t instance, DWORD players, const char16_t* name, const char* reserved)
    {
        DPN_APPLICATION_DESC d;
        std::memset(&d, 0, sizeof d);
        d.dwSize = sizeof d;
        d.guidApplication = GAME_APP_GUID;
        // The instance number is the last byte of an otherwise zero GUID, so two answers with the
        // same number belong to the same session.
        d.guidInstance.Data4[7] = instance;
        d.dwCurrentPlayers = players;
        g_answers.push_back(d);
        g_answerNames.push_back(name);
        g_answerReserved.push_back(reserved);
    }
};

// The calls of a successful set-up, where address1 becomes the device address that EnumHosts is
// later given. It must stay below TCPIP, which is initialised first only because it is defined
// first.
const std::vector<std::string> INIT_CALLS = {
    "create client",
    "Initialize context null handler OnDirectPlayMessage flags 0",
    "create address",
    "address1 SetSP " + TCPIP,
    "address1 AddComponent port=5446 size 4 type 2",
    "SetClientInfo size 1 info 1 name Drifter_net data null/0 player 0 context null handle null flags 1",
};

}  // namespace

// Compares the whole log, so an extra, missing or reordered call fails. The host address is
// released right after the search, while the device address outlives the client and goes last.
TEST_F(BindingTest, OneSearchMakesTheseCallsInThisOrder)
{
    ClearHosts();
    ASSERT_TRUE(InitDirectPlay());
    ASSERT_TRUE(EnumerateHosts());
    ShutdownDirectPlay();
    std::vector<std::string> expected = INIT_CALLS;
    std::vector<std::string> search = {
        "create address",
        "address2 SetSP " + TCPIP,
        "address2 AddComponent port=5445 size 4 type 2",
        "EnumHosts desc 1 host address2 device address1 data 1 count 5 retry 250 timeout 500 context null "
        "handle null flags 1",
        "address2 Release 0",
        "Close 0",
        "client Release 0",
        "address1 Release 0",
    };
    expected.insert(expected.end(), search.begin(), search.end());
    for (std::string& call : g_calls)
        if (call.find(TCPIP) != std::string::npos)
            call = call.substr(0, call.find(TCPIP) + TCPIP.size());
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(g_live, 0);
}

// Fails each set-up step in turn. For "Initialize" the log holds two calls up to the failure, so
// index 1 is the failing call and the teardown starts at index 2 with Close and the client's
// release.
TEST_F(BindingTest, AFailedStepOfTheSetUpReleasesEverythingMadeSoFar)
{
    struct Case {
        const char* failAt;
        size_t callsBeforeTeardown;  // calls made up to and including the failing one
        bool closes;                 // a client exists, so teardown closes and releases it
    } cases[] = {
        {"create client", 1, false},        {"Initialize", 2, true},
        {"create address", 3, true},        {"address1 SetSP", 4, true},
        {"address1 AddComponent", 5, true}, {"SetClientInfo", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        g_calls.clear();
        // Restarting the numbering makes each case's device address address1 again, which the
        // failAt texts rely on. g_live is not reset, so a leak carries over into the later checks.
        g_addresses = 0;
        g_failAt = c.failAt;
        EXPECT_FALSE(InitDirectPlay());
        EXPECT_EQ(g_live, 0) << "nothing is held after a failed set-up";
        ASSERT_GE(g_calls.size(), c.callsBeforeTeardown);
        EXPECT_EQ(g_calls[c.callsBeforeTeardown - 1].compare(0, std::strlen(c.failAt), c.failAt), 0);
        std::vector<std::string> teardown(g_calls.begin() + long(c.callsBeforeTeardown), g_calls.end());
        if (c.closes) {
            ASSERT_GE(teardown.size(), 2u);
            EXPECT_EQ(teardown[0], "Close 0");
            EXPECT_EQ(teardown[1], "client Release 0");
        } else {
            EXPECT_TRUE(teardown.empty());
        }
        // With the failure switched off, the false below can only come from the missing client.
        g_failAt.clear();
        EXPECT_FALSE(EnumerateHosts()) << "no client is held";
    }
}

TEST_F(BindingTest, WithoutAHostAddressNoQueryIsSentAndTheSearchStillEnds)
{
    ASSERT_TRUE(InitDirectPlay());
    // Clears the set-up's entries and arms the failure only now, so it hits the host address and
    // not the device address. The single logged entry shows that neither SetSP nor EnumHosts
    // followed.
    g_calls.clear();
    g_failAt = "create address";
    EXPECT_TRUE(EnumerateHosts());
    EXPECT_EQ(g_calls, std::vector<std::string>{"create address"});
}

TEST_F(BindingTest, ShutdownWithNothingHeldDoesNothing)
{
    ShutdownDirectPlay();
    ShutdownDirectPlay();
    EXPECT_TRUE(g_calls.empty());
}

// Four answers give three records. The player count is stored less one: 3 becomes 2 and 0 becomes
// -1. The game type comes from the reserved data, where "TeamDeathmatch/ffire=100" gives 2 despite
// its suffix, "artefacthunt" gives 3 and "Freeplay" gives 0.
TEST_F(BindingTest, AnswersBecomeHostRecordsOnePerSession)
{
    answer(1, 3, u"testmap", "TeamDeathmatch/ffire=100");
    answer(1, 9, u"other", "Deathmatch");  // the same session again: the first one wins
    answer(2, 0, u"arena2", "artefacthunt");
    answer(3, 1, u"", "Freeplay");
    ClearHosts();
    ASSERT_TRUE(InitDirectPlay());
    EnumerateHosts();
    ShutdownDirectPlay();
    ASSERT_EQ(GetHostCount(), 3u);
    EXPECT_STREQ(GetHostRecord(0)->szLevel, "testmap");
    EXPECT_EQ(GetHostRecord(0)->nGameType, 2);
    EXPECT_EQ(GetHostRecord(0)->nPlayers, 2);
    EXPECT_STREQ(GetHostRecord(0)->szHostName, "localhost");
    EXPECT_STREQ(GetHostRecord(1)->szLevel, "arena2");
    EXPECT_EQ(GetHostRecord(1)->nGameType, 3);
    EXPECT_EQ(GetHostRecord(1)->nPlayers, -1);
    EXPECT_EQ(GetHostRecord(2)->nGameType, 0);
    // The records are read after shutdown and after the fake released its senders, so the list has
    // to hold an address of its own.
    EXPECT_NE(GetHostRecord(0)->pAddress, nullptr);
    ClearHosts();
    EXPECT_EQ(GetHostCount(), 0u);
}

// Covers a different message id with a valid structure, and the right id with no structure. Both
// return DPN_OK and add no host.
TEST_F(BindingTest, OtherMessagesChangeNothing)
{
    DPNMSG_ENUM_HOSTS_RESPONSE m;
    std::memset(&m, 0, sizeof m);
    EXPECT_EQ(OnDirectPlayMessage(nullptr, 0xFFFF0001u, &m), DPN_OK);
    EXPECT_EQ(OnDirectPlayMessage(nullptr, DPN_MSGID_ENUM_HOSTS_RESPONSE, nullptr), DPN_OK);
    EXPECT_EQ(GetHostCount(), 0u);
}
