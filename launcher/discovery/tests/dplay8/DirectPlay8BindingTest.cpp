// The search over the system's DirectPlay 8 through COM (the dplay8 binding), compiled
// against mingw-w64's own declarations. Behind the real CoCreateInstance stand fakes
// registered in this process, which record the calls in their order, fail any one of them
// and deliver answers; then the system's own objects (Wine's, which make and hold
// everything but never send an enumeration). The client page over the binding is tested
// with the Win32 backend.
#include <winsock2.h>

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "FakeDirectPlay8.h"
#include "HostEnumeration.h"
#include "HostList.h"

using namespace fakedp8;

namespace {

const char kUrlWithoutHost[] = "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;port=5445";

// The binding names servers through the socket layer, which the launcher starts before its
// first window.
struct SocketLayer : testing::Environment {
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};
testing::Environment* const kSocketLayer = testing::AddGlobalTestEnvironment(new SocketLayer);

class Fakes : public testing::Test {
protected:
    Fakes() { ClearHosts(); }
    ~Fakes() override
    {
        ShutdownDirectPlay();
        ClearHosts();
    }
    Apartment apartment;
    fakedp8::Registration registration;
};

const std::vector<std::string> kInitCalls = {
    "create client(IID_IDirectPlay8Client, outer null)",
    "client.Initialize(null, set, 0)",
    "create address1(IID_IDirectPlay8Address, outer null)",
    "address1.SetSP(TCPIP)",
    "address1.AddComponent(port, 5446, 4, DWORD)",
    "client.SetClientInfo({size ok, flags 1, Drifter_net, data null/0, player flags 0}, null, null, SYNC)",
};

TEST_F(Fakes, ASearchMakesItsCallsInTheirOrderAndReleasesEverything)
{
    ASSERT_TRUE(InitDirectPlay());
    EXPECT_EQ(fakedp8::Calls(), kInitCalls);
    EXPECT_TRUE(EnumerateHosts());
    ShutdownDirectPlay();

    std::vector<std::string> expected = kInitCalls;
    for (const char* call : {
             "create address2(IID_IDirectPlay8Address, outer null)",
             "address2.SetSP(TCPIP)",
             "address2.AddComponent(port, 5445, 4, DWORD)",
             "client.EnumHosts({sizeof, GAME, all else 0}, address2, address1, GAME bytes, 16, 5, 250, 500, "
             "null, null, SYNC)",
             "address2 released",
             "client.Close(0)",
             "client released",
             "address1 released",
         })
        expected.push_back(call);
    EXPECT_EQ(fakedp8::Calls(), expected);
    EXPECT_EQ(fakedp8::Alive(), 0);

    // Nothing is held between searches: teardown again does nothing.
    ShutdownDirectPlay();
    EXPECT_EQ(fakedp8::Calls().size(), expected.size());
    EXPECT_FALSE(EnumerateHosts());
}

// Each failing call of the set-up ends it: what was made is closed and released, nothing is
// held afterwards, and no search can be made.
TEST_F(Fakes, AFailureWhileSettingUpReleasesEverythingMadeSoFar)
{
    struct Case {
        const char* failing;
        std::size_t callsMade;  // of kInitCalls, the failing one included
        std::vector<std::string> teardown;
    };
    const std::vector<std::string> client = {"client.Close(0)", "client released"};
    const std::vector<std::string> both = {"client.Close(0)", "client released", "address1 released"};
    const Case cases[] = {
        {"create client", 1, {}},    {"client.Initialize", 2, client},   {"create address1", 3, client},
        {"address1.SetSP", 4, both}, {"address1.AddComponent", 5, both}, {"client.SetClientInfo", 6, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        fakedp8::Reset();
        fakedp8::FailAt(c.failing);
        EXPECT_FALSE(InitDirectPlay());
        std::vector<std::string> expected(kInitCalls.begin(), kInitCalls.begin() + static_cast<long>(c.callsMade));
        expected.insert(expected.end(), c.teardown.begin(), c.teardown.end());
        EXPECT_EQ(fakedp8::Calls(), expected);
        EXPECT_EQ(fakedp8::Alive(), 0);
        EXPECT_FALSE(EnumerateHosts());  // no client object is held
        EXPECT_EQ(GetHostCount(), 0u);
    }
}

// A search that cannot be made, or finds nothing, is not reported: the list stays empty.
TEST_F(Fakes, ASearchThatFailsFindsNothing)
{
    for (const char* failing : {"client.EnumHosts", "create address2", "address2.SetSP", "address2.AddComponent"}) {
        SCOPED_TRACE(failing);
        fakedp8::Reset();
        fakedp8::AnswerWith({{kServerA, L"arena2", "Deathmatch", 2, kSenderUrl}});
        fakedp8::FailAt(failing);
        ASSERT_TRUE(InitDirectPlay());
        EXPECT_TRUE(EnumerateHosts());
        ShutdownDirectPlay();
        EXPECT_EQ(GetHostCount(), 0u);
        EXPECT_EQ(fakedp8::Alive(), 0);
        const bool enumerated =
            std::find_if(fakedp8::Calls().begin(), fakedp8::Calls().end(), [](const std::string& call) {
                return call.rfind("client.EnumHosts", 0) == 0;
            }) != fakedp8::Calls().end();
        EXPECT_EQ(enumerated, std::string(failing) == "client.EnumHosts");
    }
}

// The handler, compiled against the system's message types, on DirectPlay's own thread.
TEST_F(Fakes, EveryAnswerBecomesARecordOnceAndOtherMessagesAreIgnored)
{
    fakedp8::Answer other = {kServerB, L"x", "Deathmatch", 4, kSenderUrl};
    other.messageType = DPN_MSGID_OFFSET | 0x0001;
    fakedp8::AnswerWith({
        {kServerA, L"arena2", "artefacthunt/ffire=100", 3, kSenderUrl},
        {kServerA, L"second", "Deathmatch", 9, kSenderUrl},  // the same server again
        other,
        {kServerB, L"", "", 0, kUrlWithoutHost},  // no session name, no game type, no host name
    });
    ASSERT_TRUE(InitDirectPlay());
    EXPECT_TRUE(EnumerateHosts());
    ShutdownDirectPlay();

    EXPECT_EQ(std::count(fakedp8::Calls().begin(), fakedp8::Calls().end(), "handler -> 0"), 4);
    ASSERT_EQ(GetHostCount(), 2u);
    const HostRecord* first = GetHostRecord(0);
    EXPECT_STREQ(first->szLevel, "arena2");
    EXPECT_EQ(first->szHostName, LoopbackName());
    EXPECT_EQ(first->nGameType, 3);
    EXPECT_EQ(first->nPlayers, 2);
    EXPECT_TRUE(IsEqualGUID(first->appDesc.guidInstance, kServerA));
    EXPECT_EQ(first->appDesc.pwszSessionName, nullptr);
    EXPECT_EQ(first->appDesc.pvReservedData, nullptr);
    EXPECT_EQ(first->appDesc.dwReservedDataSize, 0u);
    EXPECT_NE(first->pAddress, nullptr);
    const HostRecord* second = GetHostRecord(1);
    EXPECT_STREQ(second->szLevel, "");
    EXPECT_STREQ(second->szHostName, "");
    EXPECT_EQ(second->nGameType, 0);
    EXPECT_EQ(second->nPlayers, -1);

    // The records hold the duplicates of the senders' addresses until the list is cleared.
    EXPECT_EQ(fakedp8::Alive(), 2);
    ClearHosts();
    EXPECT_EQ(fakedp8::Alive(), 0);
}

// ---- the system's own DirectPlay 8 (Wine's) ---------------------------------------------------

TEST(SystemDirectPlay8, TheSdkNamesTheClassesAndInterfacesGiven)
{
    const GUID client = {0x743F1DC6, 0x5ABA, 0x429F, {0x8B, 0xDF, 0xC5, 0x4D, 0x03, 0x25, 0x3D, 0xC2}};
    const GUID clientInterface = {0x5102DACD, 0x241B, 0x11D3, {0xAE, 0xA7, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
    const GUID address = {0x934A9523, 0xA3CA, 0x4BC5, {0xAD, 0xA0, 0xD6, 0xD9, 0x5D, 0x97, 0x94, 0x21}};
    const GUID addressInterface = {0x83783300, 0x4063, 0x4C8A, {0x9D, 0xB3, 0x82, 0x83, 0x0A, 0x7F, 0xEB, 0x31}};
    const GUID tcpip = {0xEBFE7BA0, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
    EXPECT_TRUE(IsEqualGUID(CLSID_DirectPlay8Client, client));
    EXPECT_TRUE(IsEqualGUID(IID_IDirectPlay8Client, clientInterface));
    EXPECT_TRUE(IsEqualGUID(CLSID_DirectPlay8Address, address));
    EXPECT_TRUE(IsEqualGUID(IID_IDirectPlay8Address, addressInterface));
    EXPECT_TRUE(IsEqualGUID(CLSID_DP8SP_TCPIP, tcpip));
    const unsigned char bytes[16] = {0x8B, 0xFA, 0x18, 0x02, 0x5B, 0x51, 0xF2, 0x4B,
                                     0x9A, 0x5F, 0x2F, 0x07, 0x9D, 0x17, 0x59, 0xF3};
    EXPECT_EQ(std::memcmp(&GAME_APP_GUID, bytes, 16), 0);
}

TEST(SystemDirectPlay8, TheDeviceAddressHoldsItsComponentsAndReadsAsItsUrl)
{
    Apartment apartment;
    IDirectPlay8Address* device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address,
                               reinterpret_cast<void**>(&device)),
              S_OK);
    ASSERT_EQ(device->SetSP(&CLSID_DP8SP_TCPIP), S_OK);
    DWORD port = CLIENT_PORT;
    ASSERT_EQ(device->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD), S_OK);

    const std::string url = "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D;port=5446";
    char text[1024] = "";
    DWORD size = sizeof text;
    ASSERT_EQ(device->GetURLA(text, &size), S_OK);
    EXPECT_EQ(text, url);
    DWORD tooSmall = 5;
    EXPECT_EQ(device->GetURLA(text, &tooSmall), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(tooSmall, url.size() + 1);

    IDirectPlay8Address* copy = nullptr;
    ASSERT_EQ(device->Duplicate(&copy), S_OK);
    DWORD value = 0, valueSize = sizeof value, type = 0;
    ASSERT_EQ(copy->GetComponentByName(DPNA_KEY_PORT, &value, &valueSize, &type), S_OK);
    EXPECT_EQ(value, 5446u);
    EXPECT_EQ(type, static_cast<DWORD>(DPNA_DATATYPE_DWORD));
    GUID provider = {};
    ASSERT_EQ(copy->GetSP(&provider), S_OK);
    EXPECT_TRUE(IsEqualGUID(provider, CLSID_DP8SP_TCPIP));
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(device->Release(), 0u);
}

TEST(SystemDirectPlay8, TheClientTakesItsHandlerAndThePlayerName)
{
    Apartment apartment;
    IDirectPlay8Client* client = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                               reinterpret_cast<void**>(&client)),
              S_OK);
    ASSERT_EQ(client->Initialize(nullptr, OnDirectPlayMessage, 0), S_OK);
    DPN_PLAYER_INFO info = {};
    info.dwSize = sizeof info;
    info.dwInfoFlags = DPNINFO_NAME;
    info.pwszName = const_cast<WCHAR*>(L"Drifter_net");
    EXPECT_EQ(client->SetClientInfo(&info, nullptr, nullptr, DPNSETCLIENTINFO_SYNC), S_OK);
    EXPECT_EQ(client->Close(0), S_OK);
    EXPECT_EQ(client->Release(), 0u);
}

// The whole search on the system's objects: made, run and torn down. (Wine's EnumHosts
// returns at once and sends nothing, so no server is ever found here.)
TEST(SystemDirectPlay8, ASearchIsSetUpRunAndTornDown)
{
    Apartment apartment;
    ClearHosts();
    ASSERT_TRUE(InitDirectPlay());
    EXPECT_TRUE(EnumerateHosts());
    ShutdownDirectPlay();
    EXPECT_EQ(GetHostCount(), 0u);
    ShutdownDirectPlay();
    EXPECT_FALSE(EnumerateHosts());
}

// A thread that has not joined an apartment cannot make the objects: nothing is held.
TEST(SystemDirectPlay8, OutsideAnApartmentTheSearchCannotStart)
{
    bool started = true, enumerated = true;
    std::thread outside([&] {
        started = InitDirectPlay();
        enumerated = EnumerateHosts();
        ShutdownDirectPlay();
    });
    outside.join();
    EXPECT_FALSE(started);
    EXPECT_FALSE(enumerated);
}

}  // namespace
