// Starting the engine on Linux, as every user of the core does without installing anything:
// the program looked for beside the running program and then on the PATH, the line split at
// every blank, no shell, Windows programs through wine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "ScratchFolder.h"
#include "StartEngine.h"

namespace {

// A program of the test's own that writes each argument it got, in brackets, to `out`.
void MakeRecorder(const ScratchFolder& folder, const std::string& name, const std::string& out)
{
    folder.Write(name,
                 "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + folder.Path(out) +
                     ".part\" && /bin/mv \"" + folder.Path(out) + ".part\" \"" + folder.Path(out) + "\"\n");
    chmod(folder.Path(name).c_str(), 0755);
}

bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a poll interval only
    }
    return false;
}

// This program's own file: a program that lies in the folder searched first.
std::string OwnProgram()
{
    return std::filesystem::canonical("/proc/self/exe").string();
}
std::string OwnName()
{
    return std::filesystem::path(OwnProgram()).filename().string();
}

struct PathSetting {
    explicit PathSetting(const std::string& path) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathSetting() { setenv("PATH", m_old.c_str(), 1); }
    std::string m_old;
};

TEST(StartEngine, SplitsAtEveryBlankSoThatDoubleBlanksArriveAsEmptyArguments)
{
    std::string program;
    auto arguments =
        EngineArguments((OwnName() + "  -ltx user_net.ltx -start Server(a b/Deathmatch)").c_str(), &program);
    EXPECT_EQ(program, OwnProgram());
    EXPECT_EQ(arguments,
              (std::vector<std::string>{OwnName(), "", "-ltx", "user_net.ltx", "-start", "Server(a", "b/Deathmatch)"}));
}

TEST(StartEngine, LooksInItsOwnFolderFirstThenOnThePath)
{
    ScratchFolder folder;
    MakeRecorder(folder, OwnName(), "unused");
    MakeRecorder(folder, "other_engine", "unused");
    PathSetting path(folder.Path());
    EXPECT_EQ(FindEngineProgram(OwnName()), OwnProgram());
    EXPECT_EQ(FindEngineProgram("other_engine"), folder.Path("other_engine"));
    EXPECT_EQ(FindEngineProgram("missing_engine"), "");
    EXPECT_EQ(FindEngineProgram(""), "");
}

// Nothing is installed: StartEngine itself starts the program, and no shell reads the line.
TEST(StartEngine, StartsTheProgramAndNoShellInterpretsTheLine)
{
    ScratchFolder folder;
    MakeRecorder(folder, "engine", "args");
    PathSetting path(folder.Path());
    SetEngineStarter(nullptr);
    StartEngine(
        "engine  -ltx user_net.ltx -start Server(x;touch pwned/deathmatch) client($(touch pwned2)`touch pwned3`)");
    ASSERT_TRUE(WaitForFile(folder.Path("args")));
    EXPECT_EQ(
        folder.Read("args"),
        "[][-ltx][user_net.ltx][-start][Server(x;touch][pwned/deathmatch)][client($(touch][pwned2)`touch][pwned3`)]");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned2")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned3")));
}

// A Windows program goes through wine; here a wine of the test's own records what it got.
TEST(StartEngine, AWindowsProgramIsStartedThroughWine)
{
    ScratchFolder folder;
    folder.Write("game.exe", "MZ\x90");
    chmod(folder.Path("game.exe").c_str(), 0755);
    MakeRecorder(folder, "wine", "wine.args");
    PathSetting path(folder.Path());
    std::string program;
    auto arguments = EngineArguments("game.exe -a  b", &program);
    EXPECT_EQ(program, folder.Path("wine"));
    EXPECT_EQ(arguments, (std::vector<std::string>{"wine", folder.Path("game.exe"), "-a", "", "b"}));

    PlatformStartEngine("game.exe -a  b");
    ASSERT_TRUE(WaitForFile(folder.Path("wine.args")));
    // Appended, not added to a literal: GCC 12 at -O3 sees a false overlap in the latter (-Wrestrict).
    EXPECT_EQ(folder.Read("wine.args"), std::string("[").append(folder.Path("game.exe")).append("][-a][][b]"));
}

TEST(StartEngine, AMissingProgramStartsNothingAndSaysNothing)
{
    PathSetting path("/nonexistent");
    std::string program;
    EXPECT_TRUE(EngineArguments("no_such_engine.exe -x", &program).empty());
    EXPECT_EQ(program, "");
    PlatformStartEngine("no_such_engine.exe -x");  // returns quietly
}

}  // namespace
