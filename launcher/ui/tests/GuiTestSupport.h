// What the GUI tests share: a main window over a map list of the test's own, the windows
// behind the dialog objects, user actions by events and by real input, the captured message
// boxes and engine starts, and the stand-in engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/window.h>

#include "CClientDlg.h"
#include "CLauncherDlg.h"
#include "CServerDlg.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "afx/wx/WxWindows.h"

class wxListCtrl;
class wxNotebook;
class wxSlider;

namespace gui {

template <class T = wxWindow>
T* Native(const CWnd& wnd)
{
    return dynamic_cast<T*>(AfxWx::Window(wnd.m_hWnd));
}
wxNotebook* Strip(const CTabCtrl& tab);  // the tab control's strip of tabs

// Handles whatever is pending; then waits for a condition, handling events meanwhile.
void Pump();
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A folder of the test's own, made the working directory; removed at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    void Write(const std::string& name, const std::string& content) const;
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
    std::string m_previous;
};

// The user's actions as the controls' own events, after checking that the user could
// reach the control (shown and enabled).
void Click(CWnd& button);
void Toggle(CButton& checkBox);
void PickRadio(CButton& radio);
void SelectListEntry(CListBox& list, int index);
void SelectTab(CTabCtrl& tab, int index);
void MoveSlider(CSliderCtrl& slider, int position, wxEventType how);
void ClickListRow(CListCtrl& list, int row);  // row -1: below the last row
void TypeText(CEdit& edit, const std::string& text);

// Real input through the X server (XTest).
void RealClick(wxWindow* window, wxPoint inWindow);
void RealClickCentre(wxWindow* window);

struct MessageBoxSeen {
    std::string text;
    std::string caption;
};
// Message boxes are captured, not shown, while an object of this lives.
class CapturedMessageBoxes {
public:
    CapturedMessageBoxes();
    ~CapturedMessageBoxes();
    const std::vector<MessageBoxSeen>& Seen() const;
};

// Engine starts are captured (the command lines), not made, while an object of this lives.
class CapturedEngineStarts {
public:
    CapturedEngineStarts();
    ~CapturedEngineStarts();
    const std::vector<std::string>& Lines() const;
};

// The stand-in engine: its command-line log, and servers of the test's own.
std::string StandInProgram();
class StandIns {
public:
    explicit StandIns(const ScratchFolder& folder);
    ~StandIns();  // ends every stand-in this test process started
    // The lines the stand-in recorded, in order.
    std::vector<std::string> RecordedLines() const;
    bool WaitForLines(std::size_t count) const;
    // Starts a hosting stand-in with a server command line and waits until it answers.
    void Host(const std::string& serverArguments, const std::string& environment = "");

private:
    const ScratchFolder& m_folder;
    std::string m_log;
    std::vector<int> m_hosts;
};

// A main window made from its template, over the given map list (none when empty).
class LauncherWindow {
public:
    explicit LauncherWindow(const std::string& mapList);
    ~LauncherWindow();
    CLauncherDlg& Main() { return *m_dlg; }
    CServerDlg& Server() { return *m_dlg->m_pServerDlg; }
    CClientDlg& Client() { return *m_dlg->m_pClientDlg; }
    SVGameTypeDlg& GameType() { return *Server().m_pGameTypeDlg; }
    SVGameOptDlg& GameOptions() { return *Server().m_pGameOptDlg; }
    ScratchFolder& Folder() { return m_folder; }

private:
    ScratchFolder m_folder;
    CLauncherDlg* m_dlg;
};

bool Shown(const CWnd& wnd);    // the window and its parents are shown
bool Enabled(const CWnd& wnd);  // its own state
std::string Text(const CWnd& wnd);
std::vector<std::string> ListEntries(const CListBox& list);
int CheckedGameType(SVGameTypeDlg& page);  // 0 when none is set

}  // namespace gui
