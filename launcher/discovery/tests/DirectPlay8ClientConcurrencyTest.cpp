// The client under load and under teardown: floods of answers from many servers, and Close
// racing a running search. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>

#include "GameSession.h"
#include "LoopbackServer.h"
#include "StandInResponder.h"

namespace {

const GUID GAME = GAME_APP_GUID;

std::vector<uint8_t> answerFor(uint16_t payload, uint32_t instance)
{
    static const std::vector<uint8_t> name = Utf16LeWithTerminator(u"flood");
    EnumResponsePacket r;
    r.payload = payload;
    r.currentPlayers = 1;
    std::memcpy(r.applicationGuid, &GAME, 16);
    std::memcpy(r.instanceGuid, &instance, 4);
    r.instanceGuid[15] = 0xF1;
    r.sessionName = {name.data(), name.size()};
    return BuildEnumResponse(r);
}

uint32_t instanceOf(const SeenAnswer& a)
{
    uint32_t n;
    std::memcpy(&n, &a.desc.guidInstance, 4);
    return n;
}

}  // namespace

// 250 servers, each on an address and port of its own (127.0.0.2 and up), answer one query eight
// times each: 2000 answers within the search. Every server is handed on, with its own
// address as the sender.
TEST(ClientFlood, EveryOneOfHundredsOfServersIsDelivered)
{
    constexpr int SERVERS = 250, REPEATS = 8;
    ASSERT_TRUE(StartSocketLayer());
    std::vector<std::unique_ptr<UdpSocket>> servers;
    for (int i = 0; i < SERVERS; ++i) {
        servers.push_back(std::make_unique<UdpSocket>());
        ASSERT_TRUE(servers.back()->OpenAt({LOOPBACK + 1 + uint32_t(i), 0}, false, false)) << i;
    }
    auto front = std::make_unique<LoopbackServer>([&](UdpSocket&, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        for (int round = 0; round < REPEATS; ++round)
            for (int i = 0; i < SERVERS; ++i) {
                std::vector<uint8_t> d = answerFor(q.payload, uint32_t(i));
                servers[size_t(i)]->SendTo(from, d.data(), d.size());
            }
    });
    Recorder recorder;
    {
        ClientHandle handle(recorder);
        ASSERT_EQ(EnumLoopback(handle.client, front->port(), GAME, 1, 0, 1500), DPN_OK);
    }
    std::map<uint32_t, std::string> firstSender;
    for (const SeenAnswer& a : recorder.answers)
        firstSender.emplace(instanceOf(a), a.senderUrl);
#ifdef _WIN32
    // Wine binds addresses that no interface carries as 0.0.0.0, so every server answers from
    // 127.0.0.1: one sender, held to its bound. (lan-conditions measures 200 servers on
    // addresses of their own under Wine.)
    ASSERT_EQ(firstSender.size(), ENUM_MAX_SESSIONS_PER_SENDER);
#else
    ASSERT_EQ(firstSender.size(), size_t(SERVERS));
#endif
    for (const auto& [i, url] : firstSender) {
        std::string port = ";port=" + std::to_string(servers[i]->LocalPort());
        EXPECT_EQ(url.compare(url.size() - port.size(), port.size(), port), 0) << url;
#ifndef _WIN32  // Wine binds addresses that no interface carries as 0.0.0.0
        EXPECT_NE(url.find(";hostname=" + FormatIpv4(LOOPBACK + 1 + i) + ";"), std::string::npos) << url;
#endif
    }
    EXPECT_LE(recorder.answers.size(), size_t(SERVERS * REPEATS));
    front.reset();  // its thread sends through the servers' sockets
    servers.clear();
    StopSocketLayer();
}

// One sender making up more sessions than a search takes: the first
// ENUM_MAX_SESSIONS_PER_SENDER are handed on, the rest are dropped, however many come.
TEST(ClientFlood, OneSenderHoldsABoundedNumberOfSessions)
{
    constexpr uint32_t SESSIONS = ENUM_MAX_INSTANCES + 300;
    LoopbackServer server([&](UdpSocket& socket, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        for (uint32_t i = 0; i < SESSIONS; ++i) {
            std::vector<uint8_t> d = answerFor(q.payload, i);
            socket.SendTo(from, d.data(), d.size());
        }
    });
    Recorder recorder;
    {
        ClientHandle handle(recorder);
        ASSERT_EQ(EnumLoopback(handle.client, server.port(), GAME, 1, 0, 1000), DPN_OK);
    }
    std::set<uint32_t> sessions;
    for (const SeenAnswer& a : recorder.answers)
        sessions.insert(instanceOf(a));
    EXPECT_EQ(sessions.size(), ENUM_MAX_SESSIONS_PER_SENDER);
}

