/*
 * Finds the tab control that a page key applies to by climbing the parent windows from the focus,
 * then selects the neighbouring page, tells the owning dialog and moves the focus into the page.
 * The dialog does the actual showing and hiding in its TCN_SELCHANGE handler, so the page to focus
 * is looked up only after that notification returns.
 */
#include "TabPageKeys.h"

#include "AfxBackend.h"
#include "CommonControls.h"
#include "CWnd.h"

bool AfxIsTabPageKey(UINT virtualKey, bool ctrl, bool alt)
{
    // Shift is not tested here; it only sets the direction later.
    return ctrl && !alt && (virtualKey == VK_TAB || virtualKey == VK_NEXT || virtualKey == VK_PRIOR);
}

static CTabCtrl* TabControl(HWND hWnd)
{
    return dynamic_cast<CTabCtrl*>(CWnd::FromHandlePermanent(hWnd));
}

// The tab control of the top-level dialog itself, not one inside a page.
static CTabCtrl* TopLevelTabControl(HWND hDialog)
{
    for (CWnd* pWnd : AfxPermanentObjects()) {
        CTabCtrl* pTab = dynamic_cast<CTabCtrl*>(pWnd);
        // Only a direct child of the dialog counts, since a page's tab control has the page as its
        // parent.
        if (pTab != nullptr && AfxBackend::GetParent(pTab->m_hWnd) == hDialog)
            return pTab;
    }
    return nullptr;
}

static CTabCtrl* TabControlOfFocus(HWND hFocus)
{
    // Climbing from the focus outwards meets the innermost tab control first. When the climb ends
    // without one, hWnd is the top-level window.
    HWND hWnd = hFocus;
    for (HWND hParent; hWnd != nullptr; hWnd = hParent) {
        if (CTabCtrl* pTab = TabControl(hWnd))
            return pTab;  // the strip itself has the focus
        hParent = AfxBackend::GetParent(hWnd);
        if (hParent == nullptr)
            break;
        if (CTabCtrl* pTab = TabControl(hParent))
            return pTab;  // hWnd is one of its pages
    }
    return hWnd != nullptr ? TopLevelTabControl(hWnd) : nullptr;
}

// The page shown in the tab control now: a dialog the tab control was given as parent.
static HWND ShownPage(const CTabCtrl& tab)
{
    for (CWnd* pWnd : AfxPermanentObjects())
        if (pWnd->m_hWnd != nullptr && AfxBackend::GetParent(pWnd->m_hWnd) == tab.m_hWnd &&
            AfxBackend::IsWindowVisible(pWnd->m_hWnd))
            return pWnd->m_hWnd;
    return nullptr;
}

bool AfxTabPageKey(HWND hFocus, UINT virtualKey, bool shift)
{
    CTabCtrl* pTab = TabControlOfFocus(hFocus);
    const int count = pTab != nullptr ? pTab->GetItemCount() : 0;
    if (count == 0)
        return false;
    const bool next = virtualKey == VK_NEXT || (virtualKey == VK_TAB && !shift);
    const int current = pTab->GetCurSel();
    // Adding count - 1 steps back without going negative: with 3 pages, next from 2 gives 3 % 3 =
    // 0 and previous from 0 gives 2 % 3 = 2. With no selection, page 0 is taken.
    const int page = current < 0 ? 0 : (current + (next ? 1 : count - 1)) % count;
    pTab->SetCurSel(page);

    HWND hDialog = AfxBackend::GetParent(pTab->m_hWnd);
    // Selecting a page by message sends no TCN_SELCHANGE, so it is sent here. The send is
    // synchronous, which lets the header live on the stack.
    NMHDR header = {};
    header.hwndFrom = pTab->m_hWnd;
    header.idFrom = static_cast<UINT_PTR>(pTab->GetDlgCtrlID());
    header.code = TCN_SELCHANGE;
    if (hDialog != nullptr)
        AfxBackend::SendMsg(hDialog, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));

    // With no visible page or no tab stop in it the focus stays put, and the key still counts as
    // handled.
    if (HWND hPage = ShownPage(*pTab))
        if (HWND hFirst = AfxBackend::FirstDlgTabStop(hPage))
            AfxBackend::GotoDlgCtrl(hPage, hFirst);
    return true;
}
