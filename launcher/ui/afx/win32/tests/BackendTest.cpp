// The Win32 backend on its own: the program's resources against the template table, dialogs
// and controls made from them, messages reaching the layer's objects, pages in tab
// controls, modal runs, message boxes, the busy state and the socket layer's start.
#include <winsock2.h>

#include <cstring>
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "afx/AfxBackend.h"
#include "afx/win32/SocketStart.h"
#include "resource.h"

using namespace wintest;

namespace {

// Pixels of a rectangle in dialog units, as the dialog manager converts a template's:
// the position and the size each on their own.
RECT DialogUnits(HWND hDlg, int x, int y, int cx, int cy)
{
    // MapDialogRect scales left and right by the horizontal base unit and top and bottom by the
    // vertical one, rounding each member separately. Passing the size in right and bottom
    // therefore gives it its own rounding. With a base width of 6 pixels, x = 1 and cx = 1 each
    // become 2, so the right edge is 4, while converting the edge 1 + 1 = 2 at once would give 3.
    RECT units = {x, y, cx, cy};
    MapDialogRect(hDlg, &units);
    return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// The window's rectangle in the client coordinates of its parent. MapWindowPoints takes the RECT
// as two POINTs, and the null source window stands for the screen. It is meant for child windows:
// for an owned pop-up, Win32's GetParent would name the owner.
RECT RectInParent(HWND hWnd)
{
    RECT rect;
    GetWindowRect(hWnd, &rect);
    MapWindowPoints(nullptr, GetParent(hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Compares edge by edge with EXPECT, so one run reports each edge that is off. Pass heightToo as
// false where the window's height is not the template's, as with a closed combo box.
void ExpectSameRect(const RECT& actual, const RECT& expected, bool heightToo, const std::string& what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    if (heightToo) {
        EXPECT_EQ(actual.bottom, expected.bottom) << what;
    }
}

TEST(Resources, EveryDialogTemplateIsTheTablesOwn)
{
    const AfxResourceTable& table = AfxGetResourceTable();
    // The count is fixed on purpose: adding or removing a dialog means changing this number along
    // with the table and the resources.
    ASSERT_EQ(table.dialogCount, 5);
    for (int i = 0; i < table.dialogCount; ++i) {
        const AfxDialogTemplate& t = table.dialogs[i];
        SCOPED_TRACE("dialog " + std::to_string(t.id));
        TemplateDialog res = ReadDialogResource(t.id);
        ASSERT_TRUE(res.found);
        EXPECT_EQ(res.style, t.style);
        EXPECT_EQ(res.exStyle, 0u);
        EXPECT_EQ(res.x, t.x);
        EXPECT_EQ(res.y, t.y);
        EXPECT_EQ(res.cx, t.cx);
        EXPECT_EQ(res.cy, t.cy);
        // The table may hold a null caption where the resource reader gives an empty string; both
        // count as no caption.
        EXPECT_EQ(res.caption, t.caption != nullptr ? t.caption : "");
        EXPECT_EQ(res.pointSize, 8);
        EXPECT_EQ(res.fontFace, "MS Shell Dlg");
        // This has to be an ASSERT: the loop below indexes res.controls by the table's count and
        // would run past the end if the resource had fewer controls. Controls are compared by
        // position, so their order must agree as well.
        ASSERT_EQ(res.controls.size(), static_cast<std::size_t>(t.controlCount));
        for (int k = 0; k < t.controlCount; ++k) {
            const AfxDialogControl& c = t.controls[k];
            const TemplateControl& r = res.controls[static_cast<std::size_t>(k)];
            SCOPED_TRACE("control " + std::to_string(c.id));
            EXPECT_EQ(r.id, c.id);
            // Window class names do not depend on case, so "BUTTON" in a resource matches "Button"
            // in the table.
            EXPECT_EQ(lstrcmpiA(r.className.c_str(), c.className), 0) << r.className;
            EXPECT_EQ(r.style, c.style);
            EXPECT_EQ(r.exStyle, 0u);
            EXPECT_EQ(r.text, c.text);
            EXPECT_EQ(r.x, c.x);
            EXPECT_EQ(r.y, c.y);
            EXPECT_EQ(r.cx, c.cx);
            EXPECT_EQ(r.cy, c.cy);
        }
    }
    // Two facts the launcher's windows rest on: the main window's title, and pages that
    // stay hidden until the main window shows them.
    EXPECT_EQ(ReadDialogResource(IDD_DRIFTER_NET_DIALOG).caption, "Drifter_net");
    EXPECT_FALSE(ReadDialogResource(IDD_SERVER_DIALOG).style & WS_VISIBLE);
    // The game options' number boxes: digits only, border, tab stop, and nothing more.
    int numberBoxes = 0;
    for (const TemplateControl& c : ReadDialogResource(IDD_SV_GAMEOPT).controls) {
        if (lstrcmpiA(c.className.c_str(), "Edit") != 0)
            continue;
        ++numberBoxes;
        EXPECT_EQ(c.style, DWORD(WS_CHILD | WS_VISIBLE | ES_NUMBER | WS_BORDER | WS_TABSTOP)) << c.id;
    }
    // Without this count the style check above would pass even if the loop found no edit control.
    EXPECT_EQ(numberBoxes, 4);
}

std::string VersionValue(const std::vector<char>& info, const char* name)
{
    char* value = nullptr;
    UINT length = 0;
    // The block's name is a language and a character set in hexadecimal. Strings stored under
    // another pair are not found here and come back as "(none)".
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return "(none)";
    // The value points into info's memory; the copy lets the result outlive that buffer.
    return std::string(value);
}

// The files a player gets say what they are, as Explorer's properties and installers read
// it: the project's version, the product, the file's own name and its purpose.
TEST(Resources, TheShippedFilesCarryTheirVersion)
{
    struct Case {
        const char* file;
        const char* purpose;
        DWORD type;
    };
    const Case cases[] = {
        {"Drifter_net.exe", "Hosts and joins the engine's local-network games", VFT_APP},
        {"qxProgressive.dll", "Progressive meshes by half-edge collapse", VFT_DLL},
        {"qxHemisphere.dll", "Weighted light directions over the hemisphere or sphere", VFT_DLL},
    };
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The shipped files must lie beside the test program. The + 1 keeps the backslash:
    // "C:\out\tests.exe" gives "C:\out\", to which the file name is appended directly.
    const std::string folder = std::string(self).substr(0, std::string(self).find_last_of('\\') + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        // The size is 0 both for a file without version information and for one that is not there.
        // As an ASSERT it ends the whole test, so the cases after a failing one are not looked at.
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileType, c.type);
        // Each 32-bit half packs two numbers, the more significant one in the high word.
        // 0x00010002 and 0x00030000 give 1, 2 and 3, hence "1.2.3". The fourth number, the low
        // word of dwFileVersionLS, is not compared, so DRIFTER_VERSION has to be a three-part
        // version.
        const unsigned major = HIWORD(fixed->dwFileVersionMS), minor = LOWORD(fixed->dwFileVersionMS);
        const unsigned patch = HIWORD(fixed->dwFileVersionLS);
        EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch), DRIFTER_VERSION);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(VersionValue(info, "FileVersion"), DRIFTER_VERSION);
        EXPECT_EQ(VersionValue(info, "ProductVersion"), DRIFTER_VERSION);
        EXPECT_EQ(VersionValue(info, "ProductName"), "Drifter");
        EXPECT_EQ(VersionValue(info, "OriginalFilename"), c.file);
        EXPECT_EQ(VersionValue(info, "InternalName"), c.file);
        EXPECT_EQ(VersionValue(info, "FileDescription"), c.purpose);
        EXPECT_EQ(VersionValue(info, "CompanyName"), "The Drifter developers");
    }
}

TEST(Resources, TheStringAndTheIconAreResourcesToo)
{
    char text[128] = "";
    ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), IDS_SOCKETS_INIT_FAILED, text, sizeof text), 0);
    EXPECT_STREQ(text, "Windows sockets initialization failed.");
    // The same text is kept twice, as a string resource and in the layer's own table; changing one
    // without the other fails here.
    EXPECT_STREQ(text, AfxFindString(IDS_SOCKETS_INIT_FAILED));

    HICON icon = AfxBackend::LoadIconResource(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(AfxBackend::LoadIconResource(IDR_MAINFRAME), icon);  // shared, not loaded anew
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 32);
    EXPECT_EQ(bitmap.bmHeight, 32);
    // GetIconInfo makes new bitmaps that belong to the caller, so both are deleted. The icon
    // itself is shared and must not be destroyed.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(AfxBackend::LoadIconResource(999), nullptr);
}

