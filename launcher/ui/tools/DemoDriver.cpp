// drifter-ui-demo: drives the launcher's real windows as a player would, for the screenshots
// of the documentation and the scripted session of scripts/run.
//
//   drifter-ui-demo screenshots DIR   the main window on each tab, as PNG files in DIR
//   drifter-ui-demo session DIR       host a game, find it, join it; a screenshot per step
//
// Runs in the working directory, which holds map_list.ltx, under a display (xvfb-run). The
// engine is the stand-in beside the program; a search finds what answers on this network,
// so callers run it inside a network namespace of their own.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "CClientDlg.h"
#include "CLauncherDlg.h"
#include "CServerDlg.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "afx/wx/WxWindows.h"

extern char** environ;

namespace {

wxWindow* Native(const CWnd& wnd)
{
    return AfxWx::Window(wnd.m_hWnd);
}

// Handles events until the condition holds or the time is up.
bool Wait(const std::function<bool()>& condition, int timeoutMs)
{
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > timeoutMs)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// Lets GTK finish drawing before a picture is taken.
void Settle()
{
    Wait([] { return false; }, 400);
}

bool Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The main window as the screen shows it (under Xvfb there is no frame around it).
bool Shoot(CLauncherDlg& dlg, const std::string& file)
{
    Settle();
    const wxRect r = Native(dlg)->GetScreenRect();
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", r.GetWidth(), r.GetHeight(), r.GetX(), r.GetY());
    const bool ok = Run({"import", "-window", "root", "-crop", geometry, "+repage", file});
    std::printf("%s %s\n", ok ? "saved" : "could not save", file.c_str());
    return ok;
}

void Press(CWnd& button)
{
    wxWindow* w = Native(button);
    wxCommandEvent click(wxEVT_BUTTON, w->GetId());
    click.SetEventObject(w);
    w->ProcessWindowEvent(click);
}

void Pick(CButton& radio)
{
    auto* w = static_cast<wxRadioButton*>(Native(radio));
    w->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, w->GetId());
    click.SetEventObject(w);
    w->ProcessWindowEvent(click);
}

void ChooseTab(CTabCtrl& tab, int index)
{
    AfxWx::Info(tab.m_hWnd)->notebook->SetSelection(static_cast<size_t>(index));
    Settle();
}

void ChooseMap(CListBox& list, int index)
{
    auto* w = static_cast<wxListBox*>(Native(list));
    w->SetSelection(index);
    wxCommandEvent select(wxEVT_LISTBOX, w->GetId());
    select.SetEventObject(w);
    select.SetInt(index);
    w->ProcessWindowEvent(select);
}

void Type(CEdit& edit, const char* text)
{
    static_cast<wxTextCtrl*>(Native(edit))->SetValue(text);
}

void ClickRow(CListCtrl& list, int row)
{
    auto* control = static_cast<wxListCtrl*>(Native(list));
    wxWindow* rows = control->GetChildren().front();
    wxRect rect;
    control->GetItemRect(row, rect);
    const wxPoint at = rows->ScreenToClient(control->ClientToScreen(rect.GetPosition() + wxPoint(10, rect.GetHeight() / 2)));
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(at);
        mouse.SetEventObject(rows);
        mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
        rows->ProcessWindowEvent(mouse);
    }
}

CLauncherDlg* OpenMainWindow()
{
    auto* dlg = new CLauncherDlg;
    dlg->Create(IDD_DRIFTER_NET_DIALOG);
    Wait([dlg] { return Native(*dlg)->IsShownOnScreen(); }, 5000);
    return dlg;
}

int Screenshots(const std::string& dir)
{
    CLauncherDlg* dlg = OpenMainWindow();
    CServerDlg& server = *dlg->m_pServerDlg;
    bool ok = Shoot(*dlg, dir + "/launcher-server.png");
    Pick(server.m_pGameTypeDlg->m_radioTeamDeathmatch);
    ChooseMap(server.m_listMaps, 0);
    ChooseTab(server.m_tabSettings, 1);
    ok = Shoot(*dlg, dir + "/launcher-server-options.png") && ok;
    ChooseTab(dlg->m_tabPages, 1);
    Press(dlg->m_pClientDlg->m_btnFind);
    if (dlg->m_pClientDlg->m_listHosts.GetItemCount() > 0)
        ClickRow(dlg->m_pClientDlg->m_listHosts, 0);
    ok = Shoot(*dlg, dir + "/launcher-client.png") && ok;
    dlg->DestroyWindow();
    delete dlg;
    return ok ? 0 : 1;
}

int Session(const std::string& dir)
{
    CLauncherDlg* dlg = OpenMainWindow();
    CServerDlg& server = *dlg->m_pServerDlg;
    CClientDlg& client = *dlg->m_pClientDlg;
    bool ok = Shoot(*dlg, dir + "/1-start.png");

    std::printf("step: host a Deathmatch game on the first map as HostPlayer\n");
    Type(dlg->m_editPlayerName, "HostPlayer");
    ChooseMap(server.m_listMaps, 0);
    ok = Shoot(*dlg, dir + "/2-map-chosen.png") && ok;
    Press(server.m_btnStartServer);

    std::printf("step: find it on the Client tab\n");
    ChooseTab(dlg->m_tabPages, 1);
    // The stand-in engine needs a moment to open its port; search until it answers.
    for (int attempt = 0; attempt < 10 && client.m_listHosts.GetItemCount() == 0; ++attempt)
        Press(client.m_btnFind);
    std::printf("servers found: %d\n", client.m_listHosts.GetItemCount());
    ok = Shoot(*dlg, dir + "/3-servers-found.png") && ok && client.m_listHosts.GetItemCount() > 0;

    std::printf("step: join it as Joiner\n");
    if (client.m_listHosts.GetItemCount() > 0) {
        ClickRow(client.m_listHosts, 0);
        Type(dlg->m_editPlayerName, "Joiner");
        ok = Shoot(*dlg, dir + "/4-server-chosen.png") && ok;
        Press(client.m_btnJoin);
        ok = Shoot(*dlg, dir + "/5-joined.png") && ok;
    }
    dlg->DestroyWindow();
    delete dlg;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "screenshots") != 0 && std::strcmp(argv[1], "session") != 0)) {
        std::fprintf(stderr, "usage: drifter-ui-demo screenshots|session DIR\n");
        return 2;
    }
    const std::string mode = argv[1], dir = argv[2];
    int one = 1;
    char* none[] = {argv[0], nullptr};
    if (!AfxWinInit(one, none)) {
        std::fprintf(stderr, "drifter-ui-demo: no display\n");
        return 1;
    }
    const int result = mode == "screenshots" ? Screenshots(dir) : Session(dir);
    AfxWinTerm();
    return result;
}
