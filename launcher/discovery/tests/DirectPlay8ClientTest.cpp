#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "GameSession.h"
#include "LoopbackServer.h"
#include "StandInResponder.h"

namespace {

const GUID GAME = GAME_APP_GUID;
const GUID OTHER_GAME = {0x12345678, 0x9ABC, 0xDEF0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}};
// Searching with this GUID sends a query without an application GUID, as the test with the other
// game checks.
const GUID NO_GUID = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const char TCPIP[] = "x-directplay:/provider=%7BEBFE7BA0-628D-11D2-AE0F-006097B01411%7D";

void guidBytes(const GUID& g, uint8_t out[16])
{
    std::memcpy(out, &g, 16);
}  // x86: wire order

// The instance GUID is 16 consecutive bytes from tag, so 0x10 gives 10 to 1F. The tests use tags
// 0x10 apart, and no two share an instance.
StandInSession gameSession(uint8_t tag)
{
    StandInSession s;
    guidBytes(GAME, s.applicationGuid);
    for (int i = 0; i < 16; ++i)
        s.instanceGuid[i] = uint8_t(tag + i);
    s.sessionName = Utf16LeWithTerminator(u"testmap");
    s.gameDescription = "Deathmatch/ffire=100";
    s.flags = GAME_SESSION_FLAGS;
    s.maxPlayers = 32;
    s.currentPlayers = 3;
    return s;
}

void sendAll(UdpSocket& socket, const Ipv4Endpoint& to, const std::vector<std::vector<uint8_t>>& datagrams)
{
    for (const auto& d : datagrams)
        socket.SendTo(to, d.data(), d.size());
}

// Answers like the stand-in engine with the given session.
LoopbackServer::Respond like(StandInSession session)
{
    // The session is captured by value because the responder outlives this call. The server hands
    // over a parsed query while AnswerQuery takes raw bytes, so the query is built into a datagram
    // again.
    return [session](UdpSocket& socket, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        std::vector<uint8_t> d = BuildEnumQuery(q);
        sendAll(socket, from, AnswerQuery(session, d.data(), d.size()));
    };
}

// The recorder is declared before the handle and so is destroyed after it; the client's handler
// writes to the recorder, which must not go first.
struct ClientTest : ::testing::Test {
    Recorder recorder;
    std::unique_ptr<ClientHandle> handle;
    IDirectPlay8Client* client = nullptr;
    void SetUp() override
    {
        handle = std::make_unique<ClientHandle>(recorder);
        // A plain copy of the handle's pointer for short calls; the tests do not release it.
        client = handle->client;
        ASSERT_NE(client, nullptr);
    }
};

}  // namespace

TEST_F(ClientTest, HandsEachAnswerToTheHandlerOnAThreadOfItsOwn)
{
    StandInSession session = gameSession(0x10);
    const uint8_t reply[] = {'R', 'E', 'P', '1'};
    // The answer is put together by hand because AnswerQuery never fills in reply data, and this
    // test wants every field to arrive.
    LoopbackServer server([&](UdpSocket& socket, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        EnumResponsePacket r;
        r.payload = q.payload;
        r.flags = GAME_SESSION_FLAGS;
        r.maxPlayers = 32;
        r.currentPlayers = 3;
        std::memcpy(r.instanceGuid, session.instanceGuid, 16);
        std::memcpy(r.applicationGuid, session.applicationGuid, 16);
        r.sessionName = {session.sessionName.data(), session.sessionName.size()};
        // 11 is the ten letters and the NUL, which the handler must receive as well.
        r.applicationReservedData = {reinterpret_cast<const uint8_t*>("Deathmatch"), 11};
        r.replyData = {reply, 4};
        sendAll(socket, from, {BuildEnumResponse(r)});
    });
    ASSERT_TRUE(server.ok());
    int context = 0;
    uint8_t userData[16];
    GuidWireBytes(GAME_APP_GUID, userData);
    auto started = std::chrono::steady_clock::now();
    // One query, no interval and a time-out of 300 ms; the address of context only serves as a
    // value to recognise in the handler.
    EXPECT_EQ(EnumLoopback(client, server.port(), GAME, 1, 0, 300, &context, userData, 16), DPN_OK);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));  // it waits out the time-out

    // The query: the game's GUID and the user data.
    ASSERT_EQ(server.queries().size(), 1u);
    EXPECT_TRUE(server.queries()[0].hasApplicationGuid);
    EXPECT_EQ(std::memcmp(server.queries()[0].applicationGuid, userData, 16), 0);
    EXPECT_EQ(server.userData()[0], std::vector<uint8_t>(userData, userData + 16));

    ASSERT_EQ(recorder.answers.size(), 1u);
    const SeenAnswer& a = recorder.answers[0];
    // The handler must not run on the thread that is waiting in the search.
    EXPECT_NE(a.thread, std::this_thread::get_id());
    EXPECT_EQ(a.desc.dwSize, sizeof(DPN_APPLICATION_DESC));
    EXPECT_EQ(a.desc.dwFlags, GAME_SESSION_FLAGS);
    EXPECT_EQ(a.desc.dwMaxPlayers, 32u);
    EXPECT_EQ(a.desc.dwCurrentPlayers, 3u);
    EXPECT_TRUE(a.desc.guidApplication == GAME);
    EXPECT_EQ(std::memcmp(&a.desc.guidInstance, session.instanceGuid, 16), 0);
    EXPECT_TRUE(a.hasName);
    EXPECT_EQ(a.name, u"testmap");
    EXPECT_EQ(a.appReserved, std::vector<uint8_t>({'D', 'e', 'a', 't', 'h', 'm', 'a', 't', 'c', 'h', 0}));
    EXPECT_EQ(a.reply, std::vector<uint8_t>(reply, reply + 4));
    EXPECT_EQ(a.senderUrl, std::string(TCPIP) + ";hostname=127.0.0.1;port=" + std::to_string(server.port()));
    // Only the provider part is compared, since the rest of the device address is not fixed by the
    // test. The - 1 leaves out the NUL of the array.
    EXPECT_EQ(a.deviceUrl.compare(0, sizeof TCPIP - 1, TCPIP), 0);
    EXPECT_EQ(a.userContext, &context);
    EXPECT_TRUE(recorder.otherMessages.empty());
}

