// Many files at once: the library holds one mesh per process, so each file is converted in
// a worker process of its own, up to `jobs` at a time. A worker is also the guard around a
// file nobody here made: an importer that crashes, spins or swallows the machine on a
// damaged file takes its worker along, never this process, and the batch goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct WorkResult {
    bool ok = false;
    std::string message;
};

// What a worker is doing, told to this process so that a worker that dies or is stopped can
// be reported for what it was doing: a crash while reading is a damaged file.
enum class WorkStage : char { Reading = 'R', Converting = 'C', Measuring = 'M', Writing = 'W' };
using ReportStage = std::function<void(WorkStage)>;

// Each worker's limits; 0 for none. The memory is the worker's resident memory, watched 20
// times a second, so that the workers together stay within the machine.
struct WorkerLimits {
    double seconds = 0;
    uint64_t bytes = 0;
};

// 120 s; and per worker a share of three quarters of the machine's memory, at most 4 GiB and
// at least 512 MiB.
WorkerLimits DefaultWorkerLimits(unsigned jobs);

// Runs task(i, report) for every i below `count` in child processes and calls done(i, result)
// in this process as each ends, in the order they end. A worker that dies (a signal, an exit
// without a result) or goes past a limit (then it is killed) gives a failed result that says
// so and what it was doing; it never takes this process along.
void RunInWorkers(size_t count, unsigned jobs, const WorkerLimits& limits,
                  const std::function<WorkResult(size_t, const ReportStage&)>& task,
                  const std::function<void(size_t, const WorkResult&)>& done);
