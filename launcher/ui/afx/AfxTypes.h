// Platform types, messages, notification codes and style bits that the dialog classes and
// the dialog templates are written in. On Windows they come from the platform's own headers;
// elsewhere they are defined here with the same values, so that one template table serves
// both the Linux backend and the Windows resource build.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#else

// BOOL is a plain int, so any nonzero value counts as true; test it directly and do not compare it
// with TRUE. DWORD is unsigned int because long has 64 bits on 64-bit Linux. LONG does follow long
// there, so the size of POINT and RECT must not be relied on.
typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned short WORD;
typedef unsigned int DWORD;
typedef long LONG;
// Message parameters and results are as wide as a pointer because they carry pointers: WM_NOTIFY
// passes an NMHDR* in lParam, and the thunks cast it back. A 32-bit type would cut the address on
// a 64-bit machine.
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef std::intptr_t INT_PTR;
typedef const char* LPCSTR;
typedef char* LPSTR;
// The T names are plain narrow text here; there is no wide variant to switch to.
typedef const char* LPCTSTR;
typedef char* LPTSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Handles are opaque to everything but the backend that made them.
struct HWND__;
struct HICON__;
struct HDC__;
// Each handle points to its own struct type, which is never defined here, so the compiler rejects
// an HDC passed where an HWND is expected.
typedef HWND__* HWND;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef HDC__* HDC;

struct POINT {
    LONG x, y;
};
// As in Win32, right and bottom lie just outside the rectangle, so the width is right - left with
// nothing added.
struct RECT {
    LONG left, top, right, bottom;
};

// Common head of the notification structs. A handler receives a pointer to this and casts it to
// the larger struct that the code implies.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct NMLISTVIEW {
    // Must stay the first member: the NMHDR* in lParam is also the address of the whole struct.
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// The same fields as NMLISTVIEW, and one more after them.
struct NMITEMACTIVATE : NMLISTVIEW {
    UINT uKeyFlags;
};

// mask tells which of the other fields count. To read text, the caller points pszText at its own
// buffer and gives the size, terminator included, in cchTextMax.
struct TCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef TCITEMA TCITEM;

// iItem and iSubItem address the row and column and have no mask bit. stateMask selects the bits
// of state that a change touches; the others keep their value.
struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef LVITEMA LVITEM;

struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
};
typedef LVCOLUMNA LVCOLUMN;

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// Each half is cut to 16 bits first, so a large or negative low part cannot spill into the high
// one. MAKEWPARAM(TB_THUMBTRACK, 30) gives 0x001E0005, from which LOWORD takes 5 and HIWORD 30.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)(((WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))

// Window messages
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ICONERASEBKGND 0x0027
#define WM_QUERYDRAGICON 0x0037
#define WM_NOTIFY 0x004E
#define WM_SETICON 0x0080
#define WM_NCDESTROY 0x0082
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_HSCROLL 0x0114
#define WM_USER 0x0400

// Virtual keys of the dialog manager's keys
#define VK_TAB 0x09
// Page Up; VK_NEXT is Page Down.
#define VK_PRIOR 0x21
#define VK_NEXT 0x22

// Notification codes
#define BN_CLICKED 0
#define LBN_SELCHANGE 1
// Equal to LBN_SELCHANGE; only the control id tells the two apart.
#define CBN_SELCHANGE 1
#define EN_CHANGE 0x0300
// Common-control codes are negative numbers held as UINT, to compare equal with NMHDR::code: 0U -
// 2U wraps to 0xFFFFFFFE.
#define NM_CLICK (0U - 2U)
#define LVN_ITEMCHANGED (0U - 100U - 1U)
#define LVN_COLUMNCLICK (0U - 100U - 8U)
#define TCN_SELCHANGE (0U - 550U - 1U)

// Window styles
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
// Contains the WS_BORDER bit, so test for a caption with (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
// Same bit as WS_GROUP: it means a minimize box on a captioned window and the start of a group on
// a control.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_TABSTOP 0x00010000L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_FIXEDSYS 0x0008L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Control styles
#define BS_PUSHBUTTON 0x00000000L
// The button kinds are numbers, not flags: BS_AUTORADIOBUTTON (9) has the BS_DEFPUSHBUTTON bit
// set. Mask with BS_TYPEMASK and compare the result.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_TYPEMASK 0x0000000FL
#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NUMBER 0x2000L
#define SS_LEFT 0x00000000L
// From here on the low style bits are reused by each control class: 0x0001 is LBS_NOTIFY,
// TBS_AUTOTICKS or LVS_REPORT, depending on the control.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define CBS_DROPDOWN 0x0002L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define TCS_FIXEDWIDTH 0x0400
#define TBS_HORZ 0x0000
#define TBS_AUTOTICKS 0x0001
#define TBS_BOTTOM 0x0000
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_ALIGNLEFT 0x0800

// Buttons
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// List box
#define LB_ERR (-1)
// Also what LB_GETCURSEL returns when nothing is selected, so check for it before using the result
// as an index.
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B

// Combo box
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151

// Tab control
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCIF_TEXT 0x0001

// Trackbar
#define TBM_GETPOS (WM_USER)
// Trackbar messages start at WM_USER, where numbers are private to a window class; sent to another
// kind of window they mean something else.
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// List view
#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVIF_TEXT 0x0001
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVNI_ALL 0x0000
#define LVNI_SELECTED 0x0002
#define LVIR_BOUNDS 0
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
// Extended styles are set with LVM_SETEXTENDEDLISTVIEWSTYLE, never in the window style, where
// 0x0001 is LVS_REPORT.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_FULLROWSELECT 0x00000020

// Message boxes, commands, show modes, metrics, icons
#define MB_OK 0x00000000L
#define MB_ICONEXCLAMATION 0x00000030L
#define IDOK 1
#define IDCANCEL 2
#define SW_HIDE 0
#define SW_SHOW 5
#define SM_CXICON 11
#define SM_CYICON 12
#define ICON_SMALL 0
#define ICON_BIG 1

// Call once before the first dialog; nothing to do outside Windows.
inline void InitCommonControls()
{
}

// SM_CXICON and SM_CYICON: the size the system draws icons at (the backend answers).
int GetSystemMetrics(int nIndex);

#endif

// Ids the framework itself uses (as MFC numbers them).
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif
#ifndef IDC_STATIC
// Shared by labels that no code looks up; a control that must be found by id needs its own.
#define IDC_STATIC (-1)
#endif
