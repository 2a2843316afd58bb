// The common controls: tab control, trackbar and list view, thin objects over their
// windows' messages (see AfxBackend.h for what every backend answers).
#pragma once

#include <string>

#include "CWnd.h"

// Each call becomes one message to the tab window, so the object must be attached first. Without a
// window SendMessage yields 0, which as an index also means the first tab.
class CTabCtrl : public CWnd {
public:
    // Inserts a text-only tab; returns its index or -1.
    LONG InsertItem(int nItem, LPCTSTR lpszItem)
    {
        // Zeroed so that the fields the mask leaves out have defined values. The const_cast is
        // needed because the same structure also serves for reading, where pszText is an output
        // buffer.
        TCITEM item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPTSTR>(lpszItem);
        return static_cast<LONG>(
            SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    // The caller sets the mask beforehand, and for text also the buffer and its size.
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const
    {
        return static_cast<BOOL>(
            SendMessage(TCM_GETITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int nItem) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(nItem))); }
};

// A trackbar whose range, position and tick marks live in the window; the object itself keeps no
// copy, so values set before attaching are lost.
class CSliderCtrl : public CWnd {
public:
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        // Both ends travel in one value, the minimum in the low 16 bits and the maximum above it:
        // 1 to 10 becomes 0x000A0001. The mask stops a negative minimum from spilling into the
        // maximum's bits. Each end must fit in 16 bits.
        SendMessage(TBM_SETRANGE, static_cast<WPARAM>(bRedraw), static_cast<LPARAM>((nMin & 0xffff) | (nMax << 16)));
    }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(nPos)); }
    void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, static_cast<WPARAM>(bRedraw)); }
    BOOL SetTic(int nTic) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, static_cast<LPARAM>(nTic))); }
    int GetTic(int nTic) const { return static_cast<int>(SendMessage(TBM_GETTIC, static_cast<WPARAM>(nTic))); }
    UINT GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
    int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, static_cast<LPARAM>(nSize))); }
    int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
};

// A list view whose rows, columns and item data live in the window. Cells are addressed by row and
// subitem, subitem 0 being the item's own text.
class CListCtrl : public CWnd {
public:
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1)
    {
        LVCOLUMN column = {};
        // The default width of -1 leaves LVCF_WIDTH out, so the cx set below is ignored; 0 counts
        // as a real width.
        column.mask = LVCF_FMT | LVCF_TEXT | (nWidth >= 0 ? LVCF_WIDTH : 0);
        column.fmt = nFormat;
        column.cx = nWidth;
        column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
        return static_cast<int>(
            SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)));
    }
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const
    {
        return static_cast<BOOL>(
            SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    DWORD SetExtendedStyle(DWORD dwNewStyle)
    {
        // A wParam of 0 means no mask: the whole extended style is replaced, so to add one bit,
        // combine it with GetExtendedStyle first.
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }

    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // The caller fills in the structure, including the mask that says which fields count.
    int InsertItem(const LVITEM* pItem)
    {
        return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    int InsertItem(int nItem, LPCTSTR lpszItem)
    {
        LVITEM item = {};
        item.mask = LVIF_TEXT;
        item.iItem = nItem;
        item.pszText = const_cast<LPTSTR>(lpszItem);
        return InsertItem(&item);
    }
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
    {
        // No mask or iItem is needed: this message takes the row from wParam and always concerns
        // text.
        LVITEM item = {};
        item.iSubItem = nSubItem;
        item.pszText = const_cast<LPTSTR>(lpszText);
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
    {
        LVITEM item = {};
        item.iSubItem = nSubItem;
        item.pszText = lpszText;
        // The size includes the terminator, so nLen of 10 leaves room for 9 characters.
        item.cchTextMax = nLen;
        return static_cast<int>(
            SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    std::string GetItemText(int nItem, int nSubItem) const
    {
        // Text is cut to 1023 characters. Starting empty gives an empty string when there is no
        // window.
        char buffer[1024] = "";
        GetItemText(nItem, nSubItem, buffer, static_cast<int>(sizeof buffer));
        return buffer;
    }
    DWORD_PTR GetItemData(int nItem) const
    {
        LVITEM item = {};
        item.mask = LVIF_PARAM;
        item.iItem = nItem;
        // 0 stands for a failed read as well as for stored data of 0, so callers that must tell
        // them apart should store nonzero values.
        if (!SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
            return 0;
        return static_cast<DWORD_PTR>(item.lParam);
    }
    BOOL SetItemData(int nItem, DWORD_PTR dwData)
    {
        LVITEM item = {};
        item.mask = LVIF_PARAM;
        item.iItem = nItem;
        item.lParam = static_cast<LPARAM>(dwData);
        return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask)
    {
        LVITEM item = {};
        // Only the bits in nMask change: nState 0 with LVIS_SELECTED as the mask deselects the
        // item and leaves its focus alone.
        item.state = nState;
        item.stateMask = nMask;
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    // The search starts after nItem, so -1 begins at the top. To visit all matches, pass each
    // result back in until -1 is returned; this needs an attached window, as without one the
    // answer is 0.
    int GetNextItem(int nItem, int nFlags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nFlags)));
    }
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
};
