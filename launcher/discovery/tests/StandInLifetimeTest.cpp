// A stand-in server told to end with a process (DRIFTER_STANDIN_END_WITH) hosts while that
// process lives and ends soon after it. It hosts on a port the system picks and is sent no
// query, so it sends nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "ProgramFolder.h"

namespace {

// The exit status once the process has ended within the time, or -1.
int exitWithin(pid_t pid, std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

TEST(StandInEngine, HostsUntilTheProcessItEndsWithHasEnded)
{
    const std::string log = "/tmp/drifter-standin-life-" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    const pid_t launcher = fork();  // stands for the launcher of a session
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
        pause();
        _exit(0);
    }
    const std::string program = binFolder() + "/qx_3da.exe";
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        setenv("DRIFTER_STANDIN_END_WITH", std::to_string(launcher).c_str(), 1);
        setenv("DRIFTER_STANDIN_PORT", "0", 1);
        setenv("DRIFTER_STANDIN_LOG", log.c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(3);
        execl(program.c_str(), "qx_3da.exe", "", "-ltx", "user_net.ltx", "-external", "-start",
              "Server(life/Deathmatch/ffire=100)", "client(localhost)", static_cast<char*>(nullptr));
        _exit(4);
    }

    EXPECT_EQ(exitWithin(server, std::chrono::milliseconds(600)), -1) << "ended while the launcher lives";
    kill(launcher, SIGKILL);
    waitpid(launcher, nullptr, 0);
    const int status = exitWithin(server, std::chrono::seconds(5));
    if (status == -1) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    }
    EXPECT_EQ(status, 0) << "hosting went on after the launcher ended";

    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line,
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(life/Deathmatch/ffire=100) client(localhost)");
    std::remove(log.c_str());
}

}  // namespace
