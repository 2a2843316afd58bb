// Dialogs from the templates in the program's resources, and the way their messages reach
// the layer. Each dialog made here is subclassed as soon as the dialog manager first calls
// its dialog procedure (for a template with a font that is WM_SETFONT, before any control
// exists): its object is attached then, so every later message, WM_INITDIALOG first, goes
// through AfxDispatchMessage, and what an object leaves unhandled goes on to the dialog
// manager's own procedure (DefaultProc). The dialog procedure itself handles nothing
// afterwards. The template's controls are subclassed too, for their WM_DESTROY and
// WM_NCDESTROY only, so that the objects bound to them let go of their handles when the
// dialog goes.
#include <unordered_map>

#include "../AfxBackend.h"
#include "../CWnd.h"
#include "../TabPageKeys.h"
#include "Win32Windows.h"

namespace AfxWin32 {

// Subclassed windows and what they had before; touched on the user-interface thread only.
static std::unordered_map<HWND, WNDPROC>& Originals()
{
    static std::unordered_map<HWND, WNDPROC> originals;
    return originals;
}

// The object waiting for the dialog that is being made.
static CWnd* g_pPending = nullptr;

HINSTANCE ResourceModule()
{
    return GetModuleHandleA(nullptr);
}

WNDPROC OriginalProc(HWND hWnd)
{
    auto it = Originals().find(hWnd);
    return it != Originals().end() ? it->second : nullptr;
}

static void Subclass(HWND hWnd, WNDPROC proc)
{
    Originals()[hWnd] =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

static void Unsubclass(HWND hWnd)
{
    auto it = Originals().find(hWnd);
    if (it == Originals().end())
        return;
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
    Originals().erase(it);
}

static bool IsClass(HWND hWnd, const char* className)
{
    char name[32] = "";
    GetClassNameA(hWnd, name, sizeof name);
    return lstrcmpiA(name, className) == 0;
}

static bool IsTabPageKeyDown(UINT message, WPARAM wParam)
{
    return message == WM_KEYDOWN &&
        AfxIsTabPageKey(static_cast<UINT>(wParam), GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
}

static LRESULT CALLBACK ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page keys reach the focused control, past the dialog manager, which would take
    // Ctrl+Tab for Tab; the control does not see them.
    if (message == WM_GETDLGCODE && lParam != 0) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        const LRESULT code = CallWindowProcA(OriginalProc(hWnd), hWnd, message, wParam, lParam);
        return IsTabPageKeyDown(key->message, key->wParam) ? code | DLGC_WANTMESSAGE : code;
    }
    if (IsTabPageKeyDown(message, wParam) && AfxTabPageKey(hWnd, static_cast<UINT>(wParam), GetKeyState(VK_SHIFT) < 0))
        return 0;
    if (message != WM_DESTROY && message != WM_NCDESTROY)
        return CallWindowProcA(OriginalProc(hWnd), hWnd, message, wParam, lParam);
    LRESULT result = AfxDispatchMessage(hWnd, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        Unsubclass(hWnd);
    return result;
}

// The dialog's direct children are the template's controls as long as WM_INITDIALOG has
// not run (pages put into a tab control later are dialogs of their own). A drop-down box's
// edit field, which takes the focus in its place, is subclassed too, for the page keys.
static void SubclassControls(HWND hDlg)
{
    for (HWND child = GetWindow(hDlg, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (OriginalProc(child) == nullptr)
            Subclass(child, ControlProc);
        if (IsClass(child, "ComboBox"))
            if (HWND edit = FindWindowExA(child, nullptr, "Edit", nullptr);
                edit != nullptr && OriginalProc(edit) == nullptr)
                Subclass(edit, ControlProc);
    }
}

static LRESULT CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SubclassControls(hWnd);
    LRESULT result = AfxDispatchMessage(hWnd, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        Unsubclass(hWnd);
    return result;
}

// The procedure named in CreateDialogParam and DialogBoxParam. Its first call for a new
// dialog attaches the waiting object and subclasses the window; after that the dialog
// manager calls it only from DefaultProc, for messages the object left to the platform.
static INT_PTR CALLBACK TemplateDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OriginalProc(hWnd) != nullptr || g_pPending == nullptr)
        return FALSE;
    CWnd* pDialog = g_pPending;
    g_pPending = nullptr;
    if (!pDialog->Attach(hWnd))
        return FALSE;
    Subclass(hWnd, DialogProc);
    // A template without a font: the first message is WM_INITDIALOG itself.
    if (message == WM_INITDIALOG)
        return DialogProc(hWnd, message, wParam, lParam);
    return FALSE;
}

// Makes the dialog through `make` with pDialog waiting for it; nested dialogs (pages made
// in a dialog's WM_INITDIALOG) each wait in turn.
template <class Make> static auto WithPendingDialog(CWnd* pDialog, Make make)
{
    CWnd* saved = g_pPending;
    g_pPending = pDialog;
    auto result = make();
    g_pPending = saved;
    return result;
}

// Puts the dialogs inside a tab control at the top left of its display area, below the
// tabs. The area moves down when the first tabs arrive, which is usually after the pages.
static void PlacePages(HWND hTab)
{
    RECT area;
    ::GetClientRect(hTab, &area);
    SendMessageA(hTab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (HWND child = GetWindow(hTab, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (IsClass(child, "#32770"))
            SetWindowPos(child, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace AfxWin32

using namespace AfxWin32;

HWND AfxBackend::CreateDialogWindow(const AfxDialogTemplate& dlg, HWND hWndOwner, CWnd* pDialog)
{
    // Shown by the dialog manager itself when the template has WS_VISIBLE.
    return WithPendingDialog(pDialog, [&] {
        return CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(dlg.id), hWndOwner, TemplateDialogProc, 0);
    });
}

int AfxBackend::RunModalDialog(const AfxDialogTemplate& dlg, HWND hWndOwner, CWnd* pDialog)
{
    INT_PTR result = WithPendingDialog(pDialog, [&] {
        return DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(dlg.id), hWndOwner, TemplateDialogProc, 0);
    });
    return static_cast<int>(result);
}

void AfxBackend::EndModalDialog(HWND hWnd, int nResult)
{
    ::EndDialog(hWnd, nResult);
}

void AfxBackend::DestroyWindow(HWND hWnd)
{
    if (hWnd != nullptr)
        ::DestroyWindow(hWnd);
}

HWND AfxBackend::GetDlgItem(HWND hDlg, int nID)
{
    return ::GetDlgItem(hDlg, nID);
}

int AfxBackend::GetDlgCtrlID(HWND hWnd)
{
    return ::GetDlgCtrlID(hWnd);
}

// A top-level window has no parent; Win32's GetParent would name its owner.
HWND AfxBackend::GetParent(HWND hWnd)
{
    if ((GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) == 0)
        return nullptr;
    return ::GetParent(hWnd);
}

void AfxBackend::SetParent(HWND hWnd, HWND hWndParent)
{
    LONG style = GetWindowLongA(hWnd, GWL_STYLE);
    if (hWndParent != nullptr) {
        // Win32 wants a pop-up turned into a child before it is given a parent window.
        SetWindowLongA(hWnd, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
    } else {
        SetWindowLongA(hWnd, GWL_STYLE, (style & ~WS_CHILD) | WS_POPUP);
    }
    ::SetParent(hWnd, hWndParent);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (hWndParent == nullptr || !IsClass(hWndParent, WC_TABCONTROLA))
        return;

    // A page in a tab control: the Tab key walks from the tab strip into the page's
    // controls, the tab control leaves the page's area alone when it paints, and the page
    // keeps its own size at the top left of the display area below the tabs. The tab control
    // is no tab stop, so it goes to the end of its dialog's tab order (the z-order): the
    // page's controls follow the dialog's own tab stops, and the dialog's first focus is the
    // first of those, as in a dialog whose pages take no part in the Tab key. (No sibling
    // overlaps a tab control in the templates, so nothing changes on the screen.)
    SetWindowLongA(hWnd, GWL_EXSTYLE, GetWindowLongA(hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    SetWindowLongA(hWndParent, GWL_EXSTYLE, GetWindowLongA(hWndParent, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    SetWindowLongA(hWndParent, GWL_STYLE, GetWindowLongA(hWndParent, GWL_STYLE) | WS_CLIPCHILDREN);
    SetWindowPos(hWndParent, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PlacePages(hWndParent);
}

// The focus may be on a part of a control (a drop-down box's edit field): the control is
// the window above it whose parent is a dialog.
HWND AfxBackend::GetFocus()
{
    HWND focus = ::GetFocus();
    for (HWND hWnd = focus; hWnd != nullptr; hWnd = ::GetAncestor(hWnd, GA_PARENT)) {
        HWND parent = ::GetAncestor(hWnd, GA_PARENT);
        if (parent != nullptr && IsClass(parent, "#32770"))
            return hWnd;
    }
    return focus;
}

void AfxBackend::NextDlgCtrl(HWND hDlg, bool previous)
{
    SendMessageA(hDlg, WM_NEXTDLGCTL, previous ? TRUE : FALSE, FALSE);
}

void AfxBackend::GotoDlgCtrl(HWND hDlg, HWND hCtl)
{
    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hCtl), TRUE);
}

HWND AfxBackend::FirstDlgTabStop(HWND hDlg)
{
    HWND first = ::GetNextDlgTabItem(hDlg, nullptr, FALSE);
    return first != nullptr && first != hDlg && ::IsWindowEnabled(first) && ::IsWindowVisible(first) ? first : nullptr;
}

void AfxBackend::EnableWindow(HWND hWnd, bool bEnable)
{
    ::EnableWindow(hWnd, bEnable ? TRUE : FALSE);
}

bool AfxBackend::IsWindowEnabled(HWND hWnd)
{
    return ::IsWindowEnabled(hWnd) != FALSE;
}

void AfxBackend::ShowWindow(HWND hWnd, int nCmdShow)
{
    ::ShowWindow(hWnd, nCmdShow);
}

bool AfxBackend::IsWindowVisible(HWND hWnd)
{
    return ::IsWindowVisible(hWnd) != FALSE;
}

bool AfxBackend::IsIconic(HWND hWnd)
{
    return ::IsIconic(hWnd) != FALSE;
}

RECT AfxBackend::GetWindowRect(HWND hWnd)
{
    RECT rect = {0, 0, 0, 0};
    ::GetWindowRect(hWnd, &rect);
    return rect;
}

RECT AfxBackend::GetClientRect(HWND hWnd)
{
    RECT rect = {0, 0, 0, 0};
    ::GetClientRect(hWnd, &rect);
    return rect;
}

void AfxBackend::RedrawWindow(HWND hWnd)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The controls are the platform's own and the dialogs are subclassed: every message goes
// to its window as it stands. A new tab may push the display area down, and the pages in
// it follow.
LRESULT AfxBackend::SendMsg(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = SendMessageA(hWnd, message, wParam, lParam);
    if (message == TCM_INSERTITEMA)
        PlacePages(hWnd);
    return result;
}

LRESULT AfxBackend::DefaultProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WNDPROC original = OriginalProc(hWnd))
        return CallWindowProcA(original, hWnd, message, wParam, lParam);
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
