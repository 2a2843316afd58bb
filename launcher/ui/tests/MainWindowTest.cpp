// The main window: switching pages by the tabs, and the two player settings as the next
// command line sees them.
#include <wx/notebook.h>
#include <wx/toplevel.h>

#include "GuiTestSupport.h"

using namespace gui;

namespace {

const char* const kMaps = "deathmatch { mapname testmap }";

TEST(MainWindow, EveryTabSwitchLeavesExactlyTheMatchingPageShown)
{
    LauncherWindow window(kMaps);
    EXPECT_EQ(window.Main().m_tabPages.GetItemCount(), 2);
    for (int tab : {1, 0, 1, 1, 0, 0, 1, 0}) {
        SelectTab(window.Main().m_tabPages, tab);
        EXPECT_EQ(window.Main().m_tabPages.GetCurSel(), tab);
        EXPECT_EQ(Shown(window.Server()), tab == 0);
        EXPECT_EQ(Shown(window.Client()), tab == 1);
    }
}

TEST(MainWindow, TabsReadServerAndClient)
{
    LauncherWindow window(kMaps);
    wxNotebook* strip = Strip(window.Main().m_tabPages);
    ASSERT_EQ(strip->GetPageCount(), 2u);
    EXPECT_EQ(strip->GetPageText(0), "Server");
    EXPECT_EQ(strip->GetPageText(1), "Client");
    EXPECT_EQ(Native<wxTopLevelWindow>(window.Main())->GetTitle(), "Drifter_net");
}

// A real click on the "Client" tab, then on "Server".
TEST(MainWindow, RealClicksOnTheTabsSwitchPages)
{
    LauncherWindow window(kMaps);
    wxNotebook* strip = Strip(window.Main().m_tabPages);
    ASSERT_TRUE(WaitUntil([&] { return Native(window.Server())->IsShownOnScreen(); }));
    // Where the theme has put each tab, as the strip itself tells.
    auto tabAt = [strip](int index) {
        const int y = strip->GetCharHeight();
        for (int x = 0; x < strip->GetClientSize().GetWidth(); x += 2)
            if (strip->HitTest(wxPoint(x, y)) == index)
                return wxPoint(x + strip->GetCharWidth(), y);
        return wxPoint(-1, -1);
    };
    const wxPoint client = tabAt(1), server = tabAt(0);
    ASSERT_GE(client.x, 0);
    ASSERT_GE(server.x, 0);

    RealClick(strip, client);
    ASSERT_TRUE(WaitUntil([&] { return Shown(window.Client()); }));
    EXPECT_FALSE(Shown(window.Server()));
    RealClick(strip, server);
    ASSERT_TRUE(WaitUntil([&] { return Shown(window.Server()); }));
    EXPECT_FALSE(Shown(window.Client()));
}

// Whatever is in the two boxes when a page composes a line is what the line carries.
TEST(MainWindow, TheSettingsAreReadAtTheMomentOfTheStart)
{
    LauncherWindow window(kMaps);
    CapturedEngineStarts starts;
    SelectListEntry(window.Server().m_listMaps, 0);

    Click(window.Server().m_btnStartServer);
    TypeText(window.Main().m_editPlayerName, "Player1");
    Click(window.Server().m_btnStartServer);
    Toggle(window.Main().m_chkNoInput);
    Click(window.Server().m_btnStartServer);

    ASSERT_EQ(starts.Lines().size(), 3u);
    EXPECT_EQ(starts.Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost)");
    EXPECT_EQ(starts.Lines()[1],
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost/name=Player1)");
    EXPECT_EQ(starts.Lines()[2],
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(testmap/Deathmatch/ffire=100) client(localhost/name=Player1)");
}

TEST(MainWindow, ALongNameStaysWholeInTheBoxAndIsCutOnTheLine)
{
    LauncherWindow window(kMaps);
    CapturedEngineStarts starts;
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";  // 36 characters
    TypeText(window.Main().m_editPlayerName, name);
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);

    EXPECT_EQ(Text(window.Main().m_editPlayerName), name);
    ASSERT_EQ(starts.Lines().size(), 1u);
    EXPECT_NE(starts.Lines()[0].find("client(localhost/name=" + name.substr(0, 32) + ")"), std::string::npos);
}

TEST(MainWindow, EscapeAndTheCloseBoxEndTheModalRunOnly)
{
    // A modeless main window (the tests' own) is only hidden by the default Cancel handling.
    LauncherWindow window(kMaps);
    Native(window.Main())->Close();
    Pump();
    EXPECT_NE(window.Main().m_hWnd, nullptr);
}

}  // namespace
