/*
 * Runs a batch of tasks in forked child processes and turns the end of each child into one result
 * for the caller. RunInWorkers keeps up to `jobs` children going, each joined to this process by a
 * pipe, and a single poll loop gathers what they write. On each round Enforce kills the children
 * past a limit; when a pipe closes, Finish reaps its child and words the result. The list of
 * running workers is changed by that loop alone, so it needs no lock.
 */
#include "Workers.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Stopped { No, Time, Memory };

// A worker writes its stage letters as it goes, then '0' or '1' and its message.
struct Worker {
    size_t item;
    pid_t pid;
    int fd;  // read end of the worker's result pipe
    Clock::time_point start;
    std::string bytes;
    Stopped stopped = Stopped::No;
};

// write may take fewer bytes than it is given or be interrupted, so it goes on from where it
// stopped. Any other failure ends it without a word; if the result letter did not get through,
// Finish reports the worker as failed.
void WriteAll(int fd, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += (size_t)n;
    }
}

uint64_t ResidentBytes(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    // The second field is the resident size in pages. Both stay 0 when the file cannot be read, so
    // a process already gone does not count as over the limit.
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (uint64_t)sysconf(_SC_PAGESIZE);
}

std::string Doing(WorkStage stage)
{
    switch (stage) {
    case WorkStage::Reading:
        return "reading it";
    case WorkStage::Converting:
        return "converting it";
    case WorkStage::Measuring:
        return "measuring its levels";
    case WorkStage::Writing:
        return "writing its outputs";
    }
    return "";
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The bytes "RCW1done" give result_at 3, the stages "RCW", the stage Writing and the message
// "done". No stage letter is '0' or '1', so the first such byte is the result even when the
// message holds digits.
WorkResult Finish(Worker& w, const WorkerLimits& limits)
{
    close(w.fd);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
    // The stage letters before the result; the last one is what the worker was doing.
    const size_t result_at = w.bytes.find_first_of("01");
    const std::string stages = w.bytes.substr(0, result_at);
    // A worker that died before its first letter counts as reading.
    const WorkStage stage = stages.empty() ? WorkStage::Reading : (WorkStage)stages.back();
    const bool reading = stage == WorkStage::Reading;
    WorkResult result;
    // Asked before the exit status, because the SIGKILL sent by Enforce would otherwise read as a
    // crash.
    if (w.stopped == Stopped::Time) {
        result.message = reading
            ? "could not be read within the time limit of " + Number(limits.seconds) +
                " s (--time-limit); the importer is probably stuck on a damaged file"
            : "stopped at the time limit of " + Number(limits.seconds) + " s (--time-limit) while " + Doing(stage);
    } else if (w.stopped == Stopped::Memory) {
        const std::string limit = Number((double)(limits.bytes >> 20)) + " MiB (--memory-limit)";
        result.message = reading ? "could not be read within the memory limit of " + limit +
                "; the file probably declares far more than it holds (damaged), or it is too big to read"
                                 : "stopped at the memory limit of " + limit + " while " + Doing(stage);
    } else if (WIFSIGNALED(status) || result_at == std::string::npos || !WIFEXITED(status)) {
        // Ended by a signal, or by an exit of its own before its result (a sanitizer's report).
        const std::string how = WIFSIGNALED(status) ? std::string(strsignal(WTERMSIG(status)))
            : WIFEXITED(status)                     ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                    : "no result";
        result.message = reading
            ? "could not be read: the importer crashed on it (" + how + "); the file is probably damaged"
            : "the worker crashed while " + Doing(stage) + " (" + how + ")";
    } else {
        result.ok = w.bytes[result_at] == '1';
        result.message = w.bytes.substr(result_at + 1);
    }
    return result;
}

// Kills the workers that went past a limit; they are reported when their pipe closes.
void Enforce(std::vector<Worker>& running, const WorkerLimits& limits)
{
    const Clock::time_point now = Clock::now();
    for (Worker& w : running) {
        // A killed worker stays in the list until its pipe closes, and keeps its first reason.
        if (w.stopped != Stopped::No)
            continue;
        if (limits.seconds > 0 && std::chrono::duration<double>(now - w.start).count() > limits.seconds)
            w.stopped = Stopped::Time;
        else if (limits.bytes > 0 && ResidentBytes(w.pid) > limits.bytes)
            w.stopped = Stopped::Memory;
        // The pid still belongs to this worker: only Finish waits for it, so the system cannot
        // have given the number to another process.
        if (w.stopped != Stopped::No)
            kill(w.pid, SIGKILL);
    }
}

}  // namespace

