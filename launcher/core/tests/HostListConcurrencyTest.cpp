#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeAddress.h"
#include "HostList.h"
#include "LocalDomainSuffix.h"

namespace {

constexpr int THREADS = 8;
constexpr int ANSWERS_PER_THREAD = 200;
constexpr int SERVERS = 37;  // far fewer than answers: every GUID is answered many times

std::atomic<int> g_lookups{0};

// Lets the threads go together once all have arrived. Not std::latch: the Windows build's
// C++ library waits on it by checking the count before it takes its lock, so a thread can
// miss the last arrival's wake-up and wait forever (seen under Wine on a loaded machine).
class StartGate {
public:
    explicit StartGate(int count) : m_waiting(count) {}

    void ArriveAndWait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (--m_waiting == 0)
            m_open.notify_all();
        else
            m_open.wait(guard, [this] { return m_waiting == 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_open;
    int m_waiting;
};

bool Lookup(const uint8_t a[4], char* name, size_t size)
{
    ++g_lookups;
    std::snprintf(name, size, "s%d-%d", a[2], a[3]);
    return true;
}

// "<a><t><b><i>"
std::string Dotted(const char* a, int t, const char* b, int i)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%d%s%d", a, t, b, i);
    return text;
}

}  // namespace

// DirectPlay's handler threads deliver answers at once. Every server must end up with exactly
// one record, and that record must be one answer's content whole: the answer whose address
// was duplicated, which is the first to take the lock, since later answers add nothing.
TEST(HostListConcurrency, ParallelAnswersLeaveOneRecordPerServerWithTheFirstContent)
{
    ClearHosts();
    SetLocalDomainSuffix("");
    FakeAddress::duplicates = 0;
    g_lookups = 0;

    std::vector<FakeAddress*> senders;  // one per (thread, answer), created up front
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < ANSWERS_PER_THREAD; ++i) {
            FakeAddress* a = new FakeAddress(Dotted("hostname=10.0.", t, ".", i));
            a->tag = t * ANSWERS_PER_THREAD + i;
            senders.push_back(a);
        }

    StartGate start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &senders, &start] {
            start.ArriveAndWait();
            for (int i = 0; i < ANSWERS_PER_THREAD; ++i) {
                const int tag = t * ANSWERS_PER_THREAD + i;
                HostResponse r{};
                r.appDesc.guidInstance = GUID{static_cast<uint32_t>((tag * 7 + t) % SERVERS), 0, 0, {0}};
                r.appDesc.dwCurrentPlayers = static_cast<uint32_t>(tag + 1);  // nPlayers == tag
                r.pAddressSender = senders[static_cast<size_t>(tag)];
                AddHostResponse(r, Lookup);
            }
        });
    for (std::thread& th : threads)
        th.join();
    AwaitHostNames(10000);

    ASSERT_EQ(GetHostCount(), static_cast<size_t>(SERVERS));
    EXPECT_EQ(FakeAddress::duplicates.load(), SERVERS) << "later answers did no work";
    EXPECT_EQ(g_lookups.load(), SERVERS);
    std::map<uint32_t, int> seen;
    for (size_t j = 0; j < GetHostCount(); ++j) {
        const HostRecord& r = *GetHostRecord(j);
        ++seen[r.appDesc.guidInstance.Data1];
        const int tag = static_cast<FakeAddress*>(r.pAddress)->tag;
        const int t = tag / ANSWERS_PER_THREAD, i = tag % ANSWERS_PER_THREAD;
        // Every field of the record comes from the one answer that was duplicated.
        EXPECT_EQ(r.nPlayers, tag);
        EXPECT_EQ(r.appDesc.guidInstance.Data1, static_cast<uint32_t>((tag * 7 + t) % SERVERS));
        EXPECT_EQ(std::string(r.szHostName), Dotted("s", t, "-", i));
    }
    for (const auto& [guid, count] : seen)
        EXPECT_EQ(count, 1) << guid;

    for (FakeAddress* a : senders)
        a->Release();
    ClearHosts();
    EXPECT_EQ(FakeAddress::live.load(), 0);
}

namespace {

// A name server the test holds in its hand: lookups wait until it lets them go.
struct HeldNameServer {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int running = 0, most = 0, calls = 0;
    std::map<uint32_t, int> callsFor;
};
// One per test, never destroyed: an abandoned lookup may still be inside it when its test ends.
HeldNameServer g_servers[2];
HeldNameServer* g_server = nullptr;

bool HeldLookup(const uint8_t a[4], char* name, size_t size)
{
    HeldNameServer& s = *g_server;
    std::unique_lock<std::mutex> guard(s.lock);
    ++s.calls;
    uint32_t key;
    std::memcpy(&key, a, 4);
    ++s.callsFor[key];
    s.most = std::max(s.most, ++s.running);
    s.changed.notify_all();
    s.changed.wait(guard, [&] { return s.released; });
    --s.running;
    std::snprintf(name, size, "named-%d", a[3]);
    return true;
}

HostResponse From(FakeAddress* sender, uint32_t instance)
{
    HostResponse r{};
    r.appDesc.guidInstance = GUID{instance, 0, 0, {0}};
    r.appDesc.dwCurrentPlayers = 1;
    r.pAddressSender = sender;
    return r;
}

}  // namespace

