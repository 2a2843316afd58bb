// The device context of one WM_PAINT: made at the start of the handler, released at its end.
#pragma once

#include "AfxBackend.h"
#include "CWnd.h"

class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd), m_hDC(AfxBackend::BeginPaint(m_hWnd)) {}
    ~CPaintDC() { AfxBackend::EndPaint(m_hWnd, m_hDC); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon)
    {
        AfxBackend::DrawIcon(m_hDC, x, y, hIcon);
        return TRUE;
    }

private:
    HWND m_hWnd;
    HDC m_hDC;
};
