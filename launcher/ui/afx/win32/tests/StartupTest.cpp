// Start-up under Wine: the one failure that ends the program before the main window, the
// real modal run of a fresh main window and the three ways out of it, and the page
// failures that start-up survives.
#include "CLauncherApp.h"
#include "LauncherTestSupport.h"
#include "afx/AfxTestHooks.h"

using namespace wintest;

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

// A plain function: a lambda does not turn into the stdcall pointer Win32 calls back.
BOOL CALLBACK CountDialog(HWND hWnd, LPARAM counter)
{
    if (ClassName(hWnd) == "#32770")
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int DialogsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountDialog, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(Startup, WithoutSocketsOnlyTheSocketMessageIsShownAndNoMainWindow)
{
    ScratchFolder folder;
    folder.Write("map_list.ltx", kMaps);
    SocketFailure failure;
    ClosedMessageBoxes boxes;
    int dialogsWhileTheBoxShows = -1;
    DuringNextModalLoop([&] { dialogsWhileTheBoxShows = DialogsOfThisThread(); });

    EXPECT_FALSE(theApp.InitInstance());

    // The real box, with the string resource's text under the program's name.
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(boxes.Seen()[0].caption, AfxGetAppName());
    EXPECT_STREQ(AfxGetAppName(), "launcher_win32_tests");  // the program's file name
    EXPECT_EQ(dialogsWhileTheBoxShows, 1);  // the box itself and nothing else
    EXPECT_EQ(DialogsOfThisThread(), 0);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

struct FreshMainWindow {
    bool visible = false, serverShown = false, clientShown = true, nameEmpty = false, optionClear = false;
    int tab = -1;
    std::string caption;
    HICON bigIcon = nullptr, smallIcon = nullptr;
    HWND window = nullptr;
};

FreshMainWindow Inspect(const CLauncherDlg& main)
{
    FreshMainWindow seen;
    seen.window = main.m_hWnd;
    seen.visible = IsWindowVisible(main.m_hWnd) != FALSE;
    seen.caption = Text(main);
    seen.tab = main.m_tabPages.GetCurSel();
    seen.serverShown = Shown(*main.m_pServerDlg);
    seen.clientShown = Shown(*main.m_pClientDlg);
    seen.nameEmpty = Text(main.m_editPlayerName).empty();
    seen.optionClear = main.m_chkNoInput.GetCheck() == BST_UNCHECKED;
    seen.bigIcon = reinterpret_cast<HICON>(SendMessageA(main.m_hWnd, WM_GETICON, ICON_BIG, 0));
    seen.smallIcon = reinterpret_cast<HICON>(SendMessageA(main.m_hWnd, WM_GETICON, ICON_SMALL, 0));
    return seen;
}

// How a player ends the modal run: a key posted to the focused control goes through the
// dialog manager's keyboard handling; the close box through the system menu command.
struct WayOut {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool toFocus;
};

class ModalRun : public testing::TestWithParam<WayOut> {};

TEST_P(ModalRun, OpensAFreshMainWindowAndEndsTheRun)
{
    const WayOut& way = GetParam();
    ScratchFolder folder;
    folder.Write("map_list.ltx", kMaps);
    CapturedMessageBoxes boxes;
    FreshMainWindow seen;
    DuringNextModalLoop([&] {
        auto* main = dynamic_cast<CLauncherDlg*>(theApp.m_pMainWnd);
        if (main == nullptr)
            return;
        seen = Inspect(*main);
        PostMessageA(way.toFocus ? GetFocus() : main->m_hWnd, way.message, way.wParam, 0);
    });

    EXPECT_FALSE(theApp.InitInstance());

    ASSERT_NE(seen.window, nullptr) << "no modal main window";
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.caption, "Drifter_net");
    EXPECT_EQ(seen.tab, 0);
    EXPECT_TRUE(seen.serverShown);
    EXPECT_FALSE(seen.clientShown);
    EXPECT_TRUE(seen.nameEmpty);
    EXPECT_TRUE(seen.optionClear);
    EXPECT_EQ(seen.bigIcon, AfxGetApp()->LoadIcon(IDR_MAINFRAME));
    EXPECT_EQ(seen.smallIcon, seen.bigIcon);
    EXPECT_TRUE(boxes.Seen().empty());
    // The run is over and its window gone; nothing runs after it.
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(IsWindow(seen.window));
    EXPECT_EQ(DialogsOfThisThread(), 0);
}

INSTANTIATE_TEST_SUITE_P(Startup, ModalRun,
                         testing::Values(WayOut{"Escape", WM_KEYDOWN, VK_ESCAPE, true},
                                         WayOut{"Enter", WM_KEYDOWN, VK_RETURN, true},
                                         WayOut{"CloseBox", WM_SYSCOMMAND, SC_CLOSE, false}),
                         [](const testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// Pages that cannot be made are reported one by one, and start-up goes on.
struct PageFailureCase {
    const char* name;
    std::size_t failingObjectSize;
    UINT failingTemplate;
    const char* message;
    bool serverPageExists;
    bool clientPageExists;
};

std::size_t g_failingSize = 0;
UINT g_failingTemplate = 0;

class PageFailure : public testing::TestWithParam<PageFailureCase> {};

TEST_P(PageFailure, IsReportedAndStartUpGoesOn)
{
    const PageFailureCase& c = GetParam();
    g_failingSize = c.failingObjectSize;
    g_failingTemplate = c.failingTemplate;
    afxTestHooks.objectAllocationFails = [](std::size_t size) { return size == g_failingSize; };
    afxTestHooks.dialogCreationFails = [](UINT id) { return id == g_failingTemplate; };
    ClosedMessageBoxes boxes;
    {
        LauncherWindow window(kMaps);
        afxTestHooks.objectAllocationFails = nullptr;
        afxTestHooks.dialogCreationFails = nullptr;

        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, c.message);
        EXPECT_EQ(boxes.Seen()[0].caption, "launcher_win32_tests");
        EXPECT_EQ(window.Main().m_pServerDlg != nullptr && window.Main().m_pServerDlg->m_hWnd != nullptr,
                  c.serverPageExists);
        EXPECT_EQ(window.Main().m_pClientDlg != nullptr && window.Main().m_pClientDlg->m_hWnd != nullptr,
                  c.clientPageExists);
        EXPECT_EQ(window.Main().m_tabPages.GetItemCount(), 2);
        SelectTab(window.Main().m_tabPages, 1);
        SelectTab(window.Main().m_tabPages, 0);
        EXPECT_EQ(window.Main().m_tabPages.GetCurSel(), 0);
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
        PageFailureCase{"ClientWindow", 0, IDD_CLIENT_DIALOG, "Error creating Client Dialog", true, false}),
    [](const testing::TestParamInfo<PageFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
