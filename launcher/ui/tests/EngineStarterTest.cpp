// Starting the engine on Linux: the program looked for beside the launcher and then on the
// PATH, the line split at every blank, no shell, Windows programs through wine.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineStarter.h"
#include "GuiTestSupport.h"

using namespace gui;

namespace {

// The temporary stream closes at the end of its statement, so the content is fully written before
// the mode changes and before a test starts the program.
void MakeProgram(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), 0755);
}

// Replaces PATH for the whole process while in scope, so programs started meanwhile inherit it
// too. The old value is copied before setenv, which may invalidate the pointer getenv returned. A
// PATH that was unset comes back as an empty string.
struct PathSetting {
    explicit PathSetting(const std::string& path) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathSetting() { setenv("PATH", m_old.c_str(), 1); }
    std::string m_old;
};

TEST(EngineStarter, SplitsAtEveryBlankSoThatDoubleBlanksArriveAsEmptyArguments)
{
    std::string program;
    // The two blanks after the program name enclose an empty argument, and the blank inside
    // "Server(a b" splits as well: parentheses do not group.
    auto arguments = EngineArguments("qx_3da.exe  -ltx user_net.ltx -start Server(a b/Deathmatch)", &program);
    EXPECT_EQ(program, StandInProgram());  // beside the launcher
    EXPECT_EQ(arguments, (std::vector<std::string>{"qx_3da.exe", "", "-ltx", "user_net.ltx", "-start",
                                                   "Server(a", "b/Deathmatch)"}));
}

TEST(EngineStarter, LooksInItsOwnFolderFirstThenOnThePath)
{
    ScratchFolder folder;
    MakeProgram(folder.Path("qx_3da.exe"), "#!/bin/sh\n");
    MakeProgram(folder.Path("other_engine"), "#!/bin/sh\n");
    PathSetting path(folder.Path(""));
    // Both folders hold this name, so the result proves the order of the search.
    EXPECT_EQ(FindEngineProgram("qx_3da.exe"), StandInProgram());
    EXPECT_EQ(FindEngineProgram("other_engine"), folder.Path("") + "/other_engine");
    EXPECT_EQ(FindEngineProgram("missing_engine"), "");
    EXPECT_EQ(FindEngineProgram(""), "");
}

TEST(EngineStarter, NoShellInterpretsTheLine)
{
    ScratchFolder folder;
    StandIns standIns(folder);
    StartEngineProcess("qx_3da.exe  -ltx user_net.ltx -external -start Server(x;touch pwned/deathmatch) client($(touch pwned2)`touch pwned3`)");
    // The child runs on its own; looking for the files before it has recorded its line would prove
    // nothing.
    ASSERT_TRUE(standIns.WaitForLines(1));
    EXPECT_EQ(standIns.RecordedLines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(x;touch pwned/deathmatch) client($(touch pwned2)`touch pwned3`)");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned2")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned3")));
}

// A Windows program goes through wine; here a wine of the test's own records what it got.
TEST(EngineStarter, AWindowsProgramIsStartedThroughWine)
{
    ScratchFolder folder;
    MakeProgram(folder.Path("game.exe"), "MZ\x90");
    // Brackets around each argument make an empty one visible as [].
    MakeProgram(folder.Path("wine"), "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" +
                                         folder.Path("wine.args") + "\"\n");
    PathSetting path(folder.Path(""));
    std::string program;
    auto arguments = EngineArguments("game.exe -a  b", &program);
    EXPECT_EQ(program, folder.Path("") + "/wine");
    // Wine becomes argument 0 and the full path of the game replaces its bare name; the rest keeps
    // its split.
    EXPECT_EQ(arguments, (std::vector<std::string>{"wine", folder.Path("") + "/game.exe", "-a", "", "b"}));

    StartEngineProcess("game.exe -a  b");
    ASSERT_TRUE(WaitUntil([&] { return !folder.Read("wine.args").empty(); }));
    // The script's "$@" leaves out argument 0, so the record begins with the game's path.
    EXPECT_EQ(folder.Read("wine.args"), "[" + folder.Path("") + "/game.exe][-a][][b]");
}

TEST(EngineStarter, AMissingProgramStartsNothingAndSaysNothing)
{
    // Keeps the machine's own programs out of the search.
    PathSetting path("/nonexistent");
    std::string program;
    EXPECT_TRUE(EngineArguments("no_such_engine.exe -x", &program).empty());
    EXPECT_EQ(program, "");
    StartEngineProcess("no_such_engine.exe -x");  // returns quietly
}

}  // namespace
