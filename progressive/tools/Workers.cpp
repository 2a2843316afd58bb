/*
 * Runs numbered tasks in forked child processes and gathers their results over pipes. RunInWorkers
 * keeps up to `jobs` children running, polls their pipes and collects what arrives; at end of
 * file, Finish reaps the child and decodes its bytes, and `done` is called. A child sends '1' or
 * '0' and then its message, and the closing of its pipe marks the end.
 */
#include "Workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Worker {
    size_t item;
    pid_t pid;
    int fd;             // read end of the worker's result pipe
    std::string bytes;  // status byte, then the message
};

// A write may take only part of the bytes, so the rest is retried. Any error but an interruption
// gives up silently.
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

// Waiting on the child keeps it from staying a zombie. A death by signal is checked first, so it
// outranks any bytes already sent; otherwise the status byte decides, not the exit code.
WorkResult Finish(Worker& w)
{
    close(w.fd);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
    WorkResult result;
    if (WIFSIGNALED(status)) {
        result.message = std::string("the worker process died (") + strsignal(WTERMSIG(status)) + ")";
    } else if (w.bytes.empty() || !WIFEXITED(status)) {
        result.message = "the worker process ended without a result";
    } else {
        result.ok = w.bytes[0] == '1';
        result.message = w.bytes.substr(1);
    }
    return result;
}

}  // namespace

void RunInWorkers(size_t count, unsigned jobs, const std::function<WorkResult(size_t)>& task,
                  const std::function<void(size_t, const WorkResult&)>& done)
{
    if (jobs == 0)
        jobs = 1;
    std::vector<Worker> running;
    size_t next = 0;
    while (next < count || !running.empty()) {
        while (next < count && running.size() < jobs) {
            const size_t item = next++;
            int fds[2] = {-1, -1};
            std::fflush(nullptr);  // nothing buffered may be written twice by the child
            const pid_t pid = pipe(fds) == 0 ? fork() : -1;
            if (pid == 0) {
                close(fds[0]);
                for (const Worker& w : running)
                    close(w.fd);
                const WorkResult result = task(item);
                WriteAll(fds[1], (result.ok ? "1" : "0") + result.message);
                close(fds[1]);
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
            // While this process held the write end, read would never report end of file, and
            // later children would inherit it.
            close(fds[1]);
            running.push_back(Worker{item, pid, fds[0], {}});
        }
        // If every fork failed, nothing is left to poll, and an endless wait on no pipes would
        // hang.
        if (running.empty())
            continue;

        std::vector<pollfd> polls;
        for (const Worker& w : running)
            polls.push_back(pollfd{w.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("qxpm: poll");
            std::abort();
        }
        // Backwards, because erasing entry i shifts only those after it; the ones still to visit
        // keep matching `polls`.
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
            const WorkResult result = Finish(w);
            // `w` refers into `running`, so the item is copied before the erase.
            const size_t item = w.item;
            running.erase(running.begin() + (long)i);
            done(item, result);
        }
    }
}
