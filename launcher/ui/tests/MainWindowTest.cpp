// The main window: switching pages by the tabs, and the two player settings as the next
// command line sees them.
#include <functional>

#include "GuiSuite.h"

using namespace gui;

namespace {

const char* const kMaps = "deathmatch { mapname testmap }";

std::string TabText(const CTabCtrl& tab, int index)
{
    char text[64] = "";
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tab.GetItem(index, &item);
    return text;
}

// The focus starts on the main window's first tab stop, and the Tab key walks the templates'
// tab stops in their order: the main window's own, then the shown page's and its shown
// sub-page's, past disabled controls, and around; a radio group's stop is its set button (a
// dialog's button control makes the set one a tab stop). Tabbing into the map list selects no
// map.
TEST(MainWindow, TheTabKeyWalksTheTemplatesTabStops)
{
    struct Row {
        const char* what;
        int page, subPage;
        std::function<std::vector<CWnd*>(LauncherWindow&)> stops;
    };
    const Row rows[] = {
        {"server page, game type", 0, 0,
         [](LauncherWindow& w) -> std::vector<CWnd*> {
             return {&w.Main().m_chkNoInput, &w.Main().m_editPlayerName, &w.Server().m_listMaps,
                     &w.GameType().m_radioDeathmatch, &w.GameType().m_chkDedicated};
         }},
        {"server page, game options", 0, 1,
         [](LauncherWindow& w) -> std::vector<CWnd*> {
             return {&w.Main().m_chkNoInput, &w.Main().m_editPlayerName, &w.Server().m_listMaps,
                     &w.GameOptions().m_editFragLimit, &w.GameOptions().m_editTimeLimit};
         }},
        {"client page", 1, 0,
         [](LauncherWindow& w) -> std::vector<CWnd*> {
             return {&w.Main().m_chkNoInput, &w.Main().m_editPlayerName, &w.Client().m_btnFind,
                     &w.Client().m_listHosts};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LauncherWindow window(kMaps);
        EXPECT_TRUE(WaitUntil([&] { return HasFocus(window.Main().m_chkNoInput); })) << FocusedControlId();
        if (row.page != 0)
            SelectTab(window.Main().m_tabPages, row.page);
        if (row.subPage != 0)
            SelectTab(window.Server().m_tabSettings, row.subPage);
        // A click on a tab may take the focus to the strip (Win32's does): Tab walks on to the
        // first stop, and then once round.
        const std::vector<CWnd*> stops = row.stops(window);
        for (std::size_t i = 0; i < stops.size() && !HasFocus(*stops[0]); ++i)
            PressTab();
        for (std::size_t i = 0; i <= stops.size(); ++i) {
            EXPECT_TRUE(WaitUntil([&] { return HasFocus(*stops[i % stops.size()]); }, 2000))
                << "stop " << i << ": the focus is on control " << FocusedControlId();
            PressTab();
        }
        EXPECT_EQ(window.Server().m_listMaps.GetCurSel(), LB_ERR);
        EXPECT_FALSE(Enabled(window.Server().m_btnStartServer));
    }
}

// The page keys turn the pages of the tab control whose page holds the focus, round the end,
// the main window's own when the focus is on its own controls; the focus goes to the new
// page's first tab stop.
TEST(MainWindow, CtrlTabAndCtrlPageKeysTurnThePagesWhereTheFocusIs)
{
    LauncherWindow window(kMaps);
    CTabCtrl& pages = window.Main().m_tabPages;
    CTabCtrl& subPages = window.Server().m_tabSettings;
    ASSERT_TRUE(WaitUntil([&] { return HasFocus(window.Main().m_chkNoInput); }));
    struct Step {
        KeyChord keys;
        int page, subPage;
        CWnd* focus;
    };
    const Step steps[] = {
        {KeyChord::CtrlTab, 1, 0, &window.Client().m_btnFind},
        {KeyChord::CtrlTab, 0, 0, &window.Server().m_listMaps},
        {KeyChord::CtrlShiftTab, 1, 0, &window.Client().m_btnFind},
        {KeyChord::CtrlPageUp, 0, 0, &window.Server().m_listMaps},
        {KeyChord::CtrlPageDown, 1, 0, &window.Client().m_btnFind},
        {KeyChord::CtrlPageDown, 0, 0, &window.Server().m_listMaps},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++);
        RealKeys(step.keys);
        EXPECT_TRUE(WaitUntil([&] { return pages.GetCurSel() == step.page && HasFocus(*step.focus); }, 3000))
            << "page " << pages.GetCurSel() << ", focus on " << FocusedControlId();
        EXPECT_EQ(Shown(window.Server()), step.page == 0);
        EXPECT_EQ(Shown(window.Client()), step.page == 1);
    }

    // Inside a sub-page the sub-pages turn, and the main page stays.
    PressTab();
    ASSERT_TRUE(WaitUntil([&] { return HasFocus(window.GameType().m_radioDeathmatch); })) << FocusedControlId();
    const Step inside[] = {
        {KeyChord::CtrlTab, 0, 1, &window.GameOptions().m_editFragLimit},
        {KeyChord::CtrlTab, 0, 0, &window.GameType().m_radioDeathmatch},
        {KeyChord::CtrlPageUp, 0, 1, &window.GameOptions().m_editFragLimit},
        {KeyChord::CtrlShiftTab, 0, 0, &window.GameType().m_radioDeathmatch},
    };
    for (const Step& step : inside) {
        SCOPED_TRACE(testing::Message() << "inside, step " << n++);
        RealKeys(step.keys);
        EXPECT_TRUE(WaitUntil([&] { return subPages.GetCurSel() == step.subPage && HasFocus(*step.focus); }, 3000))
            << "sub-page " << subPages.GetCurSel() << ", focus on " << FocusedControlId();
        EXPECT_EQ(pages.GetCurSel(), 0);
        EXPECT_EQ(Shown(window.GameType()), step.subPage == 0);
        EXPECT_EQ(Shown(window.GameOptions()), step.subPage == 1);
    }
    EXPECT_EQ(window.Server().m_listMaps.GetCurSel(), LB_ERR);  // no key reached the list
}

TEST(MainWindow, EveryClickOnATabLeavesExactlyTheMatchingPageShown)
{
    LauncherWindow window(kMaps);
    CTabCtrl& tabs = window.Main().m_tabPages;
    EXPECT_EQ(Text(window.Main()), "Drifter_net");
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(TabText(tabs, 0), "Server");
    EXPECT_EQ(TabText(tabs, 1), "Client");
    for (int tab : {1, 0, 1, 1, 0, 0, 1, 0}) {
        SelectTab(tabs, tab);
        EXPECT_EQ(tabs.GetCurSel(), tab);
        EXPECT_EQ(Shown(window.Server()), tab == 0);
        EXPECT_EQ(Shown(window.Client()), tab == 1);
    }
}

// Real clicks on the "Client" tab, then on "Server".
TEST(MainWindow, RealClicksOnTheTabsSwitchPages)
{
    LauncherWindow window(kMaps);
    RealClickTab(window.Main().m_tabPages, 1);
    ASSERT_TRUE(WaitUntil([&] { return Shown(window.Client()); }));
    EXPECT_FALSE(Shown(window.Server()));
    RealClickTab(window.Main().m_tabPages, 0);
    ASSERT_TRUE(WaitUntil([&] { return Shown(window.Server()); }));
    EXPECT_FALSE(Shown(window.Client()));
}

// Whatever is in the two boxes when a page composes a line is what the line carries.
TEST(MainWindow, TheSettingsAreReadAtTheMomentOfTheStart)
{
    LauncherWindow window(kMaps);
    EngineCapture starts;
    SelectListEntry(window.Server().m_listMaps, 0);

    Click(window.Server().m_btnStartServer);
    TypeText(window.Main().m_editPlayerName, "Player1");
    Click(window.Server().m_btnStartServer);
    Click(window.Main().m_chkNoInput);
    Click(window.Server().m_btnStartServer);
    TypeText(window.Main().m_editPlayerName, "");
    Click(window.Server().m_btnStartServer);

    ASSERT_EQ(starts.Lines().size(), 4u);
    EXPECT_EQ(starts.Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost)");
    EXPECT_EQ(starts.Lines()[1],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) "
              "client(localhost/name=Player1)");
    EXPECT_EQ(starts.Lines()[2],
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) "
              "client(localhost/name=Player1)");
    EXPECT_EQ(
        starts.Lines()[3],
        "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost)");
}

TEST(MainWindow, ALongNameStaysWholeInTheBoxAndIsCutOnTheLine)
{
    LauncherWindow window(kMaps);
    EngineCapture starts;
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";  // 36 characters
    TypeText(window.Main().m_editPlayerName, name);
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);
    EXPECT_EQ(Text(window.Main().m_editPlayerName), name);
    ASSERT_EQ(starts.Lines().size(), 1u);
    EXPECT_NE(starts.Lines()[0].find("client(localhost/name=" + name.substr(0, 32) + ")"), std::string::npos);
}

// The tests' main window is modeless: the default Cancel handling does not destroy it.
TEST(MainWindow, TheCloseBoxOfAModelessMainWindowDoesNotDestroyIt)
{
    LauncherWindow window(kMaps);
    Leave(window.Main(), WayOut::CloseBox);
    Pump();
    EXPECT_NE(window.Main().m_hWnd, nullptr);
}

}  // namespace
