/*
 * Checks how map list text becomes tokens, how tokens become one list of names per game type, and
 * how the file on disk is read. The helpers run GetToken or ParseMapList over text held in memory
 * and turn the result into plain vectors, so that table rows can be compared and printed. The last
 * group goes through ReadMapList with real files in the working directory. It starts from a list
 * that already holds a name, so a read that left the list untouched would fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "MapList.h"
#include "ScratchFolder.h"

namespace {

using Names = std::vector<std::string>;

// Every token of a text as the file reader sees it: the text, then its zero byte.
Names Tokens(const std::string& text)
{
    // The zero byte is pushed explicitly so that the end pointer lies one past it: for "ab"
    // GetToken is given three bytes. The loop ends at the first false, which also covers an open
    // quote or an open block comment.
    std::string buffer = text;
    buffer.push_back('\0');
    const char* cursor = buffer.data();
    const char* end = buffer.data() + buffer.size();
    char token[TOKEN_SIZE];
    Names tokens;
    while (GetToken(&cursor, end, token))
        tokens.push_back(token);
    return tokens;
}

// One vector per game type, in the order of the types 1, 2 and 3, so the braces in a table row
// read in that order. The defaulted comparison needs all three to match, which also catches a name
// filed under the wrong type.
struct Lists {
    Names deathmatch, teamDeathmatch, artefactHunt;
    bool operator==(const Lists&) const = default;
};

std::unique_ptr<MapList> Parse(const std::string& content)
{
    // The size passed on leaves out the string's terminating zero, so the parser has to find the
    // end of the text from the length alone.
    auto maps = std::make_unique<MapList>();
    ParseMapList(content.data(), content.size(), maps.get());
    return maps;
}

Names NamesOf(const MapList& maps, int gameType)
{
    Names names;
    for (int i = 0; i < maps.Count(gameType); ++i)
        names.push_back(maps.Name(gameType, i));
    return names;
}

Lists ListsOf(const MapList& maps)
{
    return {NamesOf(maps, 1), NamesOf(maps, 2), NamesOf(maps, 3)};
}

// Brackets around each name make blanks and empty names visible: "a b" and "" print as { [a b] []
// }. This has to stand before the operator for Lists, which calls it: Names is a standard library
// type, so argument-dependent lookup would not search this namespace.
std::ostream& operator<<(std::ostream& out, const Names& names)
{
    out << "{";
    for (const std::string& n : names)
        out << " [" << n << "]";
    return out << " }";
}
std::ostream& operator<<(std::ostream& out, const Lists& lists)
{
    return out << lists.deathmatch << lists.teamDeathmatch << lists.artefactHunt;
}

}  // namespace

TEST(MapList, GetTokenFollowsEveryTokenAndCommentRule)
{
    struct Case {
        const char* what;
        std::string text;
        Names tokens;
    };
    const Case cases[] = {
        {"separators of every kind", " \t\r\na\x01 b\x7F", {"a", "b\x7F"}},
        {"bytes from 128 up separate", "caf\xE9 x", {"caf", "x"}},
        {"semicolon comment to the line feed", "a ;b c\nd", {"a", "d"}},
        {"hash comment", "# all\nx", {"x"}},
        {"double slash comment", "// all\nx", {"x"}},
        {"block comment across lines", "a /* b\n c */ d", {"a", "d"}},
        {"/*/ does not close itself", "/*/ x */y", {"y"}},
        {"/**/ is a whole comment", "/**/y", {"y"}},
        {"double quotes keep blanks and comment bytes", "\"a b;#\nc\" d", {"a b;#\nc", "d"}},
        {"single quotes", "'x y'", {"x y"}},
        {"the other quote is an ordinary byte inside", "\"it's\"", {"it's"}},
        {"two quotes give an empty token", "\"\" x", {"", "x"}},
        {"quoted bytes from 128 up", "\"caf\xE9\"", {"caf\xE9"}},
        {"hash and slashes inside a token", "ab#cd ab//cd a/b", {"ab#cd", "ab//cd", "a/b"}},
        {"semicolon ends a token and starts a comment", "ab;cd\nef", {"ab", "ef"}},
        {"quotes inside a token are ordinary", "a\"b c\"", {"a\"b", "c\""}},
        {"a lone slash is a token", "/ x", {"/", "x"}},
        {"last token without a line feed", "a\nb", {"a", "b"}},
        {"open quote at the end gives nothing", "a \"b c", {"a"}},
        {"open block comment at the end gives nothing", "a /* b", {"a"}},
        {"comment on the last line without a line feed", "a ;b", {"a"}},
        {"only separators", " \n\t ", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.what;
}

