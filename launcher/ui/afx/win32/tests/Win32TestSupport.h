// What the Windows GUI tests share, by window handle: the user's actions as window messages
// (refused when the user could not reach the control), reading controls back, message boxes
// (captured, or real ones closed by their OK button), and the dialog templates in the
// program's resources. The GUI behaviour suite reaches them through the driver
// (Win32Driver.cpp); the backend's own tests use them directly.
//
// Everything runs on the test's one thread: a message sent to a window of this thread is
// handled before SendMessage returns, so no waiting is needed for the windows themselves.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "afx/afx.h"

namespace wintest {

// Handles every message waiting in this thread's queue.
void Pump();
// Handles messages until the condition holds or the time is up (for other processes).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Whether a player could reach the window: it and every parent shown, and it enabled.
bool Reachable(HWND hWnd);
inline bool Reachable(const CWnd& wnd)
{
    return Reachable(wnd.m_hWnd);
}

// The user's actions. Each refuses (a test failure, nothing sent) a control the user could
// not reach; Wine's controls would act on BM_CLICK even when disabled or hidden.
void Click(HWND button);
inline void Click(const CWnd& button)
{
    Click(button.m_hWnd);
}
void ClickAt(HWND window, POINT inClient);    // the left button down and up at that point
void PressKey(HWND window, UINT virtualKey);  // down and up, as the focused window gets them
// Replaces the box's content as a player would: all selected, then one WM_CHAR per
// character (a backspace for an empty text).
void TypeText(HWND edit, const std::string& text);
void SelectTab(const CTabCtrl& tab, int index);         // a click on the tab
void SelectListEntry(const CListBox& list, int index);  // a click on the entry
void ClickListRow(const CListCtrl& list, int row);      // row -1: below the last row

// A real click: the mouse moved to the point and pressed through the system's input queue,
// where a disabled or covered window gets nothing. Handled once the messages are pumped.
void RealClick(HWND window, POINT inClient);
void RealClickCentre(HWND window);
inline void RealClickCentre(const CWnd& wnd)
{
    RealClickCentre(wnd.m_hWnd);
}

std::string Text(HWND hWnd);
inline std::string Text(const CWnd& wnd)
{
    return Text(wnd.m_hWnd);
}
bool Shown(const CWnd& wnd);
bool Enabled(const CWnd& wnd);
std::string ClassName(HWND hWnd);

using gui::MessageBoxSeen;

// Real message boxes of this thread, closed by a click on OK as soon as they are up; each
// one's text and caption are recorded first.
class ClosedMessageBoxes {
public:
    ClosedMessageBoxes();
    ~ClosedMessageBoxes();
    const std::vector<MessageBoxSeen>& Seen() const;
};

// Runs `action` once from inside the next modal loop (a dialog's or a message box's).
void DuringNextModalLoop(std::function<void()> action);
// Forgets an action that has not run yet.
void CancelModalLoopAction();

// A dialog template as the program's resources hold it (DLGTEMPLATEEX), decoded.
struct TemplateControl {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    int id;
    std::string className;  // predefined classes by name: "Button", "Edit", ...
    std::string text;
};
struct TemplateDialog {
    bool found = false;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    std::string caption;
    WORD pointSize = 0;
    std::string fontFace;
    std::vector<TemplateControl> controls;
};
TemplateDialog ReadDialogResource(UINT id);

std::string ProgramFolder();  // the folder of the running test program

}  // namespace wintest
