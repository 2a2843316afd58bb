// A window object: wraps one backend window handle. Objects are attached to their windows
// ("permanent" objects) either when a dialog is made from its template or when
// DoDataExchange binds a control; the backend delivers messages to attached objects only.
// Every operation on an object without a window does nothing and returns 0 / FALSE.
#pragma once

#include <string>
#include <vector>

#include "CCmdTarget.h"

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    BOOL Attach(HWND hWndNew);
    HWND Detach();
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    BOOL DestroyWindow();

    CWnd* GetDlgItem(int nID) const;  // the attached object, or null
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    // The window named as owner when this window was made (for a page: the dialog that
    // created it), whatever its parent is now; its parent when it has no owner.
    CWnd* GetOwner() const;

    BOOL EnableWindow(BOOL bEnable = TRUE);  // returns whether it was disabled before
    // The object of the window with the keyboard focus; null when none has it or the window
    // has no object.
    static CWnd* GetFocus();
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);  // returns whether it was visible before
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;

    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(std::string& rString) const;
    int GetWindowTextLength() const;

    void GetWindowRect(RECT* lpRect) const;
    void GetClientRect(RECT* lpRect) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    void RedrawWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();  // the platform's handling of the message being handled
    virtual void PostNcDestroy() {}

    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    HWND m_hWndOwner = nullptr;

private:
    AFX_MSG m_currentMsg = {0, 0, 0};
    friend LRESULT AfxDispatchMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Every object attached to a window now, in no particular order: for the layer's searches
// over its windows.
std::vector<CWnd*> AfxPermanentObjects();

// The backend's way in: hands a message to the object attached to hWnd, or to the
// platform's default handling when none is.
LRESULT AfxDispatchMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Shows a message box through the test seam or the backend; a null caption stands for the
// program's name.
int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);
