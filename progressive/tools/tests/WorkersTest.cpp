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
    // Each case with only the limit it is about, so that a sanitizer's slow and big report
    // of a crash does not run into the other.
    struct Case {
        const char* what;
        WorkStage stage;
        std::function<void()> fault;
        WorkerLimits limits;
        const char* says;
    };
    const Case kCases[] = {
        {"crash while reading",
         WorkStage::Reading,
         [] { std::raise(SIGSEGV); },
         {},
         "could not be read: the importer crashed on it ("},
        {"crash while converting",
         WorkStage::Converting,
         [] { std::raise(SIGBUS); },
         {},
         "the worker crashed while converting it ("},
        {"exit without a result",
         WorkStage::Converting,
         [] { std::_Exit(3); },
         {},
         "the worker crashed while converting it (exit status 3)"},
        {"spin while reading",
         WorkStage::Reading,
         [] {
             for (;;)
                 std::this_thread::sleep_for(std::chrono::seconds(1));
         },
         {1.5, 0},
         "could not be read within the time limit of 1.5 s (--time-limit); the importer is probably stuck"},
        {"swell while writing",
         WorkStage::Writing,
         [] {
             std::vector<char*> blocks;
             for (;;) {
                 blocks.push_back(new char[1 << 20]);
                 std::memset(blocks.back(), 1, 1 << 20);
             }
         },
         {0, 200u << 20},
         "stopped at the memory limit of 200 MiB (--memory-limit) while writing its outputs"},
        {"no fault", WorkStage::Converting, [] {}, {1000, 1u << 30}, "done"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        WorkResult result;
        RunInWorkers(
            1, 1, c.limits,
            [&](size_t, const ReportStage& report) {
                report(WorkStage::Reading);
                report(c.stage);
                c.fault();
                return WorkResult{true, "done"};
            },
            [&](size_t, const WorkResult& r) { result = r; });
        EXPECT_EQ(result.ok, std::string(c.says) == "done");
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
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
