#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "EngineCapture.h"
#include "EngineCommandLine.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

LauncherOptions Options(const std::string& name, bool dontCatchInput)
{
    LauncherOptions options;
    options.playerName = name;
    options.dontCatchInput = dontCatchInput;
    return options;
}

ServerLaunchSettings Settings(const std::string& map, int gameType)
{
    // Zero limits leave out the fraglimit and timelimit pieces, while friendly fire is written
    // whatever its value, so plain settings produce just "/ffire=100" after the game type. Tests
    // then change only the fields they are about.
    ServerLaunchSettings s;
    s.mapName = map;
    s.gameType = gameType;
    s.fragLimit = 0;
    s.timeLimit = 0;
    s.friendlyFire = 100;
    return s;
}

}  // namespace

TEST(CommandLine, WorkedExamplesComeOutByteForByte)
{
    ServerLaunchSettings first = Settings("testmap", 1);
    first.fragLimit = 20;
    // Both blanks before -ltx belong to the format. They are there with and without flags, so an
    // expected string must keep them.
    EXPECT_EQ(ComposeServerCommandLine(first, Options("Player1", false)),
              "qx_3da.exe  -ltx user_net.ltx -external -start "
              "Server(testmap/Deathmatch/fraglimit=20/ffire=100) client(localhost/name=Player1)");

    ServerLaunchSettings second = Settings("arena2", 3);
    second.timeLimit = 30;
    second.friendlyFire = 150;
    second.artefactCount = 10;
    // A delay of 0 must come out as "ardelta=0": the artefact pieces depend on the game type and
    // not on their values, unlike the two limits.
    second.artefactDelay = 0;
    second.artefactStay = 5;
    second.dedicated = true;
    EXPECT_EQ(ComposeServerCommandLine(second, Options("Bob", true)),
              "qx_3da.exe -i -dedicated  -ltx user_net.ltx -external -start "
              "Server(arena2/ArtefactHunt/timelimit=30/ffire=150/anum=10/ardelta=0/astime=5) "
              "client(localhost/name=Bob)");

    // The client form knows no game type. The same level was started as ArtefactHunt just above,
    // yet joining it writes a lower-case "deathmatch".
    EXPECT_EQ(ComposeClientCommandLine("arena2", "HOSTPC", Options("Player1", true)),
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
              "client(HOSTPC/name=Player1)");
}

