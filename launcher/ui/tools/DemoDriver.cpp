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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CClientDlg.h"
#include "CLauncherDlg.h"
#include "CServerDlg.h"
#include "GuiDriver.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "afx/wx/WxWindows.h"

extern char** environ;

// The driver's actions refuse controls a player could not reach; the demo says so and goes on.
void gui::ReportUnreachable(const char* action, const CWnd& control)
{
    std::fprintf(stderr, "drifter-ui-demo: %s: control %d cannot be reached\n", action, control.GetDlgCtrlID());
}

namespace {

using namespace gui;

// Lets GTK finish drawing before a picture is taken.
void Settle()
{
    WaitUntil([] { return false; }, 400);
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
    const wxRect r = AfxWx::Window(dlg.m_hWnd)->GetScreenRect();
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", r.GetWidth(), r.GetHeight(), r.GetX(), r.GetY());
    const bool ok = Run({"import", "-window", "root", "-crop", geometry, "+repage", file});
    std::printf("%s %s\n", ok ? "saved" : "could not save", file.c_str());
    return ok;
}

CLauncherDlg* OpenMainWindow()
{
    auto* dlg = new CLauncherDlg;
    dlg->Create(IDD_DRIFTER_NET_DIALOG);
    WaitUntilShown(*dlg);
    return dlg;
}

int Screenshots(const std::string& dir)
{
    CLauncherDlg* dlg = OpenMainWindow();
    CServerDlg& server = *dlg->m_pServerDlg;
    bool ok = Shoot(*dlg, dir + "/launcher-server.png");
    Click(server.m_pGameTypeDlg->m_radioTeamDeathmatch);
    SelectListEntry(server.m_listMaps, 0);
    SelectTab(server.m_tabSettings, 1);
    Settle();
    ok = Shoot(*dlg, dir + "/launcher-server-options.png") && ok;
    SelectTab(dlg->m_tabPages, 1);
    Settle();
    Click(dlg->m_pClientDlg->m_btnFind);
    if (dlg->m_pClientDlg->m_listHosts.GetItemCount() > 0)
        ClickListRow(dlg->m_pClientDlg->m_listHosts, 0);
    ok = Shoot(*dlg, dir + "/launcher-client.png") && ok;
    dlg->DestroyWindow();
    delete dlg;
    return ok ? 0 : 1;
}

// Waits until the stand-in engine has recorded `count` command lines in its log (named by
// DRIFTER_STANDIN_LOG), so that what it says comes before the next step; a while at most.
void WaitForEngineLines(std::size_t count)
{
    const char* log = std::getenv("DRIFTER_STANDIN_LOG");
    if (log == nullptr)
        return;
    WaitUntil(
        [&] {
            std::ifstream file(log);
            std::size_t lines = 0;
            for (std::string line; std::getline(file, line);)
                ++lines;
            return lines >= count;
        },
        5000);
    WaitUntil([] { return false; }, 200);  // its lines after the one it records first
}

int Session(const std::string& dir)
{
    CLauncherDlg* dlg = OpenMainWindow();
    CServerDlg& server = *dlg->m_pServerDlg;
    CClientDlg& client = *dlg->m_pClientDlg;
    bool ok = Shoot(*dlg, dir + "/1-start.png");

    std::printf("step: host a Deathmatch game on the first map as HostPlayer\n");
    TypeText(dlg->m_editPlayerName, "HostPlayer");
    SelectListEntry(server.m_listMaps, 0);
    ok = Shoot(*dlg, dir + "/2-map-chosen.png") && ok;
    Click(server.m_btnStartServer);
    WaitForEngineLines(1);

    std::printf("step: find it on the Client tab\n");
    SelectTab(dlg->m_tabPages, 1);
    Settle();
    // The stand-in engine needs a moment to open its port; search until it answers.
    for (int attempt = 0; attempt < 10 && client.m_listHosts.GetItemCount() == 0; ++attempt)
        Click(client.m_btnFind);
    std::printf("servers found: %d\n", client.m_listHosts.GetItemCount());
    ok = Shoot(*dlg, dir + "/3-servers-found.png") && ok && client.m_listHosts.GetItemCount() > 0;

    std::printf("step: join it as Joiner\n");
    if (client.m_listHosts.GetItemCount() > 0) {
        ClickListRow(client.m_listHosts, 0);
        TypeText(dlg->m_editPlayerName, "Joiner");
        ok = Shoot(*dlg, dir + "/4-server-chosen.png") && ok;
        Click(client.m_btnJoin);
        WaitForEngineLines(2);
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
    // The stand-in engines the session starts write to this same output, each line at once;
    // so does the transcript, so that every line stands after the step that caused it (a pipe
    // would otherwise hold the transcript back until the end).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
