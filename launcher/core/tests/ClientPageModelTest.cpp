/*
 * Drives the client page through searches, selections, sorting and joins without a network or an
 * engine. A Script stands in for the DirectPlay layer: the page calls its init, enumerate and
 * shutdown steps, and enumerate feeds the scripted answers into the process-wide host list, from
 * which the page builds its rows. Lines handed to StartEngine land in EngineCapture, where the
 * tests compare them byte for byte. The fixture empties the host list before and after each test,
 * since it outlives the page.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClientPageModel.h"
#include "EngineCapture.h"
#include "FakeAddress.h"
#include "HostList.h"
#include "LocalDomainSuffix.h"

namespace {

bool Lookup(const uint8_t a[4], char* name, size_t size)
{
    if (a[0] != 10)
        return false;
    std::snprintf(name, size, "host%d", a[3]);
    return true;
}

// One server's answer, as the discovery layer would hand it over during a search.
struct Server {
    uint32_t instance;
    const char* reserved;  // game type text, null for none
    std::u16string level;
    int lastAddressByte;  // 10.0.0.N, or -1 for an address without reverse entry
    uint32_t players;
};

// Builds one response and passes it to AddHostResponse. The level text and the response live only
// until this function returns, and the sender reference made here is released at the end, so the
// host list has to keep what it needs for itself.
void Answer(const Server& s)
{
    std::string url = s.lastAddressByte >= 0 ? std::string("hostname=10.0.0.") + std::to_string(s.lastAddressByte)
                                             : "hostname=192.168.0.1";
    FakeAddress* sender = new FakeAddress(url);
    // Copied unit by unit, because DPWCHAR need not be the same type as char16_t.
    std::basic_string<DPWCHAR> level(s.level.begin(), s.level.end());
    HostResponse r{};
    r.appDesc.guidInstance = GUID{s.instance, 0, 0, {0}};
    r.appDesc.dwCurrentPlayers = s.players;
    r.pwszSessionName = level.c_str();
    r.pvApplicationReservedData = s.reserved;
    // The size counts the terminating zero, so "Deathmatch" is sent as 11 bytes; no game type is a
    // null pointer with size 0.
    r.dwApplicationReservedDataSize = s.reserved ? static_cast<uint32_t>(std::strlen(s.reserved) + 1) : 0;
    r.pAddressSender = sender;
    AddHostResponse(r, Lookup);
    sender->Release();
}

// A scripted search: what the DirectPlay layer does, and what the page looked like meanwhile.
struct Script {
    bool initSucceeds = true;
    bool enumerateSucceeds = true;
    std::vector<Server> answers;
    std::vector<std::string> calls;
    // These three start with values the tests do not expect, so a check passes only if the
    // enumerate step really ran and recorded the page.
    bool findDuringSearch = true, joinDuringSearch = true;
    size_t rowsDuringSearch = 99;
    ClientPageModel* page = nullptr;

    // The steps hold a pointer to this Script, so it must stay in place for as long as the page
    // may search.
    HostSearch Search()
    {
        return HostSearch{[this] {
                              calls.push_back("init");
                              return initSucceeds;
                          },
                          [this] {
                              calls.push_back("enumerate");
                              findDuringSearch = page->findEnabled;
                              joinDuringSearch = page->joinEnabled;
                              rowsDuringSearch = page->rows.size();
                              for (const Server& s : answers)
                                  Answer(s);
                              AwaitHostNames(10000);  // as EnumerateHosts does before it returns
                              return enumerateSucceeds;
                          },
                          [this] { calls.push_back("shutdown"); }};
    }
};

class ClientPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearHosts();
        SetLocalDomainSuffix("");
        script.page = &page;
    }
    // The list is emptied before the count, so that addresses still held by its records are not
    // taken for leaks.
    void TearDown() override
    {
        ClearHosts();
        EXPECT_EQ(FakeAddress::live.load(), 0);
    }
    // Takes a pointer to a HostRow text member and returns that member of every row, top to
    // bottom, so one comparison checks both content and order.
    std::vector<std::string> Column(std::string HostRow::*field) const
    {
        std::vector<std::string> texts;
        for (const HostRow& row : page.rows)
            texts.push_back(row.*field);
        return texts;
    }
    LauncherOptions Player(const char* name, bool dontCatchInput = false)
    {
        LauncherOptions o;
        o.playerName = name;
        o.dontCatchInput = dontCatchInput;
        return o;
    }

    // Declared before page, whose initializer calls script.Search(); members are built in this
    // order and destroyed in reverse, so the script outlives the page that points into it. The way
    // back, script.page, is set in SetUp.
    Script script;
    ClientPageModel page{script.Search()};
    EngineCapture capture;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(ClientPage, StartsFreshWithFindEnabledAndJoinDisabled)
{
    EXPECT_TRUE(page.findEnabled);
    EXPECT_FALSE(page.joinEnabled);
    EXPECT_TRUE(page.rows.empty());
    EXPECT_EQ(page.selectedRow, -1);
}

TEST_F(ClientPage, ASearchListsPlayableServersInAnswerOrder)
{
    script.answers = {
        {1, "ArtefactHunt", u"arena2", 5, 3},
        {2, nullptr, u"mystery", 6, 2},  // no game type: in the host list, not listed
        {3, "deathmatch/x", u"castle", -1, 0},
        {1, "Deathmatch", u"repeat", 5, 9},  // the same server again
        {4, "TeamDeathmatch", u"dust", 7, 1},
    };
    page.OnFindLanServers();
    EXPECT_EQ(script.calls, (Texts{"init", "enumerate", "shutdown"}));
    EXPECT_FALSE(script.findDuringSearch);
    EXPECT_FALSE(script.joinDuringSearch);
    EXPECT_EQ(script.rowsDuringSearch, 0u);
    EXPECT_TRUE(page.findEnabled);
    EXPECT_FALSE(page.joinEnabled);

    // Five answers give four records, as instance 1 answered twice. The record without a game type
    // is counted here but has no row.
    EXPECT_EQ(GetHostCount(), 4u);
    EXPECT_EQ(Column(&HostRow::name), (Texts{"host5", "192.168.0.1", "host7"})) << "no reverse entry: the address";
    EXPECT_EQ(Column(&HostRow::level), (Texts{"arena2", "castle", "dust"}));
    // The third answer sent "deathmatch/x": the slash and what follows are dropped, and the name
    // is shown in its standard spelling.
    EXPECT_EQ(Column(&HostRow::gameType), (Texts{"ArtefactHunt", "Deathmatch", "TeamDeathmatch"}));
    // One less than each server reported: 3, 0 and 1 become 2, -1 and 0, with no stop at zero. The
    // repeated answer's 9 players do not replace the first answer's 3.
    EXPECT_EQ(Column(&HostRow::players), (Texts{"2", "-1", "0"}));
    // "dust" is row 2 but record 3, because the unlisted "mystery" holds record 1.
    EXPECT_EQ(page.rows[2].recordIndex, 3u) << "rows keep the index of their record";
}

TEST_F(ClientPage, EverySearchStartsFromAnEmptyList)
{
    script.answers = {{1, "Deathmatch", u"a", 5, 2}};
    page.OnFindLanServers();
    // Selects the row and enables Join, so the checks below show that the second search resets
    // both, even though the same server comes back in the same row.
    page.OnClickHostList(0);
    page.OnFindLanServers();
    EXPECT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(GetHostCount(), 1u);
    EXPECT_FALSE(page.joinEnabled);
    EXPECT_EQ(page.selectedRow, -1);
}

TEST_F(ClientPage, AFailedStartLeavesAnEmptyListAndFindUsable)
{
    script.answers = {{1, "Deathmatch", u"a", 5, 2}};
    // A successful search first, so that there is a row and a record for the failed one to clear.
    page.OnFindLanServers();
    script.initSucceeds = false;
    page.OnFindLanServers();
    // The second search ends at "init": a layer that did not start is neither enumerated nor shut
    // down.
    EXPECT_EQ(script.calls, (Texts{"init", "enumerate", "shutdown", "init"}));
    EXPECT_TRUE(page.rows.empty());
    EXPECT_EQ(GetHostCount(), 0u) << "cleared before the search";
    EXPECT_TRUE(page.findEnabled);
    EXPECT_FALSE(page.joinEnabled);
}

TEST_F(ClientPage, AFailedEnumerationShutsDownAndListsNothing)
{
    script.enumerateSucceeds = false;
    script.answers = {{1, "Deathmatch", u"a", 5, 2}};
    page.OnFindLanServers();
    // Here init succeeded, so shutdown must follow although enumerate failed. The answer did
    // arrive before the failure, yet it gets no row.
    EXPECT_EQ(script.calls, (Texts{"init", "enumerate", "shutdown"}));
    EXPECT_TRUE(page.rows.empty());
    EXPECT_TRUE(page.findEnabled);
}

TEST_F(ClientPage, JoinIsEnabledOnlyByAClickOnARecord)
{
    script.answers = {{1, "Deathmatch", u"a", 5, 2}, {2, nullptr, u"b", 6, 2}};
    page.OnFindLanServers();
    struct Step {
        const char* what;
        bool click;  // a click, or a keyboard selection
        int row;
        bool join;
    };
    // The steps run on one page and build on each other, so their order matters. After the third,
    // Join is enabled with no row selected, which is why OnJoin has to check the selection too.
    const Step steps[] = {
        {"keyboard selection leaves Join disabled", false, 0, false},
        {"click on a row", true, 0, true},
        {"keyboard selection leaves Join enabled", false, -1, true},
        {"click below the last row", true, -1, false},
        {"click on a row again", true, 0, true},
        {"a row number beyond the records", true, 2, false},
    };
    for (const Step& s : steps) {
        if (s.click)
            page.OnClickHostList(s.row);
        else
            page.SelectRow(s.row);
        EXPECT_EQ(page.joinEnabled, s.join) << s.what;
    }
}

TEST_F(ClientPage, JoinComposesTheClientLineWithTheOptionsOfTheMoment)
{
    script.answers = {{1, nullptr, u"hidden", 4, 2}, {2, "ArtefactHunt", u"arena2", 5, 2}};
    page.OnFindLanServers();
    // The hidden server is record 0, so row 0 stands for record 1. A join that used the row number
    // as a record index would name "hidden" and host4 in the line.
    page.OnClickHostList(0);
    EXPECT_EQ(page.OnJoin(Player("Player1", true)), LaunchOutcome::Started);
    EXPECT_FALSE(page.joinEnabled) << "until the next click";
    page.OnClickHostList(0);
    EXPECT_EQ(page.OnJoin(Player("", false)), LaunchOutcome::Started);
    ASSERT_EQ(EngineCapture::Lines().size(), 2u);
    // The blanks count: "-i" adds to the line without removing the double blank before "-ltx". The
    // line says deathmatch for this ArtefactHunt server too.
    EXPECT_EQ(EngineCapture::Lines()[0],
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
              "client(host5/name=Player1)");
    // An empty player name drops the whole "/name=" part rather than leaving it without a value.
    EXPECT_EQ(EngineCapture::Lines()[1],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(arena2/deathmatch) "
              "client(host5)");
    EXPECT_EQ(page.rows.size(), 1u) << "the page keeps its list";
}

TEST_F(ClientPage, JoinWithoutASelectionStartsNothing)
{
    // Nothing has been searched yet, so row 0 does not exist and the click selects nothing.
    page.OnClickHostList(0);
    EXPECT_EQ(page.OnJoin(Player("P")), LaunchOutcome::NothingToStart);
    script.answers = {{1, "Deathmatch", u"a", 5, 2}};
    page.OnFindLanServers();
    page.SelectRow(-1);
    EXPECT_EQ(page.OnJoin(Player("P")), LaunchOutcome::NothingToStart);
    EXPECT_FALSE(page.joinEnabled);
    EXPECT_TRUE(EngineCapture::Lines().empty());
}

TEST_F(ClientPage, APlayerNameThatCouldReshapeTheLineJoinsNothing)
{
    script.answers = {{1, "Deathmatch", u"arena2", 5, 2}};
    page.OnFindLanServers();
    page.OnClickHostList(0);
    // The blank would end the client(...) word early, since the line is split at blanks into
    // arguments. The refusal uses up the click as a successful join does: Join is disabled again.
    EXPECT_EQ(page.OnJoin(Player("Bob Smith")), LaunchOutcome::UnsafePlayerName);
    EXPECT_FALSE(page.joinEnabled);
    EXPECT_TRUE(EngineCapture::Lines().empty());
}

TEST_F(ClientPage, AServerWhoseNameCouldReshapeTheLineIsListedButNotJoined)
{
    // A slash would add an option of the server's choosing, a closing parenthesis would end
    // Server(...) and let a second client(...) follow, and a blank would split the argument. The
    // last name shows that underscore, hyphen, dot and digits still pass.
    script.answers = {
        {1, "Deathmatch", u"arena2/fraglimit=1", 5, 2},
        {2, "Deathmatch", u"x) client(evil", 6, 2},
        {3, "Deathmatch", u"two words", 7, 2},
        {4, "Deathmatch", u"dm_castle-2.v1", 8, 2},
    };
    page.OnFindLanServers();
    ASSERT_EQ(page.rows.size(), 4u);
    for (int row = 0; row < 3; ++row) {
        page.OnClickHostList(row);
        EXPECT_EQ(page.OnJoin(Player("P")), LaunchOutcome::UnsafeServerText)
            << page.rows[static_cast<size_t>(row)].level;
    }
    page.OnClickHostList(3);
    EXPECT_EQ(page.OnJoin(Player("P")), LaunchOutcome::Started);
    // One line in all, so the three refused joins handed nothing to the engine.
    ASSERT_EQ(EngineCapture::Lines().size(), 1u);
    EXPECT_EQ(EngineCapture::Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(dm_castle-2.v1/deathmatch) "
              "client(host8/name=P)");
}

// A click on a header sorts the rows, a second one on the same header reverses them, and the
// selected row follows its record; Join then joins the server the player chose. A new search
// lists in answer order again.
TEST_F(ClientPage, AClickOnAHeaderSortsTheRowsAndTheSelectionFollowsItsRecord)
{
    script.answers = {
        {1, "Deathmatch", u"dust", 5, 10},
        {2, "ArtefactHunt", u"Arena2", 6, 9},
        {3, "TeamDeathmatch", u"castle", 7, 0},
    };
    page.OnFindLanServers();
    page.OnClickHostList(0);  // dust
    struct Step {
        int column;
        Texts levels;
        int selectedRow;  // dust's row
        bool descending;
    };
    // Each step starts from the order the one before left. A new column begins ascending even
    // after a descending sort, as the third step shows. By game type "dust" is the middle row, so
    // it stays at 1 when the order is reversed.
    const Step steps[] = {
        {HOST_COLUMN_LEVEL, {"Arena2", "castle", "dust"}, 2, false},
        {HOST_COLUMN_LEVEL, {"dust", "castle", "Arena2"}, 0, true},
        {HOST_COLUMN_PLAYERS, {"castle", "Arena2", "dust"}, 2, false},  // 0, 9, 10
        {HOST_COLUMN_GAME_TYPE, {"Arena2", "dust", "castle"}, 1, false},
        {HOST_COLUMN_GAME_TYPE, {"castle", "dust", "Arena2"}, 1, true},
        {HOST_COLUMN_GAME_TYPE, {"Arena2", "dust", "castle"}, 1, false},  // a third click: ascending again
    };
    for (const Step& s : steps) {
        page.OnClickColumn(s.column);
        EXPECT_EQ(Column(&HostRow::level), s.levels) << "column " << s.column;
        EXPECT_EQ(page.selectedRow, s.selectedRow) << "column " << s.column;
        EXPECT_EQ(page.sortDescending, s.descending) << "column " << s.column;
        EXPECT_TRUE(page.joinEnabled);
    }

    // The last sort left "dust" in row 1 while its record is still 0; record 1 is "Arena2". The
    // line below therefore shows that Join goes through the row's record index.
    EXPECT_EQ(page.OnJoin(Player("P")), LaunchOutcome::Started);
    ASSERT_EQ(EngineCapture::Lines().size(), 1u);
    EXPECT_EQ(EngineCapture::Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(dust/deathmatch) client(host5/name=P)");

    page.SelectRow(-1);
    page.OnClickColumn(HOST_COLUMN_LEVEL);
    EXPECT_EQ(page.selectedRow, -1) << "no selection: none after the sort";

    page.OnFindLanServers();
    EXPECT_EQ(Column(&HostRow::level), (Texts{"dust", "Arena2", "castle"})) << "a new search: answer order";
    EXPECT_EQ(page.sortColumn, -1);
    // The level column was also the last one clicked before the search. Had the search kept that
    // sort, this click would count as the second and reverse the rows.
    page.OnClickColumn(HOST_COLUMN_LEVEL);
    EXPECT_EQ(Column(&HostRow::level), (Texts{"Arena2", "castle", "dust"})) << "ascending first, as a new sort";
}