TEST(CommandLine, ServerFormWritesEachSlotOnlyWhenItsRuleSaysSo)
{
    struct Case {
        const char* what;
        ServerLaunchSettings settings;
        LauncherOptions options;
        const char* expected;
    };
    // Takes the settings by value, so each row changes its own copy and the shared base stays as
    // it is for the rows after it.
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
         with(dm,
              [](auto& s) {
                  s.fragLimit = -3;
                  // The smallest 32-bit int is written as a subtraction because 2147483648 does
                  // not fit an int before the minus sign is applied. Its 11 characters are also
                  // the longest a limit can produce.
                  s.timeLimit = -2147483647 - 1;
              }),
         Options("", false),
         "qx_3da.exe  -ltx user_net.ltx -external -start "
         "Server(m/Deathmatch/fraglimit=-3/timelimit=-2147483648/ffire=100) client(localhost)"},
        {"friendly fire 0 is still written", with(dm, [](auto& s) { s.friendlyFire = 0; }), Options("", false),
         "qx_3da.exe  -ltx user_net.ltx -external -start Server(m/Deathmatch/ffire=0) "
         "client(localhost)"},
        {"team deathmatch carries no artefact piece",
         with(Settings("m", 2),
              [](auto& s) {
                  // Non-zero values make the row meaningful: if the composer looked at the fields
                  // instead of the game type, "/anum=40" would show up in the line.
                  s.artefactCount = 40;
                  s.artefactDelay = 9;
                  s.artefactStay = 9;
              }),
         Options("", false),
         "qx_3da.exe  -ltx user_net.ltx -external -start Server(m/TeamDeathmatch/ffire=100) "
         "client(localhost)"},
        {"artefact hunt writes all three, zero and -1 included",
         with(Settings("m", 3),
              [](auto& s) {
                  s.artefactCount = -1;
                  s.artefactDelay = 0;
                  s.artefactStay = 0;
              }),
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

TEST(CommandLine, ClientFormHasTwoBlanksWithoutTheInputFlagAndAlwaysSaysDeathmatch)
{
    // With the input flag off, the program name is followed directly by the two blanks. An empty
    // player name drops the whole "/name=" piece, leaving just the host between the brackets.
    EXPECT_EQ(ComposeClientCommandLine("arena2", "HOSTPC", Options("", false)),
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
              "client(HOSTPC)");
    // An unresolved host name still joins, with an empty server name.
    EXPECT_EQ(ComposeClientCommandLine("arena2", "", Options("P", false)),
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
              "client(/name=P)");
}

TEST(CommandLine, NameArgumentKeepsAtMost32Bytes)
{
    // The limit counts the bytes of the name alone, without the "/name=" prefix. Names of 33 and
    // 35 bytes both come back as the first 32, giving an argument of 38 bytes.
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
    for (const Case& c : cases)
        EXPECT_EQ(NameArgument(c.name), c.expected) << c.name;
}

TEST(CommandLine, NameArgumentNeverSplitsACharacter)
{
    // 31 ASCII bytes and then a 2-byte character of the narrow text: it would end at byte 33.
#if defined(_WIN32)
    const char* wide = "\xE9";  // the ANSI code page (1252 under the tests' Wine) holds it in one
    // Here the accented letter is a single byte, so 31 + 1 fills the 32 bytes exactly and only the
    // "b" is dropped.
    EXPECT_EQ(NameArgument(std::string(31, 'a') + wide + "b"), "/name=" + std::string(31, 'a') + wide);
#else
    const char* wide = "\xC3\xA9";  // UTF-8 whatever the locale: the tests run in "C"
    // 31 + 2 would be 33 bytes, so the whole character goes and 31 bytes remain. Keeping its first
    // byte would leave broken UTF-8 at the end of the name. With 30 letters in front, 30 + 2 is
    // exactly 32 and the character stays.
    EXPECT_EQ(NameArgument(std::string(31, 'a') + wide + "b"), "/name=" + std::string(31, 'a'));
    EXPECT_EQ(NameArgument(std::string(30, 'a') + wide + "b"), "/name=" + std::string(30, 'a') + wide);
#endif
}

TEST(CommandLine, ALineBeyond1023CharactersIsRefusedNotCut)
{
    // The line without the map name, to size the map name to the limit exactly.
    const size_t rest = ComposeServerCommandLine(Settings("", 1), Options("", false)).size();
    // The line around an empty map name is 94 characters long, so this name has MAX_COMMAND_LINE -
    // 94 and the total lands on the limit, which is still accepted.
    ServerLaunchSettings fits = Settings(std::string(MAX_COMMAND_LINE - rest, 'm'), 1);
    EXPECT_EQ(ComposeServerCommandLine(fits, Options("", false)).size(), MAX_COMMAND_LINE);

    // One character more and the result is empty. A shortened line would lose its closing brackets
    // or its client part and start something other than what was asked for.
    ServerLaunchSettings over = Settings(std::string(MAX_COMMAND_LINE - rest + 1, 'm'), 1);
    EXPECT_EQ(ComposeServerCommandLine(over, Options("", false)), "");
    // The longest map name the list can hold, with every piece present.
    ServerLaunchSettings longest = Settings(std::string(1023, 'm'), 3);
    // The map name alone comes to 1023 characters, so the composer has to cope with a total far
    // beyond the limit, not just one character over it.
    longest.dedicated = true;
    EXPECT_EQ(ComposeServerCommandLine(longest, Options(std::string(40, 'p'), true)), "");

    // Must exist before StartEngine is called, since it replaces the starter and clears lines left
    // by an earlier test. A starter called with "" would record one empty entry, so an empty list
    // proves that it was not called.
    EngineCapture capture;
    StartEngine("");
    EXPECT_TRUE(EngineCapture::Lines().empty()) << "a refused line starts nothing";
}

// Every byte value has its row: refused exactly where a reader of the line sees structure.
TEST(CommandLine, ServerTextIsRefusedExactlyForBytesThatShapeTheLine)
{
    struct Case {
        const char* bytes;  // each tried on its own, inside a name
        bool safe;
    };
    const Case cases[] = {
        // Blank and control bytes split the line into arguments.
        {"\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C\r\x0E\x0F"
         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F ",
         false},
        {"\"\\", false},      // quote and escape for Windows programs; \ separates folders
        {"/", false},         // starts an option piece
        {"()", false},        // open and end the parts
        {"%^&|<>;`$", true},  // no shell reads the line
        {"=", true},          // an option begins with "/"
        {"!+'~?,#*:@[]{}\x7F", true},
        {"_-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", true},
    };
    // The initializer sets only element 0; the other 255 start as false and are ticked off as
    // bytes are tried.
    bool covered[256] = {true};  // the NUL ends a text
    for (int b = 0x80; b < 0x100; ++b) {
        covered[b] = true;
        const char text[] = {'c', 'a', 'f', static_cast<char>(b), 0};
        EXPECT_TRUE(IsSafeServerText(text)) << b;  // letters of the narrow code page
    }
    for (const Case& c : cases) {
        for (const char* p = c.bytes; *p; ++p) {
            const unsigned char b = static_cast<unsigned char>(*p);
            covered[b] = true;
            // The byte stands in the middle of a name, so it is judged as content and not as a
            // leading or trailing character.
            const std::string text = std::string("ar") + *p + "na";
            EXPECT_EQ(IsSafeServerText(text.c_str()), c.safe) << "byte " << int(b);
            // The same text goes in once as level and once as host, because the composer must
            // apply the rule to both. The verdict shows as an empty line.
            const std::string asLevel = ComposeClientCommandLine(text.c_str(), "HOSTPC", Options("P", false));
            const std::string asHost = ComposeClientCommandLine("arena2", text.c_str(), Options("P", false));
            EXPECT_EQ(asLevel.empty(), !c.safe) << "byte " << int(b);
            EXPECT_EQ(asHost.empty(), !c.safe) << "byte " << int(b);
        }
    }
    // Guards the table itself: a byte deleted from a row would otherwise go untested without
    // notice.
    for (int b = 0; b < 256; ++b)
        EXPECT_TRUE(covered[b]) << "no row for byte " << b;

    // Empty and null texts contain no structural byte and pass. The client form relies on this
    // when the host name is empty.
    EXPECT_TRUE(IsSafeServerText(""));
    EXPECT_TRUE(IsSafeServerText(nullptr));
    // The slash would add an option piece, and in the next text the bracket would close one part
    // and let a second client part follow.
    EXPECT_FALSE(IsSafeServerText("arena2/fraglimit=1"));
    EXPECT_FALSE(IsSafeServerText("x) client(evil"));
}

// The player name is held to the server texts' rule over the part the line carries: its
// first 32 bytes.
TEST(CommandLine, APlayerNameIsSafeWhenItsPartOnTheLineIsSafeText)
{
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"", true},
        {"Player1", true},
        {"P=1;&|%x%!", true},
        {"Z\xC3\xBCrich", true},
        {"Bob Smith", false},
        {"Bob/x", false},
        {"x)", false},
        {"(x", false},
        {"a\"b", false},
        {"a\\b", false},
        {"tab\there", false},
        {std::string(32, 'a') + " b", true},   // the blank is cut off the line
        {std::string(31, 'a') + " b", false},  // the blank is the 32nd byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafePlayerName(c.name), c.safe) << '"' << c.name << '"';
}

