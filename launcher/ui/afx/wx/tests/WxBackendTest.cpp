// What only the wxWidgets backend has to show, beside the shared suite: the GTK controls
// behind the layer's (the radio group's marks, the generic list's rules), and the busy state
// of a search dropping the input given meanwhile but a close.
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "GuiSuite.h"
#include "HostEnumeration.h"
#include "HostList.h"
#include "afx/wx/WxWindows.h"

using namespace gui;

namespace {

const char* const kAllTypes = "deathmatch { mapname testmap }\n"
                              "teamdeathmatch { mapname team1 }\n"
                              "artefacthunt { mapname arena2 }\n";

template <class T> T* Native(const CWnd& wnd)
{
    return dynamic_cast<T*>(AfxWx::Window(wnd.m_hWnd));
}

TEST(WxBackend, TheListIsASingleSelectionListWithRules)
{
    LauncherWindow window(kAllTypes);
    auto* list = Native<wxListCtrl>(window.Client().m_listHosts);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(list->HasFlag(wxLC_HRULES | wxLC_VRULES));
}

// The page sets the plain radio buttons: GTK's own marks follow, the old choice's included.
TEST(WxBackend, ARealClickOnAChoiceMovesGtksMark)
{
    LauncherWindow window(kAllTypes);
    RealClickCentre(window.GameType().m_radioArtefactHunt);
    ASSERT_TRUE(WaitUntil([&] { return CheckedGameType(window.GameType()) == 3; }));
    EXPECT_TRUE(Native<wxRadioButton>(window.GameType().m_radioArtefactHunt)->GetValue());
    EXPECT_FALSE(Native<wxRadioButton>(window.GameType().m_radioDeathmatch)->GetValue());
}

int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// The window takes no input while a search runs: a click given meanwhile (here by another
// program, once the server has answered and the launcher is still waiting) is not handled
// afterwards, so it starts no second search.
TEST(WxBackend, InputGivenDuringTheSearchIsDropped)
{
    LauncherWindow window("deathmatch { mapname testmap }");
    StandIns standIns(window.Folder());
    SelectTab(window.Main().m_tabPages, 1);
    CClientDlg& client = window.Client();
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    std::atomic<bool> clicked{false};
    std::thread clicker([&] {
        for (int i = 0; i < 2000 && Count(window.Folder().Read("host0.out"), "answered") == 0; ++i)
            wxMilliSleep(1);  // polls for the server's answer, the moment the search is running
        clicked = std::system("xdotool click 1") == 0;
    });
    RealClickCentre(client.m_btnFind);  // the pointer stays on the button
    clicker.join();
    ASSERT_TRUE(clicked);
    Pump();
    WaitUntil([] { return false; }, 300);  // a second search would run in here

    EXPECT_EQ(Count(window.Folder().Read("host0.out"), "answered"), int(ENUM_QUERY_COUNT));  // one search
    EXPECT_EQ(client.m_listHosts.GetItemCount(), 1);
    EXPECT_TRUE(Enabled(client.m_btnFind));
    ClearHosts();
}

// The window manager's close (the close box, Alt+F4; Xvfb runs none, so the close event is
// queued as it would deliver it) given while busy closes the window once the work is over.
TEST(WxBackend, AWindowManagersCloseGivenWhileBusyClosesTheWindowAfterwards)
{
    LauncherWindow window(kAllTypes);
    auto* dialog = Native<wxDialog>(window.Main());
    ASSERT_NE(dialog, nullptr);
    {
        CWaitCursor wait;
        auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, dialog->GetId());
        close->SetEventObject(dialog);
        close->SetCanVeto(true);
        wxQueueEvent(dialog, close);
    }
    EXPECT_TRUE(Shown(window.Main())) << "closed while the work was still going";
    EXPECT_TRUE(WaitUntil([&] { return !Shown(window.Main()); }));
}

// The first focus shows: GTK draws the focus ring round the check box (as soon as the
// window is shown, not only after a key), and the ring goes with the focus.
TEST(WxBackend, TheFirstFocusIsVisible)
{
    LauncherWindow window(kAllTypes);
    CButton& first = window.Main().m_chkNoInput;
    ASSERT_TRUE(WaitUntil([&] { return HasFocus(first); }));
    WaitUntil([] { return false; }, 300);  // painted
    const std::vector<std::uint32_t> focused = ReadScreen(AreaOf(first));
    PressTab();
    ASSERT_TRUE(WaitUntil([&] { return HasFocus(window.Main().m_editPlayerName); }));
    WaitUntil([] { return false; }, 300);
    ASSERT_FALSE(focused.empty());
    EXPECT_NE(focused, ReadScreen(AreaOf(first)));
}

}  // namespace