// Eight servers on four machines: the answers are all added at once while the lookups wait,
// the lookups run side by side, one per machine, and without the list's lock.
TEST(HostListConcurrency, LookupsRunSideBySideOncePerAddressWithoutTheLock)
{
    ClearHosts();
    SetLocalDomainSuffix("");
    HeldNameServer& server = g_servers[0];
    g_server = &server;
    std::vector<FakeAddress*> machines;
    for (int m = 1; m <= 4; ++m)
        machines.push_back(new FakeAddress(Dotted("hostname=10.1.", 0, ".", m)));
    for (uint32_t i = 0; i < 8; ++i)
        AddHostResponse(From(machines[i % 4], i), HeldLookup);
    // Had a lookup kept the list's lock, these would wait for the held name server forever.
    EXPECT_EQ(GetHostCount(), 8u) << "every answer is in the list before any name";
    SetLocalDomainSuffix("");  // takes the lock
    {
        std::unique_lock<std::mutex> guard(server.lock);
        server.changed.wait_for(guard, std::chrono::seconds(10), [&] { return server.running == 4; });
        EXPECT_EQ(server.running, 4) << "the four lookups run at the same time";
        server.released = true;
        server.changed.notify_all();
    }
    AwaitHostNames(10000);
    EXPECT_EQ(server.calls, 4);
    for (const auto& [address, calls] : server.callsFor)
        EXPECT_EQ(calls, 1) << address;
    for (size_t j = 0; j < GetHostCount(); ++j)
        EXPECT_EQ(std::string(GetHostRecord(j)->szHostName), "named-" + std::to_string(j % 4 + 1)) << j;
    for (FakeAddress* a : machines)
        a->Release();
    ClearHosts();
}

// A lookup still running at the deadline leaves the dotted address, and its late answer
// changes nothing: neither that list nor the next search's.
TEST(HostListConcurrency, ALookupPastTheDeadlineLeavesTheDottedAddress)
{
    ClearHosts();
    SetLocalDomainSuffix("");
    HeldNameServer& server = g_servers[1];
    g_server = &server;
    FakeAddress* machine = new FakeAddress("hostname=10.2.0.9");
    AddHostResponse(From(machine, 1), HeldLookup);
    AwaitHostNames(50);
    ASSERT_EQ(GetHostCount(), 1u);
    EXPECT_STREQ(GetHostRecord(0)->szHostName, "10.2.0.9");

    ClearHosts();  // the next search, with the old lookup still out
    FakeAddress* other = new FakeAddress("hostname=10.2.0.10");
    AddHostResponse(From(other, 2), nullptr);
    {
        std::lock_guard<std::mutex> guard(server.lock);
        server.released = true;
        server.changed.notify_all();
    }
    for (int i = 0; i < 200; ++i) {  // until the old lookup has answered
        {
            std::lock_guard<std::mutex> guard(server.lock);
            if (server.running == 0 && server.calls == 1)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    AwaitHostNames(50);
    ASSERT_EQ(GetHostCount(), 1u);
    EXPECT_STREQ(GetHostRecord(0)->szHostName, "10.2.0.10");
    machine->Release();
    other->Release();
    ClearHosts();
}

namespace {

std::atomic<int> g_lookupThreadsStarted{0}, g_lookupThreadsEnded{0};

// Counts the threads it runs on, and their ends, which it makes slow: a thread descheduled
// on its way out.
struct ThreadEndWatch {
    ThreadEndWatch() { ++g_lookupThreadsStarted; }
    ~ThreadEndWatch()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++g_lookupThreadsEnded;
    }
};

bool WatchedLookup(const uint8_t a[4], char* name, size_t size)
{
    thread_local ThreadEndWatch watch;
    (void)watch;
    std::snprintf(name, size, "w%d", a[3]);
    return true;
}

}  // namespace

// Lookups that all answer in time leave no thread running once the names are in: a thread
// still ending then holds the search's lookups where a leak check of the process cannot see
// them (the answer fuzzer's leak reports).
TEST(HostListConcurrency, NoLookupThreadOutlivesASearchWhoseLookupsAllAnswered)
{
    for (int search = 0; search < 5; ++search) {
        ClearHosts();
        SetLocalDomainSuffix("");
        g_lookupThreadsStarted = 0;
        g_lookupThreadsEnded = 0;
        std::vector<FakeAddress*> machines;
        for (int m = 1; m <= 3; ++m)
            machines.push_back(new FakeAddress(Dotted("hostname=10.3.", 0, ".", m)));
        for (uint32_t i = 0; i < 3; ++i)
            AddHostResponse(From(machines[i], i), WatchedLookup);
        AwaitHostNames(10000);
        EXPECT_GE(g_lookupThreadsStarted, 1);
        EXPECT_EQ(g_lookupThreadsEnded, g_lookupThreadsStarted.load()) << "search " << search;
        EXPECT_STREQ(GetHostRecord(2)->szHostName, "w3");
        for (FakeAddress* a : machines)
            a->Release();
        ClearHosts();
    }
}