WorkerLimits DefaultWorkerLimits(unsigned jobs)
{
    const double machine = (double)sysconf(_SC_PHYS_PAGES) * (double)sysconf(_SC_PAGESIZE);
    // With 16 GiB, 4 jobs get 0.75 * 16 / 4 = 3 GiB each; 1 job would get 12 and is cut to 4 GiB;
    // 64 jobs would get 192 MiB and are raised to 512. An unknown memory size gives 0 and so 512
    // MiB too.
    const double share = machine > 0 ? 0.75 * machine / std::max(1u, jobs) : 0;
    WorkerLimits limits;
    limits.seconds = 120;
    limits.bytes = (uint64_t)std::clamp(share, 512.0 * (1 << 20), 4096.0 * (1 << 20));
    return limits;
}

void RunInWorkers(size_t count, unsigned jobs, const WorkerLimits& limits,
                  const std::function<WorkResult(size_t, const ReportStage&)>& task,
                  const std::function<void(size_t, const WorkResult&)>& done)
{
    // With 0 nothing would be started and the outer loop would never end.
    if (jobs == 0)
        jobs = 1;
    const bool watched = limits.seconds > 0 || limits.bytes > 0;
    const pid_t parent = getpid();
    std::vector<Worker> running;
    size_t next = 0;
    while (next < count || !running.empty()) {
        while (next < count && running.size() < jobs) {
            const size_t item = next++;
            int fds[2] = {-1, -1};
            std::fflush(nullptr);  // nothing buffered may be written twice by the child
            const pid_t pid = pipe(fds) == 0 ? fork() : -1;
            if (pid == 0) {
                // A worker ends with its parent: a file's worker stopped at a limit takes the
                // workers it started along, and nothing goes on writing after a kill.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The parent may have died between fork and prctl; its death signal would then
                // never come.
                if (getppid() != parent)
                    _exit(1);
                close(fds[0]);
                for (const Worker& w : running)
                    close(w.fd);
                const int out = fds[1];
                const WorkResult result =
                    task(item, [out](WorkStage stage) { WriteAll(out, std::string(1, (char)stage)); });
                WriteAll(out, (result.ok ? "1" : "0") + result.message);
                close(out);
                std::fflush(nullptr);
                std::exit(result.ok ? 0 : 1);
            }
            if (pid < 0) {
                // No worker to be had: report it rather than mixing meshes in this process.
                if (fds[0] >= 0)
                    close(fds[0]);
                if (fds[1] >= 0)
                    close(fds[1]);
                done(item, WorkResult{false, std::string("cannot start a worker process: ") + std::strerror(errno)});
                continue;
            }
            // The parent must give up its write end: the pipe reports its end only when no process
            // holds one, and children forked later would inherit this one.
            close(fds[1]);
            running.push_back(Worker{item, pid, fds[0], Clock::now(), {}});
        }
        if (running.empty())
            continue;

        std::vector<pollfd> polls;
        for (const Worker& w : running)
            polls.push_back(pollfd{w.fd, POLLIN, 0});
        const int ready = poll(polls.data(), polls.size(), watched ? 50 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("qxpm: poll");
            std::abort();
        }
        if (watched)
            Enforce(running, limits);
        // polls[i] belongs to running[i]. Going from the last to the first keeps that true, since
        // an erase moves only the entries behind it, which are already handled.
        for (size_t i = polls.size(); i-- > 0;) {
            if (!polls[i].revents)
                continue;
            Worker& w = running[i];
            char chunk[4096];
            const ssize_t n = read(w.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                w.bytes.append(chunk, (size_t)n);
                continue;
            }
            const WorkResult result = Finish(w, limits);
            // Copied out, as the erase below ends the life of what w refers to.
            const size_t item = w.item;
            running.erase(running.begin() + (long)i);
            done(item, result);
        }
    }
}