TEST_F(ClientTest, BrokenForeignAndUnaskedAnswersNeverReachTheHandler)
{
    // The server sends eleven broken answers and then the good one. Each broken one has another
    // instance GUID and the name MALFORMED, so the checks below tell which of the twelve got
    // through.
    StandInSession session = gameSession(0x20);
    session.malformedFirst = true;
    LoopbackServer server(like(session));
    ASSERT_EQ(EnumLoopback(client, server.port(), GAME, 1, 0, 300), DPN_OK);
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_EQ(std::memcmp(&recorder.answers[0].desc.guidInstance, session.instanceGuid, 16), 0);
    EXPECT_EQ(recorder.answers[0].name, u"testmap");
}

TEST_F(ClientTest, AnotherGamesAnswerIsDroppedUnlessTheSearchNamedNoGame)
{
    StandInSession session = gameSession(0x30);
    guidBytes(OTHER_GAME, session.applicationGuid);
    session.answerAnyApplication = true;
    LoopbackServer server(like(session));
    ASSERT_EQ(EnumLoopback(client, server.port(), GAME, 1, 0, 200), DPN_OK);
    EXPECT_TRUE(recorder.answers.empty());
    // The recorder is still empty after the first search, so the one answer counted below belongs
    // to this search.
    ASSERT_EQ(EnumLoopback(client, server.port(), NO_GUID, 1, 0, 200), DPN_OK);
    EXPECT_FALSE(server.queries().back().hasApplicationGuid);
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_TRUE(recorder.answers[0].desc.guidApplication == OTHER_GAME);
}

// Repeats are dropped before they are queued, so that they can take no room from other
// servers; the handler keeps the first answer of a server anyway.
TEST_F(ClientTest, ASessionIsHandedOnOnceWithItsFirstAnswer)
{
    StandInSession session = gameSession(0x40);
    // Both answers carry the same instance GUID and the same payload, so the second is a plain
    // repeat.
    session.answersPerQuery = 2;
    LoopbackServer server(like(session));
    ASSERT_EQ(EnumLoopback(client, server.port(), GAME, 1, 0, 300), DPN_OK);
    EXPECT_EQ(recorder.answers.size(), 1u);
}

TEST_F(ClientTest, ResendsTheQueryWithAPayloadOfItsOwnEachTime)
{
    LoopbackServer server(like(gameSession(0x50)));
    // Three queries 50 ms apart, then 200 ms for late answers. A payload of its own lets each
    // query be told from the one before.
    ASSERT_EQ(EnumLoopback(client, server.port(), GAME, 3, 50, 200), DPN_OK);
    std::vector<EnumQueryPacket> queries = server.queries();
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_NE(queries[0].payload, queries[1].payload);
    EXPECT_NE(queries[1].payload, queries[2].payload);
    EXPECT_EQ(recorder.answers.size(), 1u);  // the answers to the resends are repeats
}

