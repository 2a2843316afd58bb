#include "CLauncherApp.h"

#include "CLauncherDlg.h"
#include "EngineStarter.h"
#include "HostList.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLauncherApp theApp;

CLauncherApp::CLauncherApp()
{
    InstallEngineStarter();
}

CLauncherApp::~CLauncherApp() = default;

// Start-up. Returns FALSE in every case: the program ends when the main window closes,
// without a message loop of its own.
BOOL CLauncherApp::InitInstance()
{
    InitCommonControls();
    CWinApp::InitInstance();

    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
        return FALSE;
    }
    AfxEnableControlContainer();

    {
        CLauncherDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    // The servers of the last search are not needed any more: their address objects go
    // with the program.
    ClearHosts();
    return FALSE;
}
