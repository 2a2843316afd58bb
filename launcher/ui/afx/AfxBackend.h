// The backend interface: everything of the layer that touches a window system goes through
// the functions below, implemented once per platform (afx/wx for Linux, afx/win32 for
// Windows). The rest of the layer, the control classes included, is platform-neutral.
//
// Conventions every backend keeps:
// - A window handle is the backend's own; the layer never looks inside it.
// - Messages reach the layer through AfxDispatchMessage (CWnd.h) in the Win32 form:
//     WM_INITDIALOG  once, after the dialog's controls exist and its object is attached;
//     WM_COMMAND     wParam = MAKEWPARAM(control id, notification code), lParam = control
//                    handle; BN_CLICKED from buttons, check boxes and radio buttons on a
//                    click by the user, LBN_SELCHANGE from a list box (LBS_NOTIFY) when the
//                    user changes its selection; IDOK / IDCANCEL (code 0) for Enter and for
//                    Escape or the close box of a top-level dialog;
//     WM_NOTIFY      lParam = NMHDR*: TCN_SELCHANGE from a tab control when the user picks a
//                    tab; NM_CLICK (an NMITEMACTIVATE, iItem = row hit or -1) from a list
//                    view on every click of the left button inside its rows area;
//                    LVN_COLUMNCLICK (an NMLISTVIEW, iItem = -1, iSubItem = the column)
//                    from a list view when the user clicks a column's header;
//     WM_HSCROLL     wParam = MAKEWPARAM(TB_* code, position), lParam = trackbar handle,
//                    on every movement by mouse or keyboard (dragging included: TB_THUMBTRACK),
//                    followed by TB_ENDTRACK;
//     WM_PAINT       when a dialog needs painting (the handler may use CPaintDC);
//     WM_DESTROY, then WM_NCDESTROY   for every window with an attached object, when the
//                    window goes (a parent before its children).
//   Each is sent to the dialog that holds the control (the dialog the template made it in),
//   whatever window the control's dialog has been re-parented to since.
// - Like Win32, a change made by the program (through SendMsg or the functions below) sends
//   no notification.
// - Text is narrow: the system's 8-bit code page on Windows, UTF-8 on Linux (bytes that are
//   not UTF-8 survive the round trip through a control unchanged).
#pragma once

#include <string>

#include "AfxTypes.h"
#include "Resources.h"

class CWnd;

