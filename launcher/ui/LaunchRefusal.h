// The launcher's own refusals to start the engine, told to the player in a message box
// (the program's name as caption, an OK button). A press with nothing to start, and the
// engine's start itself, stay unreported.
#pragma once

#include "LaunchOutcome.h"
#include "afx/afx.h"
#include "resource.h"

inline void ReportLaunchRefusal(LaunchOutcome outcome)
{
    if (outcome == LaunchOutcome::UnsafeServerText)
        AfxMessageBox(IDS_UNSAFE_SERVER_TEXT);
    else if (outcome == LaunchOutcome::UnsafePlayerName)
        AfxMessageBox(IDS_UNSAFE_PLAYER_NAME);
    else if (outcome == LaunchOutcome::LineTooLong)
        AfxMessageBox(IDS_COMMAND_LINE_TOO_LONG);
}