// The cursor stops on the semicolon at index 2 and does not step over it. The second call
// therefore sees a comment that swallows "cd" and finds nothing more; had the semicolon been
// consumed, "cd" would come out as a token.
TEST(MapList, GetTokenLeavesTheCursorOnTheByteThatEndedTheToken)
{
    std::string text = "ab;cd\n";
    text.push_back('\0');
    const char* cursor = text.data();
    char token[TOKEN_SIZE];
    ASSERT_TRUE(GetToken(&cursor, text.data() + text.size(), token));
    EXPECT_EQ(*cursor, ';');
    EXPECT_FALSE(GetToken(&cursor, text.data() + text.size(), token));
}

TEST(MapList, ParsesSectionsByTheirRules)
{
    struct Case {
        const char* what;
        std::string file;
        Lists expected;
    };
    // The word mapname claims whatever token follows, so a brace or an equals sign there becomes a
    // name. In "mapname ab;cd mapname e" the comment hides everything up to the line feed, so "e"
    // is lost and "f" is the next name. An error ends the reading but keeps the names already
    // stored.
    const Case cases[] = {
        {"empty file", "", {}},
        {"all three sections",
         "deathmatch { mapname a mapname b }\nteamdeathmatch {\n mapname c\n}\nartefacthunt { mapname d }",
         {{"a", "b"}, {"c"}, {"d"}}},
        {"first token is not a section word", "maps deathmatch { mapname a }", {}},
        {"upper-case section word stops the reading", "Deathmatch { mapname a }", {}},
        {"an unknown section word later keeps what came before",
         "deathmatch { mapname a } DeathMatch { mapname b } artefacthunt { mapname c }",
         {{"a"}, {}, {}}},
        {"team deathmatch only", "teamdeathmatch { mapname x mapname y }", {{}, {"x", "y"}, {}}},
        {"a second section replaces the first",
         "deathmatch { mapname a mapname b } deathmatch { mapname c }",
         {{"c"}, {}, {}}},
        {"quoted name keeps its blanks", "deathmatch { mapname \"my map\" }", {{"my map"}, {}, {}}},
        {"unquoted name is cut at a byte from 128 up",
         "deathmatch { mapname caf\xE9s mapname z }",
         {{"caf", "z"}, {}, {}}},
        {"mapname as the last token adds nothing", "deathmatch { mapname a mapname", {{"a"}, {}, {}}},
        {"} right after mapname is a name and the section stays open",
         "deathmatch { mapname } mapname b } teamdeathmatch { mapname c }",
         {{"}", "b"}, {"c"}, {}}},
        {"ab;cd after mapname gives ab", "deathmatch { mapname ab;cd mapname e\n mapname f }", {{"ab", "f"}, {}, {}}},
        {"the key takes the next token, even an equals sign", "deathmatch { mapname = testmap }", {{"="}, {}, {}}},
        {"other tokens inside a section are ignored; sections do not nest",
         "deathmatch { foo { teamdeathmatch mapname a }",
         {{"a"}, {}, {}}},
        {"the last token is read without a line feed", "deathmatch { mapname last", {{"last"}, {}, {}}},
        {"section without its brace ends the reading", "deathmatch mapname a", {}},
        {"a comment on the last line ends the reading", "deathmatch { mapname a ; }", {{"a"}, {}, {}}},
        {"comments between sections", "// list\ndeathmatch /* dm */ { # maps\n mapname a\n}", {{"a"}, {}, {}}},
        {"duplicates are kept", "deathmatch { mapname a mapname a }", {{"a", "a"}, {}, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListsOf(*Parse(c.file)), c.expected) << c.what;
}

TEST(MapList, TheTextEndsAtTheFirstZeroByte)
{
    // The length is given because the constructor would otherwise stop at the embedded zero and
    // the second section would never reach the parser. It is 24 bytes for the first section, 1 for
    // the zero and 28 for the second, 53 together.
    const std::string file = std::string("deathmatch { mapname a }\0teamdeathmatch { mapname b }", 53);
    EXPECT_EQ(ListsOf(*Parse(file)), (Lists{{"a"}, {}, {}}));
}

TEST(MapList, NamesBeyondTwentyForOneGameTypeAreDropped)
{
    std::string file = "deathmatch {";
    Names first20;
    // Writes m0 to m24 and expects m0 to m19, in file order.
    for (int i = 0; i < 25; ++i) {
        std::string name = "m";
        name += std::to_string(i);
        file += " mapname " + name;
        if (i < 20)
            first20.push_back(name);
    }
    file += " } teamdeathmatch { mapname t }";
    const auto maps = Parse(file);
    EXPECT_EQ(NamesOf(*maps, 1), first20);
    EXPECT_EQ(NamesOf(*maps, 2), Names{"t"}) << "reading goes on after the dropped names";
}

TEST(MapList, AFileOf1024BytesOrMoreIsCutAt1023)
{
    // "deathmatch { mapname " and a name that fills the text up to byte 1023 exactly.
    const std::string head = "deathmatch { mapname ";
    // The head is 21 bytes long, so the name has 1002 and the whole text exactly 1023.
    const std::string name(1023 - head.size(), 'n');
    EXPECT_EQ(NamesOf(*Parse(head + name), 1), Names{name}) << "1023 bytes are read whole";
    // One byte more: the name loses the byte that no longer fits, and whatever follows is gone.
    EXPECT_EQ(NamesOf(*Parse(head + name + "X"), 1), Names{name});
    // The name already uses up the 1023 bytes, so the second section lies wholly behind the cut
    // and its list stays empty.
    EXPECT_EQ(NamesOf(*Parse(head + name + " } teamdeathmatch { mapname t }"), 2), Names{});
    EXPECT_EQ(NamesOf(*Parse(head + std::string(5000, 'n')), 1), Names{name});
}

TEST(MapList, AccessorsRejectOutOfRangeQuestions)
{
    // Game types run from 1 to 3, so 0 and 4 lie just outside. With a single name stored, index 1
    // is the first one past the end.
    const auto maps = Parse("deathmatch { mapname a }");
    EXPECT_EQ(maps->Count(0), 0);
    EXPECT_EQ(maps->Count(4), 0);
    EXPECT_EQ(maps->Name(1, 1), nullptr);
    EXPECT_EQ(maps->Name(1, -1), nullptr);
    EXPECT_EQ(maps->Name(0, 0), nullptr);
    EXPECT_STREQ(maps->Name(1, 0), "a");
}

class MapListFile : public ::testing::Test {
protected:
    void Write(const std::string& content) { m_folder.Write("map_list.ltx", content); }

private:
    // GoogleTest builds a new fixture object for each test, so each test gets its own
    // ScratchFolder.
    ScratchFolder m_folder;  // the working directory, where the file is read from
};

TEST_F(MapListFile, NoFileGivesNoMaps)
{
    // The stale name proves that ReadMapList empties the list when there is no file; a list that
    // was empty from the start would pass even if nothing were done.
    auto maps = Parse("deathmatch { mapname stale }");
    ReadMapList(maps.get());
    EXPECT_EQ(ListsOf(*maps), Lists{});
}

TEST_F(MapListFile, EmptyFileGivesNoMaps)
{
    Write("");
    auto maps = Parse("deathmatch { mapname stale }");
    ReadMapList(maps.get());
    EXPECT_EQ(ListsOf(*maps), Lists{});
}

TEST_F(MapListFile, ReadsTheFileInTheWorkingDirectoryWithoutTextTranslation)
{
    // The carriage returns must act as separators like any blank, or the unquoted name would come
    // out as "ah_two\r".
    Write("artefacthunt {\r\n  mapname \"ah one\"\r\n  mapname ah_two\r\n}\r\n");
    auto maps = std::make_unique<MapList>();
    ReadMapList(maps.get());
    EXPECT_EQ(ListsOf(*maps), (Lists{{}, {}, {"ah one", "ah_two"}}));
}

// A folder, a FIFO or a device by the file's name counts as no file, and is not waited for: a
// FIFO opened for reading would hold the launcher before its window appears until a writer came.
TEST_F(MapListFile, AnythingButARegularFileCountsAsNoFile)
{
    struct Case {
        const char* what;
        bool (*make)(const char* path);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // Each returns whether it managed to create its object.
    const Case cases[] = {
        {"a folder", [](const char* path) { return std::filesystem::create_directory(path); }},
#ifndef _WIN32
        {"a FIFO", [](const char* path) { return mkfifo(path, 0600) == 0; }},
        {"a device", [](const char* path) { return symlink("/dev/zero", path) == 0; }},
#endif
    };
    for (const Case& c : cases) {
        // Stops the whole test on failure: without the object the row would only repeat the case
        // of a missing file and pass for the wrong reason.
        ASSERT_TRUE(c.make("map_list.ltx")) << c.what;
        auto maps = Parse("deathmatch { mapname stale }");
        // The launch policy forces a separate thread. A deferred task would not start until waited
        // for, and wait_for would report it as deferred, not ready.
        auto reading = std::async(std::launch::async, [&] { ReadMapList(maps.get()); });
        if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
#ifndef _WIN32
            // O_NONBLOCK keeps this open from waiting in its turn when no reader has the FIFO
            // open.
            close(open("map_list.ltx", O_WRONLY | O_NONBLOCK));  // lets a reader waiting on a FIFO go
#endif
            // The task holds a reference to maps, so it must have ended before the list is read
            // below and before maps is destroyed.
            reading.wait();
            ADD_FAILURE() << c.what << ": the reading waited";
        }
        EXPECT_EQ(ListsOf(*maps), Lists{}) << c.what;
        // Frees the name for the next row. For the device this removes the symbolic link, not its
        // target.
        std::filesystem::remove("map_list.ltx");
    }
}
