// The two player settings of the main window, read at the moment a command line is composed.
#pragma once

#include <string>

struct LauncherOptions {
    std::string playerName;  // the whole box; the command line uses at most 32 bytes of it
    bool dontCatchInput = false;
};
