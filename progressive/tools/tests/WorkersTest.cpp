// A worker that dies or goes past a limit is reported for what it was doing, and the others
// finish.
#include "Workers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(Workers, AnEndedWorkerIsReportedForWhatItWasDoing)
{
    struct Case {
        const char* what;
        WorkStage stage;
        std::function<void()> fault;
        const char* says;
    };
    const Case kCases[] = {
        {"crash while reading", WorkStage::Reading, [] { std::raise(SIGSEGV); },
         "could not be read: the importer crashed on it ("},
        {"crash while converting", WorkStage::Converting, [] { std::raise(SIGBUS); },
         "the worker crashed while converting it ("},
        {"spin while reading", WorkStage::Reading,
         [] {
             for (;;)
                 std::this_thread::sleep_for(std::chrono::seconds(1));
         },
         "could not be read within the time limit of 1.5 s (--time-limit); the importer is probably stuck"},
        {"swell while writing", WorkStage::Writing,
         [] {
             std::vector<char*> blocks;
             for (;;) {
                 blocks.push_back(new char[1 << 20]);
                 std::memset(blocks.back(), 1, 1 << 20);
             }
         },
         "stopped at the memory limit of 200 MiB (--memory-limit) while writing its outputs"},
        {"exit without a result", WorkStage::Converting, [] { std::_Exit(3); },
         "the worker process ended without a result while converting it"},
        {"no fault", WorkStage::Converting, [] {}, "done"},
    };
    const size_t count = sizeof kCases / sizeof kCases[0];
    WorkerLimits limits;
    limits.seconds = 1.5;
    limits.bytes = 200u << 20;
    std::vector<WorkResult> results(count);
    RunInWorkers(
        count, (unsigned)count, limits,
        [&](size_t i, const ReportStage& report) {
            report(WorkStage::Reading);
            report(kCases[i].stage);
            kCases[i].fault();
            return WorkResult{true, "done"};
        },
        [&](size_t i, const WorkResult& result) { results[i] = result; });
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(kCases[i].what);
        EXPECT_EQ(results[i].ok, i == count - 1);
        EXPECT_NE(results[i].message.find(kCases[i].says), std::string::npos) << results[i].message;
    }
}

TEST(Workers, TheDefaultsShareThreeQuartersOfTheMachine)
{
    const WorkerLimits one = DefaultWorkerLimits(1), many = DefaultWorkerLimits(256);
    EXPECT_EQ(one.seconds, 120);
    EXPECT_LE(one.bytes, 4096ull << 20);
    EXPECT_EQ(many.bytes, 512ull << 20);  // the floor, however many jobs
    EXPECT_GE(one.bytes, many.bytes);
}

}  // namespace
