#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineCommandLine.h"
#include "EnumPacket.h"
#include "GameSession.h"
#include "StandInResponder.h"

// The spelling of the game type, the options and the host tell the two forms apart. A server line
// has a capitalised type, options and localhost, as in Server(x/Deathmatch/ffire=100)
// client(localhost). A client line has a lower-case type, no options and a host that may be
// elsewhere or even empty.
TEST(EngineCommandLine, ReadsBothFormsAsTheLauncherComposesThem)
{
    struct Case {
        const char* args;  // the line without the program name
        EngineCommandLine::Form form;
        bool input, dedicated;
        // May hold slashes and parentheses itself, so neither the first slash nor the first
        // closing parenthesis ends it: "my maps/big (v2)/TeamDeathmatch/ffire=0" splits before
        // TeamDeathmatch.
        const char* map;
        const char* gameType;
        // The text behind the map and its slash. It starts with the game type, so gameType repeats
        // its first piece: "Deathmatch" out of "Deathmatch/ffire=100".
        const char* description;
        const char* host;
        // Empty when the client part has no name, as in client(localhost).
        const char* player;
    } cases[] = {
        {" -ltx user_net.ltx -external -start Server(testmap/Deathmatch/fraglimit=20/ffire=100) "
         "client(localhost/name=Player1)",
         EngineCommandLine::SERVER, false, false, "testmap", "Deathmatch", "Deathmatch/fraglimit=20/ffire=100",
         "localhost", "Player1"},
        {"-i -dedicated  -ltx user_net.ltx -external -start Server(arena2/ArtefactHunt/timelimit=30/"
         "ffire=150/anum=10/ardelta=0/astime=5) client(localhost/name=Bob)",
         EngineCommandLine::SERVER, true, true, "arena2", "ArtefactHunt",
         "ArtefactHunt/timelimit=30/ffire=150/anum=10/ardelta=0/astime=5", "localhost", "Bob"},
        {"-i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) client(HOSTPC/name=Player1)",
         EngineCommandLine::CLIENT, true, false, "arena2", "deathmatch", "deathmatch", "HOSTPC", "Player1"},
        // Pieces are not quoted: blanks, slashes and parentheses in names.
        {" -ltx user_net.ltx -external -start Server(my maps/big (v2)/TeamDeathmatch/ffire=0) "
         "client(localhost/name=A B)",
         EngineCommandLine::SERVER, false, false, "my maps/big (v2)", "TeamDeathmatch", "TeamDeathmatch/ffire=0",
         "localhost", "A B"},
        {" -ltx user_net.ltx -external -start Server(x/Deathmatch/ffire=100) client(localhost)",
         EngineCommandLine::SERVER, false, false, "x", "Deathmatch", "Deathmatch/ffire=100", "localhost", ""},
        {"  -ltx user_net.ltx -external -start Server(arena2/deathmatch) client(/name=P)", EngineCommandLine::CLIENT,
         false, false, "arena2", "deathmatch", "deathmatch", "", "P"},
    };
    for (const Case& c : cases) {
        EngineCommandLine line = ParseEngineCommandLine(c.args);
        SCOPED_TRACE(c.args);
        EXPECT_EQ(line.form, c.form);
        EXPECT_EQ(line.dontCatchInput, c.input);
        EXPECT_EQ(line.dedicated, c.dedicated);
        EXPECT_EQ(line.map, c.map);
        EXPECT_EQ(line.gameType, c.gameType);
        EXPECT_EQ(line.gameDescription, c.description);
        EXPECT_EQ(line.host, c.host);
        EXPECT_EQ(line.playerName, c.player);
    }
}

