// The main window under Wine: switching pages by clicks on the tabs, the pages inside the
// tab control, and the two player settings as the next command line sees them.
#include "LauncherTestSupport.h"

using namespace wintest;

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

TEST(MainWindow, EveryClickOnATabLeavesExactlyTheMatchingPageShown)
{
    LauncherWindow window(kMaps);
    CTabCtrl& tabs = window.Main().m_tabPages;
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(TabText(tabs, 0), "Server");
    EXPECT_EQ(TabText(tabs, 1), "Client");
    EXPECT_TRUE(GetWindowLongA(tabs.m_hWnd, GWL_STYLE) & TCS_FIXEDWIDTH);
    for (int tab : {1, 0, 1, 1, 0, 0, 1, 0}) {
        SelectTab(tabs, tab);
        EXPECT_EQ(tabs.GetCurSel(), tab);
        EXPECT_EQ(Shown(window.Server()), tab == 0);
        EXPECT_EQ(Shown(window.Client()), tab == 1);
    }
}

// Both pages are children of the tab control, below its tabs, at their templates' size,
// and owned by the main window, which they read the player settings from.
TEST(MainWindow, ThePagesLieInTheTabControlBelowTheTabs)
{
    LauncherWindow window(kMaps);
    CTabCtrl& tabs = window.Main().m_tabPages;
    RECT area;
    tabs.GetClientRect(&area);
    SendMessageA(tabs.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT strip = {};
    SendMessageA(tabs.m_hWnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&strip));
    for (CDialog* page : {static_cast<CDialog*>(&window.Server()), static_cast<CDialog*>(&window.Client())}) {
        EXPECT_EQ(page->GetParent(), &tabs);
        EXPECT_EQ(page->GetOwner(), &window.Main());
        RECT rect;
        page->GetWindowRect(&rect);
        MapWindowPoints(nullptr, tabs.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, area.left);
        EXPECT_EQ(rect.top, area.top);
        EXPECT_GE(rect.top, strip.bottom);
        RECT size = {0, 0, 301, 143};
        MapDialogRect(page->m_hWnd, &size);
        EXPECT_EQ(rect.right - rect.left, size.right);
        EXPECT_EQ(rect.bottom - rect.top, size.bottom);
    }
}

// Whatever is in the two boxes when a page composes a line is what the line carries.
TEST(MainWindow, TheSettingsAreReadAtTheMomentOfTheStart)
{
    LauncherWindow window(kMaps);
    CapturedEngineStarts starts;
    SelectListEntry(window.Server().m_listMaps, 0);

    Click(window.Server().m_btnStartServer);
    TypeText(window.Main().m_editPlayerName.m_hWnd, "Player1");
    Click(window.Server().m_btnStartServer);
    Click(window.Main().m_chkNoInput);
    Click(window.Server().m_btnStartServer);
    TypeText(window.Main().m_editPlayerName.m_hWnd, "");
    Click(window.Server().m_btnStartServer);

    ASSERT_EQ(starts.Lines().size(), 4u);
    EXPECT_EQ(starts.Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost)");
    EXPECT_EQ(starts.Lines()[1],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost/name=Player1)");
    EXPECT_EQ(starts.Lines()[2],
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost/name=Player1)");
    EXPECT_EQ(starts.Lines()[3],
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost)");
}

TEST(MainWindow, ALongNameStaysWholeInTheBoxAndIsCutOnTheLine)
{
    LauncherWindow window(kMaps);
    CapturedEngineStarts starts;
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";  // 36 characters
    TypeText(window.Main().m_editPlayerName.m_hWnd, name);
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);
    EXPECT_EQ(Text(window.Main().m_editPlayerName), name);
    ASSERT_EQ(starts.Lines().size(), 1u);
    EXPECT_NE(starts.Lines()[0].find("client(localhost/name=" + name.substr(0, 32) + ")"), std::string::npos);
}

// The tests' main window is modeless: the default Cancel handling only hides it.
TEST(MainWindow, TheCloseBoxOfAModelessMainWindowOnlyHidesIt)
{
    LauncherWindow window(kMaps);
    SendMessageA(window.Main().m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_NE(window.Main().m_hWnd, nullptr);
    EXPECT_TRUE(IsWindow(window.Main().m_hWnd));
    EXPECT_FALSE(window.Main().IsWindowVisible());
}

}  // namespace
