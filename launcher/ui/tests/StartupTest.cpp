// Start-up in its order: the one failure that ends the program before the main window, the
// real modal run of a fresh main window and the ways out of it, and the page failures that
// start-up survives.
#include "CLauncherApp.h"
#include "GuiSuite.h"
#include "afx/AfxTestHooks.h"

using namespace gui;

namespace {

const char* const kMaps = "deathmatch { mapname testmap }";

BOOL SocketsUnavailable()
{
    return FALSE;
}

struct SocketFailure {
    SocketFailure() { afxTestHooks.socketStartup = SocketsUnavailable; }
    ~SocketFailure() { afxTestHooks.socketStartup = nullptr; }
};

// The real box, closed by a click on its OK button, with the string resource's text under
// the program's name; nothing else is shown, before or after it.
TEST(Startup, WithoutSocketsOnlyTheSocketMessageIsShownAndNoMainWindow)
{
    ScratchFolder folder;
    folder.Write("map_list.ltx", kMaps);
    SocketFailure failure;
    RealMessageBoxes boxes;
    int windowsWhileTheBoxShows = -1;
    DuringNextModalLoop inspect([&] { windowsWhileTheBoxShows = TopLevelWindows(); });

    EXPECT_FALSE(theApp.InitInstance());

    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(boxes.Seen()[0].caption, AfxGetAppName());
    EXPECT_STREQ(AfxGetAppName(), TEST_PROGRAM_NAME);  // the program's file name
    EXPECT_EQ(windowsWhileTheBoxShows, 1);             // the box itself and nothing else
    Pump();
    EXPECT_EQ(TopLevelWindows(), 0);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

struct FreshMainWindow {
    bool modal = false, serverShown = false, clientShown = true, nameEmpty = false, optionClear = false;
    bool icon = false;
    int tab = -1;
    std::string caption;
    HWND window = nullptr;
};

FreshMainWindow Inspect(const CLauncherDlg& main)
{
    FreshMainWindow seen;
    seen.window = main.m_hWnd;
    seen.modal = IsModal(main);
    seen.caption = Text(main);
    seen.tab = main.m_tabPages.GetCurSel();
    seen.serverShown = Shown(*main.m_pServerDlg);
    seen.clientShown = Shown(*main.m_pClientDlg);
    seen.nameEmpty = Text(main.m_editPlayerName).empty();
    seen.optionClear = main.m_chkNoInput.GetCheck() == BST_UNCHECKED;
    seen.icon = ShowsProgramIcon(main);
    return seen;
}

class ModalRun : public testing::TestWithParam<WayOut> {};

// The main window runs modally; it opens on the Server page with an empty name and the
// option clear, and the program ends when it closes, with nothing after it.
TEST_P(ModalRun, OpensAFreshMainWindowAndEndsTheRun)
{
    ScratchFolder folder;
    folder.Write("map_list.ltx", kMaps);
    CapturedMessageBoxes boxes;
    FreshMainWindow seen;
    DuringNextModalLoop inspect([&] {
        auto* main = dynamic_cast<CLauncherDlg*>(theApp.m_pMainWnd);
        if (main == nullptr)
            return;
        seen = Inspect(*main);
        Leave(*main, GetParam());
    });

    EXPECT_FALSE(theApp.InitInstance());

    ASSERT_NE(seen.window, nullptr) << "no modal main window";
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.caption, "Drifter_net");
    EXPECT_EQ(seen.tab, 0);
    EXPECT_TRUE(seen.serverShown);
    EXPECT_FALSE(seen.clientShown);
    EXPECT_TRUE(seen.nameEmpty);
    EXPECT_TRUE(seen.optionClear);
    EXPECT_TRUE(seen.icon);
    EXPECT_TRUE(boxes.Seen().empty());
    // The run is over and its window gone; nothing runs after it.
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    Pump();
    EXPECT_EQ(TopLevelWindows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Startup, ModalRun, testing::Values(WayOut::Escape, WayOut::Enter, WayOut::CloseBox),
                         [](const testing::TestParamInfo<WayOut>& info) {
                             return std::string(info.param == WayOut::Escape      ? "Escape"
                                                    : info.param == WayOut::Enter ? "Enter"
                                                                                  : "CloseBox");
                         });

// Pages that cannot be made are reported one by one, and start-up goes on.
struct PageFailureCase {
    const char* name;
    std::size_t failingObjectSize;
    UINT failingTemplate;
    const char* message;
    bool serverPageExists;
    bool clientPageExists;
};

void PrintTo(const PageFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

std::size_t g_failingSize = 0;
UINT g_failingTemplate = 0;

class PageFailure : public testing::TestWithParam<PageFailureCase> {};

TEST_P(PageFailure, IsReportedAndStartUpGoesOn)
{
    const PageFailureCase& c = GetParam();
    // The allocation seam tells the page objects apart by their sizes.
    const std::size_t sizes[] = {sizeof(CServerDlg), sizeof(CClientDlg), sizeof(SVGameTypeDlg), sizeof(SVGameOptDlg)};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            ASSERT_NE(sizes[i], sizes[j]);
    g_failingSize = c.failingObjectSize;
    g_failingTemplate = c.failingTemplate;
    afxTestHooks.objectAllocationFails = [](std::size_t size) { return size == g_failingSize; };
    afxTestHooks.dialogCreationFails = [](UINT id) { return id == g_failingTemplate; };
    CapturedMessageBoxes boxes;
    {
        LauncherWindow window(kMaps);
        afxTestHooks.objectAllocationFails = nullptr;
        afxTestHooks.dialogCreationFails = nullptr;

        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, c.message);
        EXPECT_EQ(boxes.Seen()[0].caption, TEST_PROGRAM_NAME);
        EXPECT_EQ(window.Main().m_pServerDlg != nullptr && window.Main().m_pServerDlg->m_hWnd != nullptr,
                  c.serverPageExists);
        EXPECT_EQ(window.Main().m_pClientDlg != nullptr && window.Main().m_pClientDlg->m_hWnd != nullptr,
                  c.clientPageExists);
        EXPECT_EQ(window.Main().m_tabPages.GetItemCount(), 2);
        SelectTab(window.Main().m_tabPages, 1);
        SelectTab(window.Main().m_tabPages, 0);
        EXPECT_EQ(window.Main().m_tabPages.GetCurSel(), 0);
        // A server page without one of its sub-pages still starts a server.
        if (c.serverPageExists && window.Server().m_listMaps.GetCount() == 1) {
            EngineCapture starts;
            SelectListEntry(window.Server().m_listMaps, 0);
            Click(window.Server().m_btnStartServer);
            EXPECT_EQ(starts.Lines().size(), 1u);
        }
    }
    afxTestHooks.objectAllocationFails = nullptr;
    afxTestHooks.dialogCreationFails = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Startup, PageFailure,
    testing::Values(
        PageFailureCase{"ServerObject", sizeof(CServerDlg), 0, "Error Creating Server Dialog Object", false, true},
        PageFailureCase{"ServerWindow", 0, IDD_SERVER_DIALOG, "Error creating Server Dialog", false, true},
        PageFailureCase{"ClientObject", sizeof(CClientDlg), 0, "Error Creating Client Object", true, false},
        PageFailureCase{"ClientWindow", 0, IDD_CLIENT_DIALOG, "Error creating Client Dialog", true, false},
        PageFailureCase{"GameTypeObject", sizeof(SVGameTypeDlg), 0, "Error Creating Game Type Dialog Object", true,
                        true},
        PageFailureCase{"GameTypeWindow", 0, IDD_SV_GAMETYPE, "Error creating Game Type Dialog", true, true},
        PageFailureCase{"GameOptionsObject", sizeof(SVGameOptDlg), 0, "Error Creating Game Options Dialog Object", true,
                        true},
        PageFailureCase{"GameOptionsWindow", 0, IDD_SV_GAMEOPT, "Error creating Game Options Dialog", true, true}),
    [](const testing::TestParamInfo<PageFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