TEST_F(ClientTest, AnAnswerWithoutNameHasNoNamePointer)
{
    StandInSession session = gameSession(0x60);
    // A name of size zero must reach the handler as a null pointer, not as an empty string.
    session.sessionName.clear();
    LoopbackServer server(like(session));
    ASSERT_EQ(EnumLoopback(client, server.port(), GAME, 1, 0, 200), DPN_OK);
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_FALSE(recorder.answers[0].hasName);
}

TEST_F(ClientTest, RefusesWhatItDoesNotOffer)
{
    IDirectPlay8Address* host = MakeAddress("127.0.0.1", 5445);
    DPN_APPLICATION_DESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    DPNHANDLE handle = 0;
    // Without the SYNC flag the search would have to run in the background, which is not offered.
    // The next call is synchronous but asks for a handle, which only a background search could
    // use.
    EXPECT_EQ(client->EnumHosts(&desc, host, nullptr, nullptr, 0, 1, 0, 10, nullptr, &handle, 0), DPNERR_UNSUPPORTED);
    EXPECT_EQ(client->EnumHosts(&desc, host, nullptr, nullptr, 0, 1, 0, 10, nullptr, &handle, DPNENUMHOSTS_SYNC),
              DPNERR_INVALIDPARAM);
    EXPECT_EQ(client->EnumHosts(nullptr, host, nullptr, nullptr, 0, 1, 0, 10, nullptr, nullptr, DPNENUMHOSTS_SYNC),
              DPNERR_INVALIDPOINTER);
    // A wrong dwSize is tried alone and then put right, so that each refusal below has a single
    // cause.
    desc.dwSize = 4;
    EXPECT_EQ(client->EnumHosts(&desc, host, nullptr, nullptr, 0, 1, 0, 10, nullptr, nullptr, DPNENUMHOSTS_SYNC),
              DPNERR_INVALIDPARAM);
    desc.dwSize = sizeof desc;
    // One byte over the limit, the smallest size that must be refused.
    std::vector<uint8_t> big(ENUM_MAX_USER_DATA + 1);
    EXPECT_EQ(client->EnumHosts(&desc, host, nullptr, big.data(), DWORD(big.size()), 1, 0, 10, nullptr, nullptr,
                                DPNENUMHOSTS_SYNC),
              DPNERR_INVALIDPARAM);
    // The fixture has already initialized the client, and that is reported even though the context
    // is null.
    EXPECT_EQ(client->Initialize(nullptr, Recorder::Handler, 0), DPNERR_ALREADYINITIALIZED);
    ASSERT_EQ(client->Close(0), DPN_OK);
    // The arguments are valid now, so the error can only come from the closed state.
    EXPECT_EQ(client->EnumHosts(&desc, host, nullptr, nullptr, 0, 1, 0, 10, nullptr, nullptr, DPNENUMHOSTS_SYNC),
              DPNERR_UNINITIALIZED);
    DPN_PLAYER_INFO info{sizeof(DPN_PLAYER_INFO), DPNINFO_NAME, nullptr, nullptr, 0, 0};
    EXPECT_EQ(client->SetClientInfo(&info, nullptr, nullptr, DPNSETCLIENTINFO_SYNC), DPNERR_UNINITIALIZED);
    EXPECT_EQ(client->Close(0), DPNERR_UNINITIALIZED);
    // A missing handler can be tested only after Close; before it, the call would report
    // ALREADYINITIALIZED.
    EXPECT_EQ(client->Initialize(nullptr, nullptr, 0), DPNERR_INVALIDPARAM);
    host->Release();
}

TEST_F(ClientTest, ADevicePortInUseFailsTheSearch)
{
    // The test opens a socket of its own outside the client, so it needs the socket layer itself
    // and pairs this with StopSocketLayer.
    ASSERT_TRUE(StartSocketLayer());
    UdpSocket taken;
    // Port 0 lets the system choose a free port. The device address below names that same port,
    // which the search then cannot bind.
    ASSERT_TRUE(taken.Open(0, false, false));
    IDirectPlay8Address* host = MakeAddress("127.0.0.1", 5445);
    IDirectPlay8Address* device = MakeAddress(nullptr, taken.LocalPort());
    DPN_APPLICATION_DESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    EXPECT_EQ(client->EnumHosts(&desc, host, device, nullptr, 0, 1, 0, 10, nullptr, nullptr, DPNENUMHOSTS_SYNC),
              DPNERR_INVALIDDEVICEADDRESS);
    host->Release();
    device->Release();
    // The socket is closed before the layer it depends on is stopped.
    taken.Close();
    StopSocketLayer();
}
