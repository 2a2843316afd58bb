// What the GUI behaviour suite shares, on both backends: a main window over a map list of
// the test's own, the captured message boxes, the stand-in engine (its log of command lines,
// and servers hosted for a test), a server of the test's own that answers with any game type,
// and the reading of lists. The actions go through the backend's driver (GuiDriver.h); the
// engine starts are captured by the core's EngineCapture, the working folder is the core's
// ScratchFolder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientDlg.h"
#include "CLauncherDlg.h"
#include "CServerDlg.h"
#include "EngineCapture.h"
#include "GuiDriver.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "ScratchFolder.h"

namespace gui {

// The test program's file name, as the platform takes it for the title of message boxes.
inline const char* const TEST_PROGRAM_NAME = DRIFTER_TEST_PROGRAM;

// Message boxes go to a list instead of the screen while an object of this lives.
class CapturedMessageBoxes {
public:
    CapturedMessageBoxes();
    ~CapturedMessageBoxes();
    const std::vector<MessageBoxSeen>& Seen() const;
};

// The stand-in engine qx_3da.exe beside the test program, where the launcher looks first.
// It records every line it is started with in a log of the test's own; servers it hosts for
// the test end with this object, and so does every stand-in the launcher started.
class StandIns {
public:
    explicit StandIns(const ScratchFolder& folder);
    ~StandIns();
    std::vector<std::string> RecordedLines() const;
    bool WaitForLines(std::size_t count) const;
    // Starts a hosting stand-in with the arguments of a server line (and NAME=value settings
    // of its environment) and returns once it has bound its port. What it says goes to
    // the scratch file "hostN.out" (N counting from 0).
    void Host(const std::string& serverArguments, const std::vector<std::string>& environment = {});

private:
    const ScratchFolder& m_folder;
    std::string m_log;
    std::vector<std::intptr_t> m_hosts;  // the platform's process ids or handles
};

// A server of the test's own with the stand-in's responder, answering searches from a thread
// of this process with a game description the stand-in engine would not host under (one the
// page does not list).
class AnsweringServer {
public:
    AnsweringServer(const std::string& map, const std::string& gameDescription, unsigned currentPlayers);
    ~AnsweringServer();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A main window made from its template (modeless, as the tests drive it), over the given
// map list (no file when empty).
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

std::string Text(const CWnd& wnd);
bool Shown(const CWnd& wnd);    // the window and every parent shown
bool Enabled(const CWnd& wnd);  // its own state
std::vector<std::string> ListEntries(const CListBox& list);
std::vector<std::vector<std::string>> Rows(const CListCtrl& list);
int CheckedGameType(SVGameTypeDlg& page);  // 0 when none is set

}  // namespace gui