// The accepted punctuation leaves the line as its readers split it: the same blank-separated
// words as a plain line, and the engine's reading of Server(...) client(...) gives back the
// level, the host and the player name unchanged.
TEST(CommandLine, AcceptedPunctuationLeavesTheLineItsShape)
{
    const char level[] = "a%PATH%^&|<>;`$=!+'~?,#*:@[]{}\x7F.map";
    const char host[] = "h=1;&|<>%x%^!+'~?,\x7F";
    const std::string line = ComposeClientCommandLine(level, host, Options("P=1", true));
    // Uses the same input flag as the line under test, so both have the same number of words
    // unless a name adds a blank.
    const std::string plain = ComposeClientCommandLine("a", "h", Options("P", true));
    // Has to stop the test here: on an empty line find returns npos, and substr would throw.
    ASSERT_FALSE(line.empty());
    auto words = [](const std::string& text) {
        // Starts with one empty word so that back() is valid at once. Every blank opens a new
        // word, so "-i  -ltx" gives "-i", "" and "-ltx", and a lost or extra blank changes the
        // count.
        std::vector<std::string> out(1);
        for (char c : text) {
            if (c == ' ')
                out.emplace_back();
            else
                out.back() += c;
        }
        return out;
    };
    EXPECT_EQ(words(line).size(), words(plain).size());

    // Hands over everything from the first blank on, which drops the program name.
    const EngineCommandLine parsed = ParseEngineCommandLine(line.substr(line.find(' ')));
    EXPECT_EQ(parsed.form, EngineCommandLine::CLIENT);
    EXPECT_EQ(parsed.map, level);
    EXPECT_EQ(parsed.host, host);
    EXPECT_EQ(parsed.playerName, "P=1");
    EXPECT_TRUE(parsed.dontCatchInput);
#ifdef _WIN32
    // A Windows program's own split of its command line (the C run time's rules).
    const std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(arguments, nullptr);
    std::vector<std::string> split;
    for (int i = 0; i < count; ++i) {
        std::string argument;
        for (const wchar_t* p = arguments[i]; *p; ++p)
            argument += static_cast<char>(*p);
        split.push_back(argument);
    }
    // The array and its strings are one allocation, so a single LocalFree releases them all, and
    // only after they have been copied.
    LocalFree(arguments);
    std::vector<std::string> expected;
    for (const std::string& word : words(line))
        if (!word.empty())
            expected.push_back(word);  // runs of blanks separate once
    EXPECT_EQ(split, expected);
#endif
}

TEST(CommandLine, StartEngineHandsTheLineToTheInstalledStarter)
{
    EngineCapture capture;
    StartEngine("qx_3da.exe  a");
    // The same line a second time must be recorded again: repeated starts are not merged, and the
    // double blank arrives untouched.
    StartEngine("qx_3da.exe  a");
    ASSERT_EQ(EngineCapture::Lines().size(), 2u);
    EXPECT_EQ(EngineCapture::Lines()[0], "qx_3da.exe  a");
}
