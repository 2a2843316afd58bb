/*
 * Keeps the one application pointer and the global functions built on it. AfxWinMain expects the
 * application object to exist already, then names the program, starts the backend, runs
 * InitInstance and ExitInstance, and shuts down. Message boxes take their owner from m_pMainWnd.
 */
#include "CWinApp.h"

#include <string>

#include "AfxBackend.h"
#include "AfxTestHooks.h"
#include "Resources.h"

// A null hook leaves the real behaviour in place; callers test a hook before using it.
AfxTestHooks afxTestHooks = {nullptr, nullptr, nullptr, nullptr};

static CWinApp* g_pApp = nullptr;
static std::string g_appName;

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // An object that is no longer the registered one must not clear its successor's pointer.
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return AfxBackend::LoadIconResource(nIDResource);
}

void CWinApp::OnHelp()
{
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

LPCTSTR AfxGetAppName()
{
    if (g_pApp != nullptr && g_pApp->m_pszAppName != nullptr)
        return g_pApp->m_pszAppName;
    return g_appName.c_str();
}

BOOL AfxWinInit(int& argc, char** argv)
{
    std::string path = AfxBackend::ModuleFileName();
    std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // "/opt/app/launcher.exe" gives "launcher" and "a.b.exe" gives "a.b"; a name whose only dot
    // comes first, such as ".tool", is kept whole.
    g_appName = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // The pointer refers to g_appName's own buffer, so changing that string later would invalidate
    // it.
    if (g_pApp != nullptr && g_pApp->m_pszAppName == nullptr)
        g_pApp->m_pszAppName = g_appName.c_str();
    return AfxBackend::Startup(argc, argv);
}

void AfxWinTerm()
{
    AfxBackend::Shutdown();
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !AfxWinInit(argc, argv))
        return 1;
    // The result is not consulted: TRUE and FALSE both lead on to ExitInstance.
    pApp->InitInstance();
    int exitCode = pApp->ExitInstance();
    AfxWinTerm();
    return exitCode;
}

static HWND MainWindowHandle()
{
    return g_pApp != nullptr && g_pApp->m_pMainWnd != nullptr ? g_pApp->m_pMainWnd->m_hWnd : nullptr;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    return AfxShowMessageBox(MainWindowHandle(), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    const char* text = AfxFindString(nIDPrompt);
    return AfxShowMessageBox(MainWindowHandle(), text != nullptr ? text : "", nullptr, nType);
}

BOOL AfxSocketInit()
{
    if (afxTestHooks.socketStartup != nullptr)
        return afxTestHooks.socketStartup();
    return AfxBackend::SocketStartup();
}

void AfxEnableControlContainer()
{
}
