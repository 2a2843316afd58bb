#include <gtest/gtest.h>

#include <string>

#include "CommandLine.h"
#include "EngineCapture.h"

namespace {

LauncherOptions Options(const std::string& name, bool dontCatchInput) {
  LauncherOptions options;
  options.playerName = name;
  options.dontCatchInput = dontCatchInput;
  return options;
}

ServerLaunchSettings Settings(const std::string& map, int gameType) {
  ServerLaunchSettings s;
  s.mapName = map;
  s.gameType = gameType;
  s.fragLimit = 0;
  s.timeLimit = 0;
  s.friendlyFire = 100;
  return s;
}

}  // namespace

TEST(CommandLine, WorkedExamplesComeOutByteForByte) {
  ServerLaunchSettings first = Settings("testmap", 1);
  first.fragLimit = 20;
  EXPECT_EQ(ComposeServerCommandLine(first, Options("Player1", false)),
            "qx_3da.exe  -ltx user_net.ltx -external -start "
            "Server(testmap/Deathmatch/fraglimit=20/ffire=100) client(localhost/name=Player1)");

  ServerLaunchSettings second = Settings("arena2", 3);
  second.timeLimit = 30;
  second.friendlyFire = 150;
  second.artefactCount = 10;
  second.artefactDelay = 0;
  second.artefactStay = 5;
  second.dedicated = true;
  EXPECT_EQ(ComposeServerCommandLine(second, Options("Bob", true)),
            "qx_3da.exe -i -dedicated  -ltx user_net.ltx -external -start "
            "Server(arena2/ArtefactHunt/timelimit=30/ffire=150/anum=10/ardelta=0/astime=5) "
            "client(localhost/name=Bob)");

  EXPECT_EQ(ComposeClientCommandLine("arena2", "HOSTPC", Options("Player1", true)),
            "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
            "client(HOSTPC/name=Player1)");
}