TEST(EngineCommandLine, AnythingElseIsUnrecognised)
{
    // Near misses: parts missing, unclosed, swapped or empty, and mixtures of the two forms.
    // Server(/) has its slash but no text on either side, so it names neither a map nor a game
    // type.
    const char* lines[] = {
        "",
        "-start",
        "-ltx user_net.ltx -external -start",
        "-start Server(testmap/Deathmatch",
        "-start Server(testmap/Deathmatch) client(localhost",
        "-start Server(Deathmatch/ffire=100) client(localhost)",        // no map
        "-start Server(testmap/Freeplay/ffire=100) client(localhost)",  // no such game type
        "-start Server(testmap/deathmatch/ffire=100) client(HOSTPC)",   // client form with options
        "-start Server(testmap/Deathmatch/ffire=100) client(HOSTPC)",   // a server for elsewhere
        "-start client(localhost) Server(testmap/Deathmatch)",
        "-start Server() client()",
        "-start Server(/) client()",
        "-start ))))) client(((((",
    };
    for (const char* args : lines)
        EXPECT_EQ(ParseEngineCommandLine(args).form, EngineCommandLine::UNRECOGNISED) << args;
}

TEST(StandInGuid, GameGuidTextGivesItsWireBytes)
{
    uint8_t bytes[16];
    ASSERT_TRUE(ParseGuidText("{0218FA8B-515B-4BF2-9A5F-2F079D1759F3}", bytes));
    // The first three groups are stored with the low byte first, the last two in reading order:
    // 0218FA8B becomes 8B FA 18 02 and 515B becomes 5B 51, while 9A5F stays 9A 5F.
    const uint8_t expected[16] = {0x8B, 0xFA, 0x18, 0x02, 0x5B, 0x51, 0xF2, 0x4B,
                                  0x9A, 0x5F, 0x2F, 0x07, 0x9D, 0x17, 0x59, 0xF3};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    uint8_t named[16];
    GuidWireBytes(GAME_APP_GUID, named);
    EXPECT_EQ(std::memcmp(named, expected, 16), 0) << "the named constant is the game's GUID";
    EXPECT_EQ(FormatGuidText(bytes), "{0218FA8B-515B-4BF2-9A5F-2F079D1759F3}");
    // Braces are optional and lower-case digits are accepted, although formatting gives upper case
    // in braces.
    EXPECT_TRUE(ParseGuidText("0218fa8b-515b-4bf2-9a5f-2f079d1759f3", bytes));
    // The three refusals are a last group of 11 digits instead of 12, an underscore where a hyphen
    // belongs, and the letter G as a digit.
    EXPECT_FALSE(ParseGuidText("{0218FA8B-515B-4BF2-9A5F-2F079D1759F}", bytes));
    EXPECT_FALSE(ParseGuidText("{0218FA8B-515B-4BF2-9A5F_2F079D1759F3}", bytes));
    EXPECT_FALSE(ParseGuidText("{0218FA8B-515B-4BF2-9A5F-2F079D1759G3}", bytes));
}

namespace {

// GoogleTest makes a new fixture object for each test, so the switches one test sets on the
// session do not reach the next.
struct ResponderTest : ::testing::Test {
    StandInSession session;
    // The 13 bytes not listed are zero. The first byte already differs from the game's GUID, which
    // starts with 8B on the wire.
    uint8_t other[16] = {1, 2, 3};
    void SetUp() override
    {
        GuidWireBytes(GAME_APP_GUID, session.applicationGuid);
        // A0 to AF: sixteen different values, so a swapped or shifted byte in the answer would
        // fail the comparison.
        for (int i = 0; i < 16; ++i)
            session.instanceGuid[i] = uint8_t(0xA0 + i);
        session.sessionName = Utf16LeWithTerminator(u"testmap");
        session.gameDescription = "Deathmatch/ffire=100";
        session.flags = GAME_SESSION_FLAGS;
        session.maxPlayers = 32;
        session.currentPlayers = 2;
    }
    // A null guid makes a query for any game. The payload comes back in the answer, which ties an
    // answer to its query.
    std::vector<uint8_t> query(const uint8_t* guid, uint16_t payload = 0x1234)
    {
        EnumQueryPacket q;
        q.payload = payload;
        q.hasApplicationGuid = guid != nullptr;
        if (guid != nullptr)
            std::memcpy(q.applicationGuid, guid, 16);
        return BuildEnumQuery(q);
    }
};

}  // namespace

