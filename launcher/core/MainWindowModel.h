// State of the main window: the player settings and which of its two pages is shown.
#pragma once

#include <string>

#include "LauncherOptions.h"

constexpr int PAGE_SERVER = 0;
constexpr int PAGE_CLIENT = 1;

class MainWindowModel {
public:
    std::string playerName;
    bool dontCatchInput = false;
    int activePage = PAGE_SERVER;  // exactly this page is shown, the other hidden

    // 0 shows the server page, 1 the client page; any other index changes nothing.
    void SelectPage(int index);
    bool IsPageShown(int index) const { return index == activePage; }
    LauncherOptions GetLauncherOptions() const;
};
