// The two forms of the engine command line, composed byte for byte from fixed format strings.
//
// A command line holds at most MAX_COMMAND_LINE characters. A line whose pieces add up to
// more is refused rather than cut: a cut line would start the engine on a wrong map or
// without its client part. Refusal is an empty result, and StartEngine starts nothing for it.
#pragma once

#include <cstddef>
#include <string>

#include "LauncherOptions.h"

constexpr size_t MAX_COMMAND_LINE = 1023;  // the 1024-byte line buffer less its NUL
constexpr size_t MAX_NAME_ARGUMENT = 32;   // bytes of the player name on the line

// What the server page gathers for the server form.
struct ServerLaunchSettings {
    std::string mapName;     // at most 1023 bytes, as the map list holds it
    int gameType = 1;        // 1, 2 or 3
    int fragLimit = 0;       // 0: no frag limit
    int timeLimit = 0;       // minutes; 0: no time limit
    int friendlyFire = 100;  // percent, 0..200
    int artefactCount = 0;   // the chosen entry's number, -1 when none; used for game type 3 only
    int artefactDelay = 0;   // seconds; game type 3 only
    int artefactStay = 0;    // minutes; game type 3 only
    bool dedicated = false;
};

// "/name=" with the first 32 bytes of the player name, cut back to a whole character of the
// narrow text (UTF-8 on Linux, the ANSI code page on Windows); empty when the name is empty.
std::string NameArgument(const std::string& playerName);

// "qx_3da.exe %s%s %s -external -start Server(%s/%s%s%s%s%s) client(localhost%s)"
std::string ComposeServerCommandLine(const ServerLaunchSettings& settings, const LauncherOptions& options);

// "qx_3da.exe %s %s -external -start Server(%s/deathmatch) client(%s%s)"
// level and hostName come from a server's answer on the network. A text that could add an
// argument or an option piece to the line (IsSafeServerText) refuses the whole line.
std::string ComposeClientCommandLine(const char* level, const char* hostName, const LauncherOptions& options);

// True when a text received from a server can stand inside Server(...) or client(...)
// without changing the line's structure. Refused are exactly these bytes:
//   blank and the other control bytes 1 to 31: the Linux start splits the line into
//       arguments at every blank, Windows programs split theirs at blanks and tabs, and a
//       line break or another control byte has no place in a command line;
//   "  groups blanks into one argument for Windows programs (and wine quotes an argument
//       that holds one before it hands it to a Windows program);
//   \  escapes a following quote for Windows programs, and separates folders there as "/"
//       does, so a level name could reach outside the engine's level folder;
//   /  starts an option piece inside Server(...) and client(...);
//   ( and )  open and end the Server(...) and client(...) parts.
// Everything else passes. No shell reads the line (WinExec and the Linux start run the
// program directly), so % ^ & | < > ; ` $ are plain bytes; "=" starts no option, since
// every option piece begins with the refused "/"; DEL, ! + ' ~ ? , and the bytes from 128
// up (letters of the narrow code page) are text. The empty text is safe.
bool IsSafeServerText(const char* text);

// True when the part of the player name that goes on the line (NameArgument's) holds none of
// the bytes that IsSafeServerText refuses: "/name=Bob Smith/x" would hand the engine other
// words and another option piece. The empty name is safe. The composition itself takes any
// name; the pages refuse to start with one that is not safe.
bool IsSafePlayerName(const std::string& playerName);