TEST(CommandLine, ServerFormWritesEachSlotOnlyWhenItsRuleSaysSo) {
  struct Case {
    const char* what;
    ServerLaunchSettings settings;
    LauncherOptions options;
    const char* expected;
  };
  auto with = [](ServerLaunchSettings s, auto change) {
    change(s);
    return s;
  };
  const ServerLaunchSettings dm = Settings("m", 1);
  const Case cases[] = {
      {"neither flag: two blanks after the program", dm, Options("", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start Server(m/Deathmatch/ffire=100) "
       "client(localhost)"},
      {"input flag only", dm, Options("", true),
       "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(m/Deathmatch/ffire=100) "
       "client(localhost)"},
      {"dedicated only", with(dm, [](auto& s) { s.dedicated = true; }), Options("", false),
       "qx_3da.exe -dedicated  -ltx user_net.ltx -external -start "
       "Server(m/Deathmatch/ffire=100) client(localhost)"},
      {"negative limits are written",
       with(dm, [](auto& s) { s.fragLimit = -3; s.timeLimit = -2147483647 - 1; }), Options("", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start "
       "Server(m/Deathmatch/fraglimit=-3/timelimit=-2147483648/ffire=100) client(localhost)"},
      {"friendly fire 0 is still written", with(dm, [](auto& s) { s.friendlyFire = 0; }),
       Options("", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start Server(m/Deathmatch/ffire=0) "
       "client(localhost)"},
      {"team deathmatch carries no artefact piece",
       with(Settings("m", 2), [](auto& s) { s.artefactCount = 40; s.artefactDelay = 9; s.artefactStay = 9; }),
       Options("", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start Server(m/TeamDeathmatch/ffire=100) "
       "client(localhost)"},
      {"artefact hunt writes all three, zero and -1 included",
       with(Settings("m", 3), [](auto& s) { s.artefactCount = -1; s.artefactDelay = 0; s.artefactStay = 0; }),
       Options("", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start "
       "Server(m/ArtefactHunt/ffire=100/anum=-1/ardelta=0/astime=0) client(localhost)"},
      {"empty map name and blanks go in unchanged", Settings("", 1), Options("a b", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start Server(/Deathmatch/ffire=100) "
       "client(localhost/name=a b)"},
      {"map name with blanks from the player's own file", Settings("my map", 1), Options("", false),
       "qx_3da.exe  -ltx user_net.ltx -external -start Server(my map/Deathmatch/ffire=100) "
       "client(localhost)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComposeServerCommandLine(c.settings, c.options), c.expected) << c.what;
}

TEST(CommandLine, ClientFormHasTwoBlanksWithoutTheInputFlagAndAlwaysSaysDeathmatch) {
  EXPECT_EQ(ComposeClientCommandLine("arena2", "HOSTPC", Options("", false)),
            "qx_3da.exe  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
            "client(HOSTPC)");
  // An unresolved host name still joins, with an empty server name.
  EXPECT_EQ(ComposeClientCommandLine("arena2", "", Options("P", false)),
            "qx_3da.exe  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
            "client(/name=P)");
}

TEST(CommandLine, NameArgumentKeepsAtMost32Bytes) {
  const std::string name32(32, 'n');
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"Player1", "/name=Player1"},
      {"with blanks inside", "/name=with blanks inside"},
      {name32, "/name=" + name32},
      {name32 + "X", "/name=" + name32},
      {name32 + "XYZ", "/name=" + name32},
  };
  for (const Case& c : cases) EXPECT_EQ(NameArgument(c.name), c.expected) << c.name;
}

TEST(CommandLine, NameArgumentNeverSplitsACharacter) {
  // 31 ASCII bytes and then a 2-byte character of the narrow text: it would end at byte 33.
#if defined(_WIN32)
  const char* wide = "\xE9";  // the ANSI code page (1252 under the tests' Wine) holds it in one
  EXPECT_EQ(NameArgument(std::string(31, 'a') + wide + "b"), "/name=" + std::string(31, 'a') + wide);
#else
  const char* wide = "\xC3\xA9";  // UTF-8 whatever the locale: the tests run in "C"
  EXPECT_EQ(NameArgument(std::string(31, 'a') + wide + "b"), "/name=" + std::string(31, 'a'));
  EXPECT_EQ(NameArgument(std::string(30, 'a') + wide + "b"), "/name=" + std::string(30, 'a') + wide);
#endif
}

TEST(CommandLine, ALineBeyond1023CharactersIsRefusedNotCut) {
  // The line without the map name, to size the map name to the limit exactly.
  const size_t rest = ComposeServerCommandLine(Settings("", 1), Options("", false)).size();
  ServerLaunchSettings fits = Settings(std::string(MAX_COMMAND_LINE - rest, 'm'), 1);
  EXPECT_EQ(ComposeServerCommandLine(fits, Options("", false)).size(), MAX_COMMAND_LINE);

  ServerLaunchSettings over = Settings(std::string(MAX_COMMAND_LINE - rest + 1, 'm'), 1);
  EXPECT_EQ(ComposeServerCommandLine(over, Options("", false)), "");
  // The longest map name the list can hold, with every piece present.
  ServerLaunchSettings longest = Settings(std::string(1023, 'm'), 3);
  longest.dedicated = true;
  EXPECT_EQ(ComposeServerCommandLine(longest, Options(std::string(40, 'p'), true)), "");

  EngineCapture capture;
  StartEngine("");
  EXPECT_TRUE(EngineCapture::Lines().empty()) << "a refused line starts nothing";
}

TEST(CommandLine, ServerTextThatCouldReshapeTheLineIsRefused) {
  struct Case {
    const char* text;
    bool safe;
  };
  const Case cases[] = {
      {"", true},
      {"arena2", true},
      {"dm_castle-2.v1", true},
      {"HOSTPC", true},
      {"host-01.lan", true},
      {"caf\xC3\xA9", true},  // non-ASCII letters of the narrow code page
      {"two words", false},
      {"tab\there", false},
      {"line\nbreak", false},
      {"arena2/fraglimit=1", false},
      {"x) client(evil", false},
      {"(", false},
      {"\"quoted\"", false},
      {"it's", false},
      {"back\\slash", false},
      {"semi;colon", false},
      {"amp&ersand", false},
      {"dollar$", false},
      {"per%cent", false},
      {"a|b", false},
      {"\x7F", false},
      {"?", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeServerText(c.text), c.safe) << c.text;
    const std::string asLevel = ComposeClientCommandLine(c.text, "HOSTPC", Options("P", false));
    const std::string asHost = ComposeClientCommandLine("arena2", c.text, Options("P", false));
    EXPECT_EQ(asLevel.empty(), !c.safe) << c.text;
    EXPECT_EQ(asHost.empty(), !c.safe) << c.text;
  }
}

TEST(CommandLine, StartEngineHandsTheLineToTheInstalledStarter) {
  EngineCapture capture;
  StartEngine("qx_3da.exe  a");
  StartEngine("qx_3da.exe  a");
  ASSERT_EQ(EngineCapture::Lines().size(), 2u);
  EXPECT_EQ(EngineCapture::Lines()[0], "qx_3da.exe  a");
}
