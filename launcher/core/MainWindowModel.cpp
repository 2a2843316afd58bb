/*
 * Switches between the two pages, ignoring other indexes, and copies out the player settings.
 */
#include "MainWindowModel.h"

void MainWindowModel::SelectPage(int index)
{
    if (index == PAGE_SERVER || index == PAGE_CLIENT)
        activePage = index;
}

LauncherOptions MainWindowModel::GetLauncherOptions() const
{
    // A snapshot: later edits to the model don't reach it.
    LauncherOptions options;
    options.playerName = playerName;
    options.dontCatchInput = dontCatchInput;
    return options;
}
