#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <latch>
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

bool Lookup(const uint8_t a[4], char* name, size_t size) {
  ++g_lookups;
  std::snprintf(name, size, "s%d-%d", a[2], a[3]);
  return true;
}

// "<a><t><b><i>"
std::string Dotted(const char* a, int t, const char* b, int i) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%d%s%d", a, t, b, i);
  return text;
}

}  // namespace

// DirectPlay's handler threads deliver answers at once. Every server must end up with exactly
// one record, and that record must be one answer's content whole: the answer whose address
// was duplicated, which is the first to take the lock, since later answers add nothing.
TEST(HostListConcurrency, ParallelAnswersLeaveOneRecordPerServerWithTheFirstContent) {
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

  std::latch start(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([t, &senders, &start] {
      start.arrive_and_wait();
      for (int i = 0; i < ANSWERS_PER_THREAD; ++i) {
        const int tag = t * ANSWERS_PER_THREAD + i;
        HostResponse r{};
        r.appDesc.guidInstance = GUID{static_cast<uint32_t>((tag * 7 + t) % SERVERS), 0, 0, {0}};
        r.appDesc.dwCurrentPlayers = static_cast<uint32_t>(tag + 1);  // nPlayers == tag
        r.pAddressSender = senders[static_cast<size_t>(tag)];
        AddHostResponse(r, Lookup);
      }
    });
  for (std::thread& th : threads) th.join();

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
  for (const auto& [guid, count] : seen) EXPECT_EQ(count, 1) << guid;

  for (FakeAddress* a : senders) a->Release();
  ClearHosts();
  EXPECT_EQ(FakeAddress::live.load(), 0);
}
