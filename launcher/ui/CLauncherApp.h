// The application object: starts up and runs the main window modally.
#pragma once

#include "afx/afx.h"

class CLauncherApp : public CWinApp {
public:
    CLauncherApp();
    ~CLauncherApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CLauncherApp theApp;
