// Many files at once: the library holds one mesh per process, so each file is converted in
// a worker process of its own, up to `jobs` at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct WorkResult {
    bool ok = false;
    std::string message;
};

// Runs task(i) for every i below `count` in child processes and calls done(i, result) in
// this process as each ends, in the order they end. A worker that dies (a signal, an exit
// without a result) gives a failed result that says so; it never takes this process along.
void RunInWorkers(size_t count, unsigned jobs, const std::function<WorkResult(size_t)>& task,
                  const std::function<void(size_t, const WorkResult&)>& done);
