// The application object and the framework's global functions. A program defines exactly
// one CWinApp-derived object as a static; AfxWinMain starts the window system, runs its
// InitInstance and ends. There is no application message loop: a dialog program runs its
// main dialog modally inside InitInstance and returns FALSE.
#pragma once

#include "CWnd.h"

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();  // the default initialisation: nothing to do, TRUE
    virtual int ExitInstance();   // the program's exit code: 0

    HICON LoadIcon(UINT nIDResource) const;

    afx_msg void OnHelp();  // no help file exists: does nothing

    CWnd* m_pMainWnd = nullptr;
    // The title of message boxes; when the program gives none, the program's file name
    // without folder and extension.
    LPCTSTR m_pszAppName = nullptr;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();

// Starts the backend and names the application; FALSE when no window system is reachable.
BOOL AfxWinInit(int& argc, char** argv);
void AfxWinTerm();
// The program's whole run: AfxWinInit, InitInstance, ExitInstance, AfxWinTerm.
int AfxWinMain(int argc, char** argv);

// Message boxes titled with the application's name, owned by the main window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// Starts the socket layer at version 1.1; FALSE when it is not available.
BOOL AfxSocketInit();
// No dialog holds an ActiveX control; kept for the start-up sequence.
void AfxEnableControlContainer();