TEST(Dialogs, ControlsAreMadeFromTheTemplateInDialogUnitsAndTheShellFont)
{
    const AfxResourceTable& table = AfxGetResourceTable();
    HDC screen = GetDC(nullptr);
    // A negative height asks for the height of the characters rather than of the whole cell. At 96
    // dots per inch, 8 points are 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, giving -11.
    const int fontHeight = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    for (int i = 0; i < table.dialogCount; ++i) {
        const AfxDialogTemplate& t = table.dialogs[i];
        SCOPED_TRACE("dialog " + std::to_string(t.id));
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(t.id));
        HWND hDlg = dialog.m_hWnd;
        EXPECT_EQ(ClassName(hDlg), "#32770");
        EXPECT_EQ(Text(hDlg), t.caption != nullptr ? t.caption : "");
        EXPECT_EQ(IsWindowVisible(hDlg) != FALSE, (t.style & WS_VISIBLE) != 0);

        RECT client;
        GetClientRect(hDlg, &client);
        // A template's cx and cy measure the client area; the caption and the frame come on top of
        // them, so the window rectangle would be too large to compare.
        ExpectSameRect(client, DialogUnits(hDlg, 0, 0, t.cx, t.cy), true, "client area");

        LOGFONTA font = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, "MS Shell Dlg");
        EXPECT_EQ(font.lfHeight, fontHeight);

        for (int k = 0; k < t.controlCount; ++k) {
            const AfxDialogControl& c = t.controls[k];
            SCOPED_TRACE("control " + std::to_string(c.id));
            HWND control = GetDlgItem(hDlg, c.id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(lstrcmpiA(ClassName(control).c_str(), c.className), 0) << ClassName(control);
            // Controls that draw their own border take WS_BORDER off their window (they
            // still have a frame around their client area), and lists show WS_VSCROLL
            // only while there is something to scroll.
            const DWORD varying = WS_BORDER | WS_VSCROLL;
            const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
            // Each style bit the template asks for, apart from the varying two, must be set on the
            // window. Bits the window has beyond the template's are let through.
            EXPECT_EQ(style & c.style & ~varying, c.style & ~varying) << std::hex << style;
            if (c.style & WS_BORDER) {
                RECT outer, inner;
                GetWindowRect(control, &outer);
                GetClientRect(control, &inner);
                // A client rectangle starts at 0, so inner.right is its width; a frame of any kind
                // makes it smaller than the window's.
                EXPECT_LT(inner.right, outer.right - outer.left) << "no border";
            }
            // A combo box's window is its closed height; the template's is the dropped list's.
            const bool combo = std::strcmp(c.className, "ComboBox") == 0;
            ExpectSameRect(RectInParent(control), DialogUnits(hDlg, c.x, c.y, c.cx, c.cy), !combo, "position");
            if (std::strcmp(c.className, "Button") == 0 || std::strcmp(c.className, "Static") == 0) {
                EXPECT_EQ(Text(control), c.text);
            }
        }
        dialog.DestroyWindow();
    }
}

