/*
 * Keeps a two-way link between window handles and their objects and routes messages through it.
 * Attach and Detach change m_hWnd and the map together, and the lookups that return a CWnd go
 * through that map. An incoming message enters at AfxDispatchMessage, passes to WindowProc and
 * OnWndMsg, and reaches the backend's default handling when no message map takes it. The message
 * being handled is stored in the object, so that Default can replay it.
 */
#include "CWnd.h"

#include <cstring>
#include <unordered_map>

#include "AfxBackend.h"
#include "AfxTestHooks.h"
#include "CWinApp.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

// Handles and the objects attached to them; touched on the user-interface thread only.
static std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    // Built on first use, so code running during static initialisation finds it ready.
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

std::vector<CWnd*> AfxPermanentObjects()
{
    // A copy, so a caller may attach or detach windows while it walks the list; the pointers last
    // only as long as their objects.
    std::vector<CWnd*> objects;
    for (const auto& entry : PermanentMap())
        objects.push_back(entry.second);
    return objects;
}

CWnd::~CWnd()
{
    // Detaching first means that messages sent during the destruction find no object and get
    // default handling, instead of calling into one that is half destroyed.
    if (m_hWnd != nullptr) {
        HWND hWnd = Detach();
        AfxBackend::DestroyWindow(hWnd);
    }
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // One handle belongs to one object and the reverse: a null handle, an object that already has
    // a window and a handle already taken are refused, with nothing changed.
    if (hWndNew == nullptr || m_hWnd != nullptr || PermanentMap().count(hWndNew) != 0)
        return FALSE;
    m_hWnd = hWndNew;
    PermanentMap()[hWndNew] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr)
        PermanentMap().erase(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // Uses find, not operator[], so that asking about an unknown handle adds no empty entry. Null
    // is never stored as a key and gives null.
    auto it = PermanentMap().find(hWnd);
    return it != PermanentMap().end() ? it->second : nullptr;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    // A control that is already bound, or a null handle from the lookup, makes Attach return
    // FALSE.
    return Attach(AfxBackend::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    // Unlike in the destructor, the object stays attached here, so its own handlers still see the
    // closing messages.
    AfxBackend::DestroyWindow(m_hWnd);  // WM_NCDESTROY detaches this object
    // Does nothing when WM_NCDESTROY has already cleared the handle.
    Detach();
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return m_hWnd != nullptr ? FromHandlePermanent(AfxBackend::GetDlgItem(m_hWnd, nID)) : nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd != nullptr ? AfxBackend::GetDlgCtrlID(m_hWnd) : 0;
}

CWnd* CWnd::GetParent() const
{
    return m_hWnd != nullptr ? FromHandlePermanent(AfxBackend::GetParent(m_hWnd)) : nullptr;
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    if (m_hWnd == nullptr)
        return nullptr;
    // Read before the change, which would lose it. Null can also mean that the old parent has no
    // attached object.
    CWnd* pOld = GetParent();
    AfxBackend::SetParent(m_hWnd, pWndNewParent != nullptr ? pWndNewParent->m_hWnd : nullptr);
    return pOld;
}

CWnd* CWnd::GetOwner() const
{
    // An owner without an attached object gives null; the parent is not tried instead.
    if (m_hWndOwner != nullptr)
        return FromHandlePermanent(m_hWndOwner);
    return GetParent();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (m_hWnd == nullptr)
        return FALSE;
    BOOL wasDisabled = !AfxBackend::IsWindowEnabled(m_hWnd);
    AfxBackend::EnableWindow(m_hWnd, bEnable != FALSE);
    return wasDisabled;
}

CWnd* CWnd::GetFocus()
{
    HWND hWnd = AfxBackend::GetFocus();
    return hWnd != nullptr ? FromHandlePermanent(hWnd) : nullptr;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd != nullptr && AfxBackend::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (m_hWnd == nullptr)
        return FALSE;
    BOOL wasVisible = AfxBackend::IsWindowVisible(m_hWnd);
    AfxBackend::ShowWindow(m_hWnd, nCmdShow);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd != nullptr && AfxBackend::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd != nullptr && AfxBackend::IsIconic(m_hWnd);
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString != nullptr ? lpszString : ""));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (lpszStringBuf == nullptr || nMaxCount <= 0)
        return 0;
    // Leaves a valid empty string when no window answers.
    lpszStringBuf[0] = '\0';
    return static_cast<int>(
        SendMessage(WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(std::string& rString) const
{
    int length = GetWindowTextLength();
    // One character more than the text, for the terminator: a length of 5 gives a buffer of 6, and
    // the 5 characters copied set the final size. Without a window both calls return 0 and the
    // string ends empty.
    rString.assign(static_cast<std::size_t>(length) + 1, '\0');
    int copied = GetWindowText(rString.data(), length + 1);
    rString.resize(static_cast<std::size_t>(copied));
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::GetWindowRect(RECT* lpRect) const
{
    *lpRect = m_hWnd != nullptr ? AfxBackend::GetWindowRect(m_hWnd) : RECT{0, 0, 0, 0};
}

void CWnd::GetClientRect(RECT* lpRect) const
{
    *lpRect = m_hWnd != nullptr ? AfxBackend::GetClientRect(m_hWnd) : RECT{0, 0, 0, 0};
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

void CWnd::RedrawWindow()
{
    if (m_hWnd != nullptr)
        AfxBackend::RedrawWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return m_hWnd != nullptr ? AfxBackend::SendMsg(m_hWnd, message, wParam, lParam) : 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The object's own message map comes first. *pResult is written only when a handler took the
    // message; FALSE sends WindowProc on to the default handling.
    const AFX_MSG msg = {message, wParam, lParam};
    LRESULT result = 0;
    if (OnCmdMsg(msg, result)) {
        *pResult = result;
        return TRUE;
    }
    // Commands no window handles go to the application object, as the Help command does.
    if (message == WM_COMMAND && AfxGetApp() != nullptr && AfxGetApp()->OnCmdMsg(msg, result)) {
        *pResult = result;
        return TRUE;
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd != nullptr ? AfxBackend::DefaultProc(m_hWnd, message, wParam, lParam) : 0;
}

LRESULT CWnd::Default()
{
    // Replays the stored message with its original parameters, so handlers such as OnHScroll can
    // ignore their decoded arguments. Meaningful only while a message is being handled.
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

CWnd* AfxScrollBarFromMessage(const AFX_MSG& msg)
{
    // Null when the message carries no control handle or the control has no object.
    return CWnd::FromHandlePermanent(reinterpret_cast<HWND>(msg.lParam));
}

LRESULT AfxDispatchMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
        return AfxBackend::DefaultProc(hWnd, message, wParam, lParam);

    // Messages nest: a handler may cause another message to its own window, which overwrites
    // m_currentMsg. Putting the outer one back lets a later Default in the outer handler replay
    // the right message. The object must still exist when WindowProc returns.
    const AFX_MSG saved = pWnd->m_currentMsg;
    pWnd->m_currentMsg = {message, wParam, lParam};
    LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    pWnd->m_currentMsg = saved;

    // The window is gone: the object lets go of the handle (it may outlive the window).
    if (message == WM_NCDESTROY) {
        pWnd->Detach();
        // Runs with m_hWnd already null, and pWnd is not used after it.
        pWnd->PostNcDestroy();
    }
    return result;
}

int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // Defaults are filled in before the test seam is consulted, so a hook gets the same strings as
    // the backend would.
    if (lpszCaption == nullptr)
        lpszCaption = AfxGetAppName();
    if (lpszText == nullptr)
        lpszText = "";
    if (afxTestHooks.messageBox != nullptr)
        return afxTestHooks.messageBox(hWndOwner, lpszText, lpszCaption, nType);
    return AfxBackend::ShowMessageBox(hWndOwner, lpszText, lpszCaption, nType);
}
