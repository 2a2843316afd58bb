// The launcher's windows under Wine: a main window over a map list of the test's own, the
// engine starts (captured, or made for real with the stand-in engine beside the test
// program), and stand-in servers inside the test's network namespace.
#pragma once

#include <string>
#include <vector>

#include "CClientDlg.h"
#include "CLauncherDlg.h"
#include "CServerDlg.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "Win32TestSupport.h"

namespace wintest {

// Engine starts are captured (the command lines), not made, while an object of this lives.
class CapturedEngineStarts {
public:
    CapturedEngineStarts();
    ~CapturedEngineStarts();
    const std::vector<std::string>& Lines() const;
};

// The stand-in engine qx_3da.exe in the test program's folder, where WinExec looks first.
// It records every line it is started with in a log of the test's own; servers it hosts
// for the test are ended with this object, and so is every stand-in the launcher started.
class StandIns {
public:
    explicit StandIns(const ScratchFolder& folder);
    ~StandIns();
    std::vector<std::string> RecordedLines() const;
    bool WaitForLines(std::size_t count) const;
    // Starts a hosting stand-in with the arguments of a server line (and NAME=value
    // settings of its environment) and returns once it has bound its port.
    void Host(const std::string& serverArguments, const std::vector<std::string>& environment = {});

private:
    std::string m_log;
    std::vector<HANDLE> m_hosts;
};

// A server of the test's own, answering searches from a thread of this process with any
// game type text the stand-in engine would not host under (e.g. one the page does not list).
class AnsweringServer {
public:
    AnsweringServer(const std::string& map, const std::string& gameDescription, unsigned currentPlayers);
    ~AnsweringServer();

private:
    struct State;
    State* m_state;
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

std::vector<std::string> ListEntries(const CListBox& list);
int CheckedGameType(SVGameTypeDlg& page);  // 0 when none is set
std::vector<std::vector<std::string>> Rows(const CListCtrl& list);

}  // namespace wintest