// A dialog of the test's own over the client page's template, recording what reaches it.
class ProbeDlg : public CDialog {
public:
    ProbeDlg() : CDialog(IDD_CLIENT_DIALOG) {}

    CButton m_btnFind;
    CListCtrl m_listHosts;
    int inits = 0;
    bool attachedAtInit = false;
    bool controlsAtInit = false;
    int finds = 0;
    std::vector<int> clickedRows;
    int cancels = 0;
    int destroys = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override
    {
        // These bindings give the test its handles to click on, and they are what must be undone
        // when the dialog is destroyed.
        DDX_Control(pDX, IDC_BTN_FIND, m_btnFind);
        DDX_Control(pDX, IDC_LIST_HOSTS, m_listHosts);
    }
    BOOL OnInitDialog() override
    {
        ++inits;
        // Both facts are recorded before the base class runs, so they show the state in which
        // WM_INITDIALOG arrives: TemplateDialogProc has already attached the object, and the
        // dialog manager has already made the controls.
        attachedAtInit = CWnd::FromHandlePermanent(m_hWnd) == this;
        controlsAtInit = ::GetDlgItem(m_hWnd, IDC_BTN_JOIN) != nullptr;
        return CDialog::OnInitDialog();
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    afx_msg void OnFind() { ++finds; }
    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // iItem is the row that was hit, or -1 for a click on the empty part of the list.
        clickedRows.push_back(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
        *pResult = 0;
    }
    afx_msg void OnDestroy()
    {
        ++destroys;
        CDialog::OnDestroy();
    }
};

BEGIN_MESSAGE_MAP(ProbeDlg, CDialog)
    ON_BN_CLICKED(IDC_BTN_FIND, &ProbeDlg::OnFind)
    ON_NOTIFY(NM_CLICK, IDC_LIST_HOSTS, &ProbeDlg::OnClickList)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(Dialogs, MessagesReachTheObjectAndTheRestGoesToTheDialogManager)
{
    ProbeDlg probe;
    ASSERT_TRUE(probe.Create(IDD_CLIENT_DIALOG));
    EXPECT_EQ(probe.inits, 1);
    EXPECT_TRUE(probe.attachedAtInit);
    EXPECT_TRUE(probe.controlsAtInit);
    probe.ShowWindow(SW_SHOW);

    Click(probe.m_btnFind);
    EXPECT_EQ(probe.finds, 1);

    RECT client;
    probe.m_listHosts.GetClientRect(&client);
    // The list has no rows, so a point 5 pixels above the bottom of its client area hits none, and
    // the notification must carry -1. Comparing the whole vector also checks that it arrived
    // exactly once.
    ClickAt(probe.m_listHosts.m_hWnd, POINT{10, client.bottom - 5});
    EXPECT_EQ(probe.clickedRows, std::vector<int>{-1});

    // Nothing of the layer handles WM_CLOSE: the dialog manager turns it into IDCANCEL.
    SendMessageA(probe.m_hWnd, WM_CLOSE, 0, 0);
    Pump();  // the command is posted
    EXPECT_EQ(probe.cancels, 1);
    EXPECT_FALSE(probe.IsWindowVisible());

    // The handles are kept in locals because destroying the dialog clears them in the objects, and
    // the checks below still need their values.
    HWND dialog = probe.m_hWnd;
    HWND button = probe.m_btnFind.m_hWnd;
    ASSERT_TRUE(probe.DestroyWindow());
    EXPECT_EQ(probe.destroys, 1);
    EXPECT_EQ(probe.m_hWnd, nullptr);
    // The objects bound to the controls let go of their windows with the dialog.
    EXPECT_EQ(probe.m_btnFind.m_hWnd, nullptr);
    EXPECT_EQ(probe.m_listHosts.m_hWnd, nullptr);
    // Windows can give a handle value out again after its window is gone. An entry left in the map
    // would then tie a new window to an old object.
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(button), nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST(Dialogs, APageGivenATabControlBecomesItsChildBelowTheTabsAtItsOwnSize)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_SERVER_DIALOG));
    CTabCtrl tab;
    ASSERT_TRUE(tab.SubclassDlgItem(IDC_TAB_SETTINGS, &host));
    CDialog page;
    ASSERT_TRUE(page.Create(IDD_SV_GAMETYPE, &host));
    EXPECT_EQ(page.GetParent(), nullptr);  // a pop-up: its owner is not its parent
    EXPECT_EQ(page.GetOwner(), &host);
    RECT before;
    // Taken while the page is still a pop-up, so the checks after SetParent can show that its size
    // survived the change of style and parent.
    page.GetWindowRect(&before);

    page.SetParent(&tab);

    const LONG style = GetWindowLongA(page.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(page.GetParent(), &tab);
    EXPECT_EQ(page.GetOwner(), &host);
    RECT area;
    tab.GetClientRect(&area);
    // With FALSE, the message turns the control's client rectangle into the display area left for
    // pages. PlacePages works out the position in the same way, so the two must agree exactly.
    SendMessageA(tab.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT placed = RectInParent(page.m_hWnd);
    EXPECT_EQ(placed.left, area.left);
    EXPECT_EQ(placed.top, area.top);
    EXPECT_EQ(placed.right - placed.left, before.right - before.left);
    EXPECT_EQ(placed.bottom - placed.top, before.bottom - before.top);

    // The first tab takes room at the top; the page moves below it.
    tab.InsertItem(0, "Game Type");
    // A tab control does not move its child windows itself; AfxBackend::SendMsg calls PlacePages
    // after a TCM_INSERTITEMA to make the page follow.
    RECT below = RectInParent(page.m_hWnd);
    EXPECT_GT(below.top, placed.top);
    tab.GetClientRect(&area);
    SendMessageA(tab.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(below.top, area.top);
    EXPECT_EQ(below.bottom - below.top, before.bottom - before.top);

    // Taken down from the inside out. The page is now a child within host and would be destroyed
    // along with it, so it goes first; tab then gives up its handle, and the control's window goes
    // with host.
    page.DestroyWindow();
    tab.Detach();
    host.DestroyWindow();
}

// A dialog over the main window's template without handlers of its own, so what DoModal returns
// comes from EndDialog or from the base class's handling of a command.
class EndingDlg : public CDialog {
public:
    EndingDlg() : CDialog(IDD_DRIFTER_NET_DIALOG) {}
};

TEST(ModalDialogs, EndDialogEndsTheRunWithItsResultAndTheWindowGoes)
{
    EndingDlg dlg;
    HWND during = nullptr;
    bool visible = false;
    // The callback has to be set up before DoModal, which does not return until the dialog has
    // ended. The handle and the visibility are read inside it, because m_hWnd is null again
    // afterwards.
    DuringNextModalLoop([&] {
        during = dlg.m_hWnd;
        visible = IsWindowVisible(during) != FALSE;
        dlg.EndDialog(42);
    });
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_NE(during, nullptr);
    EXPECT_TRUE(visible);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(during));
}

TEST(ModalDialogs, EscapeGivesTheCancelCommand)
{
    EndingDlg dlg;
    // GetFocus is called inside the callback, when the dialog is up and one of its controls can
    // have the focus. The dialog manager's own message loop then turns the key into IDCANCEL. The
    // final 1 is the key's repeat count.
    DuringNextModalLoop([&] { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(MessageBoxes, TheRealBoxShowsTheTextUnderTheProgramsName)
{
    EXPECT_STREQ(AfxGetAppName(), "win32_backend_tests");
    // This must exist before the first box is shown, because a message box holds the thread until
    // it is closed.
    ClosedMessageBoxes boxes;
    EXPECT_EQ(AfxMessageBox("Something to say"), IDOK);
    EXPECT_EQ(AfxMessageBox(IDS_SOCKETS_INIT_FAILED), IDOK);
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[0].text, "Something to say");
    EXPECT_EQ(boxes.Seen()[0].caption, "win32_backend_tests");
    EXPECT_EQ(boxes.Seen()[1].text, "Windows sockets initialization failed.");
}

TEST(WaitCursor, InputGivenWhileBusyIsDroppedAndOtherMessagesStay)
{
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Pump();
    {
        // The scope matters: the input is dropped when wait is destroyed at the closing brace, so
        // the messages must be posted before it and looked for after it.
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
        PostMessageA(window, WM_KEYDOWN, 'A', 1);
        PostMessageA(window, WM_CHAR, 'a', 1);
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        PostMessageA(window, WM_LBUTTONUP, 0, 0);
        // This press counts as a close request, so a WM_SYSCOMMAND takes its place in the queue.
        // The checks below ask for other message ranges and do not meet it.
        PostMessageA(window, WM_NCLBUTTONDOWN, HTCLOSE, 0);
        // WM_APP lies outside the three ranges that EndWaitCursor empties; the 7 identifies this
        // message when it is taken out again.
        PostMessageA(window, WM_APP, 7, 0);
    }
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    DestroyWindow(window);
}

// A close given while busy survives the drop as the close box's command to the window's
// top-level window; other input gives none.
TEST(WaitCursor, ACloseGivenWhileBusyReachesTheWindowAfterwards)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool closes;
    };
    // Bit 29 of a key message's lParam says that Alt is down, and the low word is the repeat
    // count. IsCloseRequest tests KF_ALTDOWN << 16, which is 0x20000000: 0x20000001 passes, while
    // the plain 1 of "F4 alone" does not.
    const Case cases[] = {
        {"Escape", WM_KEYDOWN, VK_ESCAPE, 1, true},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 0x20000001, true},
        {"F4 alone", WM_SYSKEYDOWN, VK_F4, 1, false},
        {"the close box", WM_NCLBUTTONDOWN, HTCLOSE, 0, true},
        {"the caption", WM_NCLBUTTONDOWN, HTCAPTION, 0, false},
        {"a key", WM_KEYDOWN, 'A', 1, false},
        {"a click", WM_LBUTTONDOWN, MK_LBUTTON, 0, false},
    };
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    // Checking the child covers both windows, since a WS_CHILD window cannot be made without a
    // parent.
    ASSERT_NE(child, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pump();
        {
            CWaitCursor wait;
            // Keys and clicks go to the child, so a close among them must be traced up to top by
            // GetAncestor. Presses on the caption or the close box belong to the top-level window
            // itself.
            PostMessageA(c.message == WM_NCLBUTTONDOWN ? top : child, c.message, c.wParam, c.lParam);
        }
        MSG msg;
        // The null window filter finds the command whichever window it was posted to, and the
        // check on msg.hwnd then shows the right one. PM_REMOVE matters too: left in the queue,
        // the command would be dispatched by the next Pump and close top before the remaining
        // cases.
        const bool posted = PeekMessageA(&msg, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) != FALSE;
        EXPECT_EQ(posted, c.closes);
        if (posted) {
            EXPECT_EQ(msg.hwnd, top);
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_CLOSE));
        }
    }
    DestroyWindow(top);
}

