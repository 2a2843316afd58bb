#include "CLauncherApp.h"

#include "CLauncherDlg.h"
#include "ComApartment.h"
#include "HostList.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLauncherApp theApp;

CLauncherApp::CLauncherApp() = default;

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
    // The servers of the last search are not needed any more. Their address objects may be
    // DirectPlay's own COM objects, and the client page has left its apartment by now, so
    // they are released inside one of their own.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ClearHosts();
    CoUninitialize();
    return FALSE;
}