#ifndef _WIN32  // Wine binds addresses that no interface carries as 0.0.0.0: one sender
// More servers than a search takes, on 73 addresses of their own: the first ENUM_MAX_INSTANCES
// are handed on and the rest are counted, each sender's within its bound, so that a tool can
// say how many answered.
TEST(ClientFlood, ServersBeyondTheListAreCountedNotKept)
{
    constexpr int SENDERS = 73, SESSIONS = 16, LAST_SENDERS_SESSIONS = 30;
    std::vector<std::unique_ptr<UdpSocket>> senders;
    for (int i = 0; i < SENDERS; ++i) {
        senders.push_back(std::make_unique<UdpSocket>());
        ASSERT_TRUE(senders.back()->OpenAt({LOOPBACK + 0x100 + uint32_t(i), 0}, false, false)) << i;
    }
    auto front = std::make_unique<LoopbackServer>([&](UdpSocket&, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        for (int i = 0; i < SENDERS; ++i)
            for (int k = 0; k < (i + 1 < SENDERS ? SESSIONS : LAST_SENDERS_SESSIONS); ++k) {
                std::vector<uint8_t> d = answerFor(q.payload, uint32_t(i * 100 + k));
                senders[size_t(i)]->SendTo(from, d.data(), d.size());
            }
    });
    Recorder recorder;
    {
        ClientHandle handle(recorder);
        ASSERT_EQ(EnumLoopback(handle.client, front->port(), GAME, 1, 0, 1000), DPN_OK);
    }
    std::set<uint32_t> sessions;
    for (const SeenAnswer& a : recorder.answers)
        sessions.insert(instanceOf(a));
    EXPECT_EQ(sessions.size(), ENUM_MAX_INSTANCES);
    EXPECT_EQ(LastSearchOverflow(), size_t(SENDERS * SESSIONS) - ENUM_MAX_INSTANCES) << "the last sender's 16 only";
    front.reset();  // its thread sends through the senders' sockets
}
#endif

// Close from another thread ends a long search early, waits for the handler that is
// running, and once it has returned no handler runs any more.
TEST(ClientTeardown, CloseWaitsForTheRunningHandlerAndEndsTheSearch)
{
    LoopbackServer server([&](UdpSocket& socket, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        std::vector<uint8_t> d = answerFor(q.payload, 7);
        socket.SendTo(from, d.data(), d.size());
    });
    Recorder recorder;
    std::atomic<int> running{0};
    std::atomic<bool> closeReturned{false};
    std::atomic<bool> startedAfterClose{false};
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    recorder.onAnswer = [&](Recorder&) {
        ++running;
        if (closeReturned)
            startedAfterClose = true;
        if (first.exchange(false)) {
            entered.set_value();
            released.wait();  // Close must wait for this
        }
        --running;
    };
    IDirectPlay8Client* client = nullptr;
    ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                                reinterpret_cast<void**>(&client)),
              DPN_OK);
    ASSERT_EQ(client->Initialize(&recorder, Recorder::Handler, 0), DPN_OK);
    // Queries every 20 ms for a minute, unless Close ends it.
    std::future<HRESULT> search =
        std::async(std::launch::async, [&] { return EnumLoopback(client, server.port(), GAME, 3000, 20, 60000); });
    entered.get_future().wait();
    std::future<HRESULT> closed = std::async(std::launch::async, [&] {
        HRESULT hr = client->Close(0);
        EXPECT_EQ(running.load(), 0);
        closeReturned = true;
        return hr;
    });
    release.set_value();
    EXPECT_EQ(closed.get(), DPN_OK);
    EXPECT_EQ(search.get(), DPNERR_USERCANCEL);
    EXPECT_FALSE(startedAfterClose);
    size_t seen = recorder.answers.size();
    EXPECT_GE(seen, 1u);
    // The client can be set up again after Close, like a fresh one.
    ASSERT_EQ(client->Initialize(&recorder, Recorder::Handler, 0), DPN_OK);
    EXPECT_EQ(client->Release(), 0u);
    EXPECT_EQ(recorder.answers.size(), seen);
}

TEST(ClientTeardown, CloseFromInsideTheHandlerIsRefused)
{
    LoopbackServer server([&](UdpSocket& socket, const Ipv4Endpoint& from, const EnumQueryPacket& q) {
        std::vector<uint8_t> d = answerFor(q.payload, 9);
        socket.SendTo(from, d.data(), d.size());
    });
    Recorder recorder;
    IDirectPlay8Client* client = nullptr;
    ASSERT_EQ(DirectPlay8Create(CLSID_DirectPlay8Client, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Client,
                                reinterpret_cast<void**>(&client)),
              DPN_OK);
    ASSERT_EQ(client->Initialize(&recorder, Recorder::Handler, 0), DPN_OK);
    std::vector<HRESULT> results;
    recorder.onAnswer = [&](Recorder&) { results.push_back(client->Close(0)); };
    EXPECT_EQ(EnumLoopback(client, server.port(), GAME, 1, 0, 200), DPN_OK);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], DPNERR_INVALIDPARAM);
    EXPECT_EQ(client->Close(0), DPN_OK);
    client->Release();
}