// The socket layer's start against a stand-in for WSAStartup: only version 1.1 counts.
struct SocketLayer {
    // Startup and Cleanup are passed as plain function pointers without a context argument, so the
    // case's settings and the count have to be static.
    static WORD granted;
    static int startupResult;
    static int cleanups;
    static int WINAPI Startup(WORD requested, LPWSADATA data)
    {
        EXPECT_EQ(requested, MAKEWORD(1, 1));
        std::memset(data, 0, sizeof *data);
        data->wVersion = granted;
        // The highest supported version stays at 2.2 in each case, so a start judged by
        // wHighVersion instead of wVersion would fail the 1.1 case.
        data->wHighVersion = MAKEWORD(2, 2);
        return startupResult;
    }
    static int WINAPI Cleanup()
    {
        ++cleanups;
        return 0;
    }
};
WORD SocketLayer::granted = 0;
int SocketLayer::startupResult = 0;
int SocketLayer::cleanups = 0;

TEST(Sockets, OnlyExactlyVersionOnePointOneCountsAndAnythingElseIsHandedBack)
{
    struct Case {
        int startupResult;
        WORD granted;
        bool started;
        int cleanups;
    };
    // The fourth case reports a failure although 1.1 is filled in: the result code decides before
    // the version does, and no cleanup may follow.
    const Case cases[] = {
        {0, MAKEWORD(1, 1), true, 0},  {0, MAKEWORD(2, 2), false, 1},
        {0, MAKEWORD(1, 0), false, 1}, {WSAVERNOTSUPPORTED, MAKEWORD(1, 1), false, 0},  // nothing was started
        {WSASYSNOTREADY, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("granted " + std::to_string(c.granted) + ", result " + std::to_string(c.startupResult));
        SocketLayer::granted = c.granted;
        SocketLayer::startupResult = c.startupResult;
        // The count is static and would otherwise carry over: the third case would see 2 cleanups
        // instead of 1.
        SocketLayer::cleanups = 0;
        EXPECT_EQ(StartSocketsVersion11(SocketLayer::Startup, SocketLayer::Cleanup), c.started);
        EXPECT_EQ(SocketLayer::cleanups, c.cleanups);
    }
}

TEST(Sockets, TheRealLayerStartsAtOnePointOneAndResolvesLoopback)
{
    ASSERT_TRUE(AfxBackend::SocketStartup());
    const unsigned char loopback[4] = {127, 0, 0, 1};
    // The address is passed as four bytes in network order. The returned hostent belongs to the
    // socket layer and must not be freed. Its name differs between machines, so the test asks only
    // that there is one.
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(loopback), 4, AF_INET);
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->h_name, nullptr);
}

}  // namespace
