// The client page against stand-in servers inside this test's own network namespace: the
// search, the list, the row click and the Join rules.
#include <algorithm>
#include <chrono>
#include <thread>

#include "GuiSuite.h"
#include "HostEnumeration.h"
#include "HostList.h"
#include "UdpSocket.h"

using namespace gui;

namespace {

const char* const kMaps = "deathmatch { mapname testmap }";
const char* const kDeathmatchServer =
    " -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)";

class ClientPage : public testing::Test {
protected:
    ClientPage() : window(kMaps), standIns(window.Folder()) { SelectTab(window.Main().m_tabPages, 1); }
    ~ClientPage() override { ClearHosts(); }
    LauncherWindow window;
    StandIns standIns;
    CClientDlg& client() { return window.Client(); }
};

TEST_F(ClientPage, StartsWithFourEqualColumnsAndNothingToJoin)
{
    CListCtrl& list = client().m_listHosts;
    EXPECT_TRUE(Shown(client()));
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    EXPECT_TRUE(Enabled(client().m_btnFind));
    EXPECT_EQ(Text(client().m_btnFind), "Find LAN Servers");
    EXPECT_EQ(Text(client().m_btnJoin), "Join");
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    RECT rect;
    list.GetWindowRect(&rect);
    const int width = (rect.right - rect.left) / 4 - 1;
    const char* headings[] = {"Name", "Level", "Game Type", "Players"};
    for (int column = 0; column < 4; ++column) {
        char text[32] = "";
        LVCOLUMN info = {};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        info.pszText = text;
        info.cchTextMax = sizeof text;
        ASSERT_TRUE(list.GetColumn(column, &info));
        EXPECT_STREQ(text, headings[column]);
        EXPECT_EQ(info.cx, width);
        EXPECT_EQ(info.fmt & 3, LVCFMT_LEFT);  // the justification bits
    }
}

// Two servers and one of a game type the page does not list; Players is the record's -1.
TEST_F(ClientPage, FindListsTheServersThatAnswerWithAListedGameType)
{
    standIns.Host(" -ltx user_net.ltx -external -start "
                  "Server(arena2/ArtefactHunt/ffire=100/anum=10/ardelta=0/astime=5) client(localhost)",
                  {"DRIFTER_STANDIN_PLAYERS=3"});
    AnsweringServer unlisted("mystery", "CaptureTheFlag/ffire=100", 1);
    standIns.Host(
        "-dedicated  -ltx user_net.ltx -external -start Server(testmap/TeamDeathmatch/ffire=100) client(localhost)",
        {"DRIFTER_STANDIN_PLAYERS=0"});

    Click(client().m_btnFind);

    EXPECT_EQ(GetHostCount(), 3u);  // all three answered
    auto rows = Rows(client().m_listHosts);
    ASSERT_EQ(rows.size(), 2u);
    // Each row stores the index of its record, and rows keep the order the answers came in.
    int previous = -1;
    for (int row = 0; row < 2; ++row) {
        const int index = static_cast<int>(client().m_listHosts.GetItemData(row));
        const HostRecord* record = GetHostRecord(static_cast<std::size_t>(index));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(rows[static_cast<std::size_t>(row)][1], record->szLevel);
        EXPECT_GT(index, previous);
        previous = index;
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    EXPECT_EQ(rows[0], (std::vector<std::string>{"localhost", "arena2", "ArtefactHunt", "2"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"localhost", "testmap", "TeamDeathmatch", "-1"}));
    EXPECT_TRUE(Enabled(client().m_btnFind));
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

TEST_F(ClientPage, ASecondSearchStartsFromAnEmptyList)
{
    standIns.Host(kDeathmatchServer);
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    Click(client().m_btnFind);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 1);
    EXPECT_EQ(GetHostCount(), 1u);
}

int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// While the search blocks the thread, the screen shows the searching state: the list emptied
// and "Find LAN Servers" disabled, painted as they are when set outside a search. Read from
// another thread once the server has answered the second search's first query.
TEST_F(ClientPage, TheSearchingStateIsPaintedBeforeTheSearchBlocks)
{
    standIns.Host(kDeathmatchServer);
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    const ScreenArea list = AreaOf(client().m_listHosts);
    const ScreenArea find = AreaOf(client().m_btnFind);
    WaitUntil([] { return false; }, 300);  // painted
    const std::vector<std::uint32_t> listWithRow = ReadScreen(list), findEnabled = ReadScreen(find);

    const int answeredBefore = Count(window.Folder().Read("host0.out"), "answered");  // the queries of one search
    std::vector<std::uint32_t> listDuring, findDuring;
    std::thread reader([&] {
        for (int i = 0; i < 3000 && Count(window.Folder().Read("host0.out"), "answered") <= answeredBefore; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        listDuring = ReadScreen(list);
        findDuring = ReadScreen(find);
    });
    Click(client().m_btnFind);
    reader.join();
    ASSERT_GT(Count(window.Folder().Read("host0.out"), "answered"), answeredBefore);

    // The same two states set outside a search, as the page sets them, for comparison (the
    // focus leaves Find first, and with it the look of the default button).
    while (client().m_listHosts.GetItemCount() > 0)
        client().m_listHosts.DeleteItem(0);
    client().EnableDlgControl(client().m_btnFind, FALSE);
    WaitUntil([] { return false; }, 300);
    const std::vector<std::uint32_t> listEmpty = ReadScreen(list), findDisabled = ReadScreen(find);
    client().m_btnFind.EnableWindow(TRUE);
    ASSERT_FALSE(listEmpty.empty());
    EXPECT_NE(listWithRow, listEmpty);
    EXPECT_NE(findEnabled, findDisabled);
    EXPECT_TRUE(listDuring == listEmpty) << "the old row is still drawn";
    EXPECT_TRUE(findDuring == findDisabled)
        << (findDuring == findEnabled ? "Find is drawn enabled" : "Find is drawn otherwise");
}

// A close given while the search holds the window (Escape, pressed once the server has
// answered) is not dropped with the other input: the window closes once the search is over,
// with its list filled.
TEST_F(ClientPage, ACloseGivenDuringTheSearchClosesTheWindowAfterIt)
{
    standIns.Host(kDeathmatchServer);
    std::thread closer([&] {
        for (int i = 0; i < 3000 && Count(window.Folder().Read("host0.out"), "answered") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RealKeys(KeyChord::Escape);
    });
    RealClickCentre(client().m_btnFind);
    EXPECT_TRUE(WaitUntil([&] { return client().m_listHosts.GetItemCount() == 1; }));
    closer.join();
    EXPECT_TRUE(WaitUntil([&] { return !Shown(window.Main()); }));
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 1);
}

TEST_F(ClientPage, NoServerLeavesTheListEmptyAndJoinDisabled)
{
    Click(client().m_btnFind);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 0);
    EXPECT_EQ(GetHostCount(), 0u);
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    EXPECT_TRUE(Enabled(client().m_btnFind));
}

// The search cannot start while another program holds the launcher's own port.
TEST_F(ClientPage, ASearchThatCannotStartLeavesFindUsable)
{
    ASSERT_TRUE(StartSocketLayer());
    UdpSocket blocker;
    ASSERT_TRUE(blocker.Open(static_cast<uint16_t>(CLIENT_PORT), false, false));
    standIns.Host(kDeathmatchServer);

    Click(client().m_btnFind);
    blocker.Close();
    StopSocketLayer();

    EXPECT_EQ(client().m_listHosts.GetItemCount(), 0);
    EXPECT_TRUE(Enabled(client().m_btnFind));
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

TEST_F(ClientPage, OnlyAClickOnARowEnablesJoin)
{
    standIns.Host(kDeathmatchServer);
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);

    ClickListRow(client().m_listHosts, 0);
    EXPECT_TRUE(Enabled(client().m_btnJoin));
    ClickListRow(client().m_listHosts, -1);  // below the last row
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    ClickListRow(client().m_listHosts, 0);
    EXPECT_TRUE(Enabled(client().m_btnJoin));

    EngineCapture starts;
    Click(client().m_btnJoin);
    EXPECT_FALSE(Enabled(client().m_btnJoin));  // until the next click on a row
    EXPECT_EQ(starts.Lines().size(), 1u);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 1);  // the list stays
}

// Selecting with the keyboard after a search leaves Join as it is.
TEST_F(ClientPage, KeyboardSelectionLeavesJoinDisabled)
{
    standIns.Host(kDeathmatchServer);
    standIns.Host(" -ltx user_net.ltx -external -start Server(dm2/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 2);

    PressKey(client().m_listHosts, Key::Down);
    PressKey(client().m_listHosts, Key::Down);
    EXPECT_TRUE(WaitUntil([&] { return client().m_listHosts.GetNextItem(-1, LVNI_SELECTED) >= 0; }));
    Pump();
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

// Join with the real mouse: a click on the row, then on Join; the stand-in records the client
// line with the name and the input flag as they are at the moment of the click.
TEST_F(ClientPage, JoinStartsTheEngineWithTheClientLine)
{
    standIns.Host(kDeathmatchServer);
    ASSERT_TRUE(standIns.WaitForLines(1));  // the hosting stand-in's own line
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    RealClickListRow(client().m_listHosts, 0);
    ASSERT_TRUE(WaitUntil([&] { return Enabled(client().m_btnJoin); }));

    TypeText(window.Main().m_editPlayerName, "Player1");
    Click(window.Main().m_chkNoInput);
    RealClickCentre(client().m_btnJoin);

    ASSERT_TRUE(standIns.WaitForLines(2));
    EXPECT_EQ(
        standIns.RecordedLines().back(),
        "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) client(localhost/name=Player1)");
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

// The buttons are disabled while they have the focus, and the focus never goes with them:
// after a search it is back on Find LAN Servers, after a join on the next control, Find
// LAN Servers again (Join stays disabled until the next click on a row); Tab goes on from
// there.
TEST_F(ClientPage, TheFocusStaysOnAWorkingControlAfterFindAndJoin)
{
    standIns.Host(kDeathmatchServer);
    RealClickCentre(client().m_btnFind);
    ASSERT_TRUE(WaitUntil([&] { return client().m_listHosts.GetItemCount() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return HasFocus(client().m_btnFind); })) << FocusedControlId();
    PressTab();
    EXPECT_TRUE(WaitUntil([&] { return HasFocus(client().m_listHosts); })) << FocusedControlId();

    EngineCapture starts;
    RealClickListRow(client().m_listHosts, 0);
    ASSERT_TRUE(WaitUntil([&] { return Enabled(client().m_btnJoin); }));
    RealClickCentre(client().m_btnJoin);
    ASSERT_TRUE(WaitUntil([&] { return starts.Lines().size() == 1; }));
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    EXPECT_TRUE(WaitUntil([&] { return HasFocus(client().m_btnFind); })) << FocusedControlId();
    PressTab();
    EXPECT_TRUE(WaitUntil([&] { return HasFocus(client().m_listHosts); })) << FocusedControlId();
}

TEST_F(ClientPage, JoinWithoutASelectedRowStartsNothing)
{
    standIns.Host(kDeathmatchServer);
    Click(client().m_btnFind);
    ClickListRow(client().m_listHosts, 0);
    client().m_listHosts.SetItemState(0, 0, LVIS_SELECTED);  // the program's change: no notification
    Pump();
    ASSERT_TRUE(Enabled(client().m_btnJoin));

    EngineCapture starts;
    CapturedMessageBoxes boxes;
    Click(client().m_btnJoin);
    EXPECT_TRUE(starts.Lines().empty());
    EXPECT_TRUE(boxes.Seen().empty());  // nothing to start is no refusal
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

// A server whose level could change the command line is listed; Join refuses it and says why.
TEST_F(ClientPage, JoinOnAServerWithAnUnsafeLevelStartsNothingAndSaysWhy)
{
    AnsweringServer server("dm(2)", "Deathmatch/ffire=100", 1);
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    EXPECT_EQ(client().m_listHosts.GetItemText(0, 1), "dm(2)");
    ClickListRow(client().m_listHosts, 0);

    EngineCapture starts;
    CapturedMessageBoxes boxes;
    Click(client().m_btnJoin);
    EXPECT_TRUE(starts.Lines().empty());
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text,
              "The server's level or host name contains characters that cannot be passed to the game safely. "
              "Nothing was started.");
    EXPECT_EQ(boxes.Seen()[0].caption, TEST_PROGRAM_NAME);
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

TEST_F(ClientPage, JoinWithAPlayerNameThatHasASlashStartsNothingAndSaysWhy)
{
    standIns.Host(kDeathmatchServer);
    Click(client().m_btnFind);
    ClickListRow(client().m_listHosts, 0);
    TypeText(window.Main().m_editPlayerName, "Bob/x");

    EngineCapture starts;
    CapturedMessageBoxes boxes;
    Click(client().m_btnJoin);
    EXPECT_TRUE(starts.Lines().empty());
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text,
              "The player name contains characters that cannot be passed to the game safely. Nothing was started.");
}

// A server whose map name goes beyond ASCII is listed and joined by that name, whatever locale
// the environment names: the launcher's narrow text is UTF-8 on Linux, and the ANSI code page
// on Windows (1252 under the tests' Wine, which holds these letters).
#ifdef _WIN32
const std::string kNonAsciiLevel = "Z\xFCrich-\xD8";  // Zürich-Ø in code page 1252
#else
const std::string kNonAsciiLevel = "Z\xC3\xBCrich-\xC3\x98_\xE6\x9D\xB1\xE4\xBA\xAC";  // Zürich-Ø_東京
#endif

TEST_F(ClientPage, AServerWithANameBeyondAsciiIsListedAndJoined)
{
    const std::string& level = kNonAsciiLevel;
    standIns.Host(" -ltx user_net.ltx -external -start Server(" + level + "/Deathmatch/ffire=100) client(localhost)");
    ASSERT_TRUE(standIns.WaitForLines(1));  // the hosting stand-in's own line
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    EXPECT_EQ(client().m_listHosts.GetItemText(0, 1), level);

    ClickListRow(client().m_listHosts, 0);
    ASSERT_TRUE(Enabled(client().m_btnJoin));
    Click(client().m_btnJoin);
    ASSERT_TRUE(standIns.WaitForLines(2));
    EXPECT_EQ(standIns.RecordedLines().back(),
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(" + level + "/deathmatch) client(localhost)");
}

}  // namespace

namespace {

std::vector<std::string> Levels(const CListCtrl& list)
{
    std::vector<std::string> levels;
    for (const std::vector<std::string>& row : Rows(list))
        levels.push_back(row[1]);
    return levels;
}

// Each row shows the record its item data names.
void ExpectRowsShowTheirRecords(const CListCtrl& list)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const HostRecord* record = GetHostRecord(static_cast<std::size_t>(list.GetItemData(row)));
        ASSERT_NE(record, nullptr) << "row " << row;
        EXPECT_EQ(list.GetItemText(row, 1), record->szLevel) << "row " << row;
    }
}

std::string SelectedLevel(const CListCtrl& list)
{
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? "(none)" : list.GetItemText(row, 1);
}

// With the real mouse: a click on a header sorts the rows by its column (Level as text
// without case, Players as numbers), a second click on it reverses them; the selected server
// stays selected, and Join joins it. A new search lists in answer order again.
TEST_F(ClientPage, AClickOnAHeaderSortsTheRowsAndJoinJoinsTheSelectedServer)
{
    struct Server {
        std::string level;
        const char* players;  // the stand-in's count; the row shows one less
    };
    const Server servers[] = {{"dust", "11"}, {"Arena2", "10"}, {kNonAsciiLevel, "3"}, {"castle", "1"}};
    for (const Server& s : servers)
        standIns.Host(" -ltx user_net.ltx -external -start Server(" + s.level +
                          "/Deathmatch/ffire=100) client(localhost)",
                      {std::string("DRIFTER_STANDIN_PLAYERS=") + s.players});
    ASSERT_TRUE(standIns.WaitForLines(4));  // the hosting stand-ins' own lines
    CListCtrl& list = client().m_listHosts;
    Click(client().m_btnFind);
    const std::vector<std::string> levels = Levels(list);
    ASSERT_EQ(levels.size(), 4u);
    const int dust = static_cast<int>(std::find(levels.begin(), levels.end(), "dust") - levels.begin());
    RealClickListRow(list, dust);
    ASSERT_TRUE(WaitUntil([&] { return Enabled(client().m_btnJoin); }));

    struct Step {
        int column;
        std::vector<std::string> levels;
    };
    const Step steps[] = {
        {1, {"Arena2", "castle", "dust", kNonAsciiLevel}},
        {1, {kNonAsciiLevel, "dust", "castle", "Arena2"}},  // the same header again: reversed
        {3, {"castle", kNonAsciiLevel, "Arena2", "dust"}},  // 0, 2, 9, 10
    };
    for (const Step& s : steps) {
        RealClickColumnHeader(list, s.column);
        EXPECT_TRUE(WaitUntil([&] { return Levels(list) == s.levels; }))
            << "column " << s.column << ": " << testing::PrintToString(Levels(list));
        ExpectRowsShowTheirRecords(list);
        EXPECT_EQ(SelectedLevel(list), "dust") << "column " << s.column;
        EXPECT_TRUE(Enabled(client().m_btnJoin));
    }

    RealClickCentre(client().m_btnJoin);
    ASSERT_TRUE(standIns.WaitForLines(5));
    EXPECT_EQ(standIns.RecordedLines().back(),
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(dust/deathmatch) client(localhost)");

    Click(client().m_btnFind);
    ASSERT_EQ(list.GetItemCount(), 4);
    for (int row = 1; row < 4; ++row)
        EXPECT_LT(list.GetItemData(row - 1), list.GetItemData(row)) << "answer order after a new search";
    RealClickColumnHeader(list, 1);
    EXPECT_TRUE(WaitUntil([&] { return Levels(list) == steps[0].levels; })) << "ascending first";
    EXPECT_EQ(SelectedLevel(list), "(none)");
}

}  // namespace
