// The user's actions on the launcher's windows and the reading of what a user sees, written
// once per backend: afx/wx/tests/WxDriver.cpp (the controls' own events, and real input
// through XTest, under Xvfb) and afx/win32/tests/Win32Driver.cpp (window messages, and real
// input through SendInput, under Wine). The GUI behaviour suite (this folder) and the demo
// driver (tools/DemoDriver.cpp) use nothing else of a backend.
//
// Everything runs on the one user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "afx/afx.h"

namespace gui {

// Handles whatever is pending.
void Pump();
// Handles events until the condition holds or the time is up (for other processes).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Called by an action whose control the user could not reach (missing, hidden or disabled);
// the action then does nothing. Defined by the program: a test failure in the suite, a
// message in the demo. (Wine's controls would act on a click even when disabled or hidden.)
void ReportUnreachable(const char* action, const CWnd& control);

// The user's actions, by the controls' own notifications.
void Click(CWnd& control);                        // a push button; a check box (toggles it); a radio button
void SelectListEntry(CListBox& list, int index);  // a click on the entry
void SelectTab(CTabCtrl& tab, int index);         // a click on the tab
void ClickListRow(CListCtrl& list, int row);      // row -1: below the last row
// Replaces the box's content with the text.
void TypeText(CEdit& edit, const std::string& text);
// Types the characters one key at a time into the box, all of its text selected first: a
// box that takes digits only refuses the others.
void TypeKeys(CEdit& edit, const std::string& text);
// Types the characters one key at a time into the edit field of a drop-down box, all of its
// text selected first (nothing typed: the text deleted).
void TypeKeys(CComboBox& combo, const std::string& text);

enum class Key { Home, End, PageUp, PageDown, Left, Right, Down };
// A key pressed while the control has the keyboard focus.
void PressKey(CWnd& control, Key key);

// The Tab key, pressed where the keyboard focus is: the dialog manager moves the focus.
void PressTab();
// Whether the control (or a part of it, such as a drop-down box's edit field) has the focus.
bool HasFocus(const CWnd& control);
// The control id of the window with the focus (for messages), -1 when none has it.
int FocusedControlId();

// Real input through the window system's input queue, where a disabled or covered window
// gets nothing. Handled once events are pumped.
void RealClickCentre(CWnd& control);
void RealClickListRow(CListCtrl& list, int row);
// A click of its own on the column's header: after the system's double-click time, so that
// a second click on the same header is not taken with the first as a double click.
void RealClickColumnHeader(CListCtrl& list, int column);
void RealClickTab(CTabCtrl& tab, int index);
// Keys pressed together, as real input to whatever has the focus. May be given from any
// thread, also while the user-interface thread is busy; handled once events are pumped.
enum class KeyChord { Escape, CtrlTab, CtrlShiftTab, CtrlPageDown, CtrlPageUp };
void RealKeys(KeyChord chord);

// What the display shows over a control's window rectangle, read back from the window
// system, so that a test sees what was painted rather than what a control's state says. The
// area is taken on the user-interface thread; the pixels (0xRRGGBB, row by row) may be read
// from any thread, also while that one is busy.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;  // screen coordinates
    const void* window = nullptr;             // the control's own window
};
ScreenArea AreaOf(const CWnd& control);
std::vector<std::uint32_t> ReadScreen(const ScreenArea& area);

// The slider's thumb held down with the mouse, moved, and let go at the end.
class ThumbDrag {
public:
    explicit ThumbDrag(CSliderCtrl& slider);
    ~ThumbDrag();                     // lets go, if Release was not called
    void MoveBy(int percentOfWidth);  // the pointer, along the slider
    void Release();

private:
    CSliderCtrl& m_slider;
    int m_x = 0, m_y = 0;
    bool m_held = false;
};

struct MessageBoxSeen {
    std::string text;
    std::string caption;
};
// Real message boxes of this thread, closed by a click on their OK button as soon as they
// show; each one's text and caption are recorded first.
class RealMessageBoxes {
public:
    RealMessageBoxes();
    ~RealMessageBoxes();
    const std::vector<MessageBoxSeen>& Seen() const;
};

// Runs the action once from inside the next modal loop (a dialog's or a message box's), once
// its window shows; never after this object has gone.
class DuringNextModalLoop {
public:
    explicit DuringNextModalLoop(std::function<void()> action);
    ~DuringNextModalLoop();
};

// The program's top-level windows (dialogs and message boxes) that exist now.
int TopLevelWindows();
// Whether the dialog runs modally now.
bool IsModal(const CWnd& dialog);
// Whether the window shows the program's icon (icon 128), big and small.
bool ShowsProgramIcon(const CWnd& dialog);

// How a player leaves a dialog: the Escape or Enter key, or the close box.
enum class WayOut { Escape, Enter, CloseBox };
void Leave(CWnd& dialog, WayOut way);

// A main window made by the test: waits until it shows and has the keyboard.
void WaitUntilShown(CWnd& topLevel);

}  // namespace gui