TEST_F(ResponderTest, AnswersQueriesForItsGameAndQueriesForAnyGame)
{
    // The casts give both elements the same type, which the braced list needs for its element type
    // to be deduced.
    for (const uint8_t* guid :
         {static_cast<const uint8_t*>(session.applicationGuid), static_cast<const uint8_t*>(nullptr)}) {
        std::vector<uint8_t> q = query(guid);
        auto answers = AnswerQuery(session, q.data(), q.size());
        // Asserted rather than expected, because answers[0] below must exist.
        ASSERT_EQ(answers.size(), 1u);
        EnumResponsePacket r;
        ASSERT_TRUE(ParseEnumResponse(answers[0].data(), answers[0].size(), r));
        EXPECT_EQ(r.payload, 0x1234);
        EXPECT_EQ(r.currentPlayers, 2u);
        EXPECT_EQ(r.maxPlayers, 32u);
        EXPECT_EQ(std::memcmp(r.instanceGuid, session.instanceGuid, 16), 0);
        EXPECT_EQ(std::memcmp(r.applicationGuid, session.applicationGuid, 16), 0);
        // The parsed size leaves the terminator out, hence the 2 more bytes: "testmap" is 14 bytes
        // of UTF-16, and 16 are compared.
        EXPECT_EQ(std::vector<uint8_t>(r.sessionName.data, r.sessionName.data + r.sessionName.size + 2),
                  session.sessionName);  // the name, and its NUL right behind it
        // Here the terminator is counted: 20 characters and a NUL make 21 bytes. The string
        // comparison below relies on that NUL.
        ASSERT_EQ(r.applicationReservedData.size, session.gameDescription.size() + 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(r.applicationReservedData.data), "Deathmatch/ffire=100");
    }
}

TEST_F(ResponderTest, IgnoresOtherGamesAndOtherDatagrams)
{
    std::vector<uint8_t> q = query(other);
    EXPECT_TRUE(AnswerQuery(session, q.data(), q.size()).empty());
    const uint8_t notQuery[] = {0x00, 0x03, 0x00, 0x00, 0x01};
    EXPECT_TRUE(AnswerQuery(session, notQuery, sizeof notQuery).empty());
    // The query refused above is sent again unchanged, so only this switch can account for the
    // answer. It has to be set after the refusals are checked.
    session.answerAnyApplication = true;
    EXPECT_EQ(AnswerQuery(session, q.data(), q.size()).size(), 1u);
}

TEST_F(ResponderTest, RepeatsAndBrokenAnswersOnRequest)
{
    session.answersPerQuery = 2;
    session.malformedFirst = true;
    std::vector<uint8_t> q = query(session.applicationGuid, 0x4242);
    auto answers = AnswerQuery(session, q.data(), q.size());
    // Made from the same session and payload as the query, so the test takes the number of broken
    // answers from here instead of fixing it.
    std::vector<std::vector<uint8_t>> broken = MalformedAnswers(session, 0x4242);
    ASSERT_EQ(answers.size(), broken.size() + 2);
    // Every broken answer either does not parse, or belongs to another query or another
    // game; only the last two are for this query and this game.
    for (size_t i = 0; i < answers.size(); ++i) {
        EnumResponsePacket r;
        // The fields are looked at only once the parse has succeeded; a failed parse
        // short-circuits to false.
        bool good = ParseEnumResponse(answers[i].data(), answers[i].size(), r) && r.payload == 0x4242 &&
            std::memcmp(r.applicationGuid, session.applicationGuid, 16) == 0;
        EXPECT_EQ(good, i >= broken.size()) << "answer " << i;
    }
}
