// What a press of "Start Server" or "Join" came to. The three refusals are the launcher's own
// guards on the command line, and the page tells the player about them; a press with nothing
// to start is not reported, and neither is the engine's start itself (it reports nothing).
#pragma once

enum class LaunchOutcome {
    Started,           // the line went to StartEngine
    NothingToStart,    // no map or no server row is selected
    UnsafeServerText,  // the server's level or host name could change the line (IsSafeServerText)
    UnsafePlayerName,  // the player name could change the line (IsSafePlayerName)
    LineTooLong,       // the line would hold more than MAX_COMMAND_LINE characters
};