namespace AfxBackend {

// Start-up before InitInstance and clean-up after ExitInstance. Startup fails when no
// window system is reachable (e.g. no display).
bool Startup(int& argc, char** argv);
void Shutdown();

// The full file name of the running program.
std::string ModuleFileName();

// The socket layer at version 1.1 (Windows: WSAStartup, released at exit).
bool SocketStartup();

// Makes a dialog window and its controls from a template, owned by hWndOwner (may be null).
// Before any message reaches it, pDialog is attached to the new window (CWnd::Attach); then
// WM_INITDIALOG is delivered. Shown at once when the template has WS_VISIBLE. Returns the
// window, or null when it could not be made.
HWND CreateDialogWindow(const AfxDialogTemplate& dlg, HWND hWndOwner, CWnd* pDialog);

// Makes the dialog as CreateDialogWindow does, shows it and runs a modal loop until
// EndModalDialog; destroys the window and returns the result given there, or -1 when the
// window could not be made.
int RunModalDialog(const AfxDialogTemplate& dlg, HWND hWndOwner, CWnd* pDialog);
void EndModalDialog(HWND hWnd, int nResult);

void DestroyWindow(HWND hWnd);

HWND GetDlgItem(HWND hDlg, int nID);  // null when the dialog has no such control
int GetDlgCtrlID(HWND hWnd);
HWND GetParent(HWND hWnd);
// Makes hWndParent the window's parent. A dialog given a tab control as parent is placed
// in the tab control's display area (below the tabs) and keeps its own size.
void SetParent(HWND hWnd, HWND hWndParent);

// The keyboard focus and the dialog manager's moves of it (WM_NEXTDLGCTL). GetFocus is the
// control or dialog that has it (a drop-down box, not its edit field), null when no window of
// the program has it. The tab stops of a dialog are its controls with WS_TABSTOP and its set
// radio buttons, shown and enabled, in the order of its template; a shown page's stops count
// in its place among its owner's. NextDlgCtrl moves the focus from the focused control to the
// next (previous) tab stop of hDlg, round the end; GotoDlgCtrl gives it to hCtl;
// FirstDlgTabStop is hDlg's first tab stop, null when it has none.
HWND GetFocus();
void NextDlgCtrl(HWND hDlg, bool previous);
void GotoDlgCtrl(HWND hDlg, HWND hCtl);
HWND FirstDlgTabStop(HWND hDlg);

void EnableWindow(HWND hWnd, bool bEnable);
bool IsWindowEnabled(HWND hWnd);           // the window's own state
void ShowWindow(HWND hWnd, int nCmdShow);  // SW_SHOW or SW_HIDE
bool IsWindowVisible(HWND hWnd);           // shown, and every parent shown
bool IsIconic(HWND hWnd);
RECT GetWindowRect(HWND hWnd);  // screen coordinates, border included
RECT GetClientRect(HWND hWnd);  // left and top are 0
void RedrawWindow(HWND hWnd);

// The window and control messages the layer's classes send, with their Win32 meaning:
// WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETICON for every window, and
//   button     BM_GETCHECK, BM_SETCHECK
//   list box   LB_ADDSTRING, LB_RESETCONTENT, LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL,
//              LB_GETTEXT, LB_GETTEXTLEN
//   combo box  CB_ADDSTRING, CB_RESETCONTENT, CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL,
//              CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA, CB_SETITEMDATA
//   tab        TCM_INSERTITEM (TCIF_TEXT), TCM_GETITEM (TCIF_TEXT), TCM_GETITEMCOUNT,
//              TCM_GETCURSEL, TCM_SETCURSEL
//   trackbar   TBM_SETRANGE, TBM_GETRANGEMIN, TBM_GETRANGEMAX, TBM_SETPOS, TBM_GETPOS,
//              TBM_CLEARTICS, TBM_SETTIC, TBM_GETTIC, TBM_GETNUMTICS, TBM_SETPAGESIZE,
//              TBM_GETPAGESIZE
//   list view  LVM_INSERTCOLUMN, LVM_GETCOLUMN (LVCF_FMT, LVCF_WIDTH, LVCF_TEXT),
//              LVM_INSERTITEM, LVM_SETITEMTEXT, LVM_GETITEMTEXT, LVM_GETITEM / LVM_SETITEM
//              (LVIF_PARAM), LVM_GETITEMCOUNT, LVM_DELETEITEM,
//              LVM_GETNEXTITEM (LVNI_SELECTED), LVM_SETITEMSTATE,
//              LVM_SETEXTENDEDLISTVIEWSTYLE, LVM_GETEXTENDEDLISTVIEWSTYLE
// Anything else sent to one of the layer's dialogs goes to AfxDispatchMessage.
LRESULT SendMsg(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// What a window does with a message its object does not handle.
LRESULT DefaultProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Icons from the resource table (AfxFindIcon); shared, never freed.
HICON LoadIconResource(UINT nID);

// Painting inside WM_PAINT.
HDC BeginPaint(HWND hWnd);
void EndPaint(HWND hWnd, HDC hDC);
void DrawIcon(HDC hDC, int x, int y, HICON hIcon);

// A modal message box; returns IDOK.
int ShowMessageBox(HWND hWndOwner, const char* text, const char* caption, UINT type);

// The busy state around work that blocks the user-interface thread: the wait cursor shows,
// and input given meanwhile is dropped when it ends instead of being handled afterwards.
void BeginWaitCursor();
void EndWaitCursor();

}  // namespace AfxBackend
