// Start-up in its order, the one failure that ends the program before the main window, the
// page failures that it survives, and the state of a fresh main window.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "CLauncherApp.h"
#include "GuiTestSupport.h"
#include "afx/AfxTestHooks.h"

using namespace gui;

namespace {

BOOL SocketsUnavailable()
{
    return FALSE;
}

struct SocketFailure {
    SocketFailure() { afxTestHooks.socketStartup = SocketsUnavailable; }
    ~SocketFailure() { afxTestHooks.socketStartup = nullptr; }
};

TEST(LauncherStartup, WithoutSocketsOnlyTheSocketMessageIsShownAndNoMainWindow)
{
    ScratchFolder folder;
    SocketFailure failure;
    CapturedMessageBoxes boxes;
    bool mainWindowMade = false;
    wxTheApp->CallAfter([&] { mainWindowMade = !wxTopLevelWindows.IsEmpty(); });

    EXPECT_FALSE(theApp.InitInstance());

    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(boxes.Seen()[0].caption, AfxGetAppName());
    EXPECT_STREQ(AfxGetAppName(), "launcher_ui_tests");  // the program's file name
    Pump();
    EXPECT_FALSE(mainWindowMade);
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

// The same failure with the real message box, closed by a real click on its OK button.
TEST(LauncherStartup, TheRealSocketMessageBoxIsClosedByItsOkButton)
{
    ScratchFolder folder;
    SocketFailure failure;
    std::string caption, text;
    bool clicked = false;
    std::function<void()> closeBox = [&] {
        wxGenericMessageDialog* box = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* candidate = dynamic_cast<wxGenericMessageDialog*>(top))
                box = candidate;
        if (box == nullptr || !box->IsShownOnScreen()) {
            wxTheApp->CallAfter(closeBox);
            return;
        }
        caption = box->GetTitle().utf8_string();
        for (wxWindow* child : box->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                text += label->GetLabel().utf8_string();
        auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
        ASSERT_NE(ok, nullptr);
        clicked = true;
        RealClickCentre(ok);
    };
    wxTheApp->CallAfter(closeBox);

    EXPECT_FALSE(theApp.InitInstance());  // returns once the box is closed

    EXPECT_TRUE(clicked);
    EXPECT_EQ(caption, "launcher_ui_tests");
    EXPECT_EQ(text, "Windows sockets initialization failed.");
}

// The real start: the main window runs modally; it opens on the Server page with an empty
// name and the option clear, and the program ends when it closes, with nothing after it.
TEST(LauncherStartup, MainWindowOpensFreshAndClosingItEndsTheRun)
{
    ScratchFolder folder;
    folder.Write("map_list.ltx", "deathmatch { mapname testmap }");
    CapturedMessageBoxes boxes;
    struct Seen {
        bool modal = false, serverShown = false, clientShown = true, nameEmpty = false, optionClear = false;
        int tab = -1;
    } seen;
    std::function<void()> inspect = [&] {
        auto* main = dynamic_cast<CLauncherDlg*>(theApp.m_pMainWnd);
        if (main == nullptr || !Native(*main)->IsShownOnScreen()) {
            wxTheApp->CallAfter(inspect);
            return;
        }
        seen.modal = Native<wxDialog>(*main)->IsModal();
        seen.tab = main->m_tabPages.GetCurSel();
        seen.serverShown = Shown(*main->m_pServerDlg);
        seen.clientShown = Shown(*main->m_pClientDlg);
        seen.nameEmpty = Text(main->m_editPlayerName).empty();
        seen.optionClear = main->m_chkNoInput.GetCheck() == BST_UNCHECKED;
        // The close box ends the modal run through the default Cancel handling.
        Native(*main)->Close();
    };
    wxTheApp->CallAfter(inspect);

    EXPECT_FALSE(theApp.InitInstance());

    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.tab, 0);
    EXPECT_TRUE(seen.serverShown);
    EXPECT_FALSE(seen.clientShown);
    EXPECT_TRUE(seen.nameEmpty);
    EXPECT_TRUE(seen.optionClear);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    Pump();
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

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


static std::size_t g_failingSize = 0;
static UINT g_failingTemplate = 0;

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
        LauncherWindow window("deathmatch { mapname testmap }");
        afxTestHooks.objectAllocationFails = nullptr;
        afxTestHooks.dialogCreationFails = nullptr;

        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, c.message);
        EXPECT_EQ(boxes.Seen()[0].caption, "launcher_ui_tests");
        EXPECT_EQ(window.Main().m_pServerDlg != nullptr && window.Main().m_pServerDlg->m_hWnd != nullptr,
                  c.serverPageExists);
        EXPECT_EQ(window.Main().m_pClientDlg != nullptr && window.Main().m_pClientDlg->m_hWnd != nullptr,
                  c.clientPageExists);
        EXPECT_EQ(window.Main().m_tabPages.GetItemCount(), 2);
        SelectTab(window.Main().m_tabPages, 1);
        SelectTab(window.Main().m_tabPages, 0);
        // A server page without one of its sub-pages still starts a server.
        if (c.serverPageExists && window.Server().m_listMaps.GetCount() == 1) {
            CapturedEngineStarts starts;
            SelectListEntry(window.Server().m_listMaps, 0);
            Click(window.Server().m_btnStartServer);
            EXPECT_EQ(starts.Lines().size(), 1u);
        }
    }
    afxTestHooks.objectAllocationFails = nullptr;
    afxTestHooks.dialogCreationFails = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    LauncherStartup, PageFailure,
    testing::Values(
        PageFailureCase{"ServerObject", sizeof(CServerDlg), 0, "Error Creating Server Dialog Object", false, true},
        PageFailureCase{"ServerWindow", 0, IDD_SERVER_DIALOG, "Error creating Server Dialog", false, true},
        PageFailureCase{"ClientObject", sizeof(CClientDlg), 0, "Error Creating Client Object", true, false},
        PageFailureCase{"ClientWindow", 0, IDD_CLIENT_DIALOG, "Error creating Client Dialog", true, false},
        PageFailureCase{"GameTypeObject", sizeof(SVGameTypeDlg), 0, "Error Creating Game Type Dialog Object", true, true},
        PageFailureCase{"GameTypeWindow", 0, IDD_SV_GAMETYPE, "Error creating Game Type Dialog", true, true},
        PageFailureCase{"GameOptionsObject", sizeof(SVGameOptDlg), 0, "Error Creating Game Options Dialog Object", true, true},
        PageFailureCase{"GameOptionsWindow", 0, IDD_SV_GAMEOPT, "Error creating Game Options Dialog", true, true}),
    [](const testing::TestParamInfo<PageFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
