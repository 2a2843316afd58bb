/*
 * Builds the engine's command line for hosting or joining and refuses what doesn't fit. Optional
 * pieces are prepared first, as empty strings when unused, then one fixed format joins them and
 * Finish checks the length. Server texts are checked inside the client composition, while the
 * player name's check is a separate call for the caller to make first.
 */
#include "CommandLine.h"

#include <cstdio>
#include <cstring>

#include "GameType.h"
#include "WideText.h"

namespace {

// The line buffer is 1024 bytes: a line that needs more is refused, never cut.
std::string Finish(const char* line, int length)
{
    // snprintf returns the length the whole text needs, even when it had to cut it, so 1023 passes
    // and 1024 is refused. A negative length is a formatting error.
    if (length < 0 || static_cast<size_t>(length) > MAX_COMMAND_LINE)
        return std::string();
    return std::string(line, static_cast<size_t>(length));
}

// The part of the player name that goes on the line, for the argument and for its check.
std::string NameOnLine(const char* name, size_t length)
{
    return std::string(name, NarrowPrefix(name, length, MAX_NAME_ARGUMENT));
}

}  // namespace

std::string NameArgument(const std::string& playerName)
{
    const char* name = playerName.c_str();  // a name ends at its first NUL, as with "%s"
    size_t length = std::strlen(name);
    if (length == 0)
        return std::string();
    return "/name=" + NameOnLine(name, length);
}

std::string ComposeServerCommandLine(const ServerLaunchSettings& settings, const LauncherOptions& options)
{
    // A limit of 0 leaves its piece empty, so the option is absent from the line; friendly fire is
    // written even at 0, as "/ffire=0".
    char fragLimit[1024] = "";
    if (settings.fragLimit != 0)
        std::snprintf(fragLimit, sizeof fragLimit, "/fraglimit=%d", settings.fragLimit);
    char timeLimit[1024] = "";
    if (settings.timeLimit != 0)
        std::snprintf(timeLimit, sizeof timeLimit, "/timelimit=%d", settings.timeLimit);
    char friendlyFire[1024];
    std::snprintf(friendlyFire, sizeof friendlyFire, "/ffire=%d", settings.friendlyFire);
    char artefacts[1024] = "";
    if (settings.gameType == GAME_TYPE_ARTEFACTHUNT)
        std::snprintf(artefacts, sizeof artefacts, "/anum=%d/ardelta=%d/astime=%d", settings.artefactCount,
                      settings.artefactDelay, settings.artefactStay);
    std::string name = NameArgument(options.playerName);

    char line[MAX_COMMAND_LINE + 1];
    // Two blanks precede "-ltx" whatever the flags, since each flag brings its own trailing blank.
    // Map "m1", defaults and name "Bob" end in Server(m1/Deathmatch/ffire=100)
    // client(localhost/name=Bob).
    int length = std::snprintf(line, sizeof line,
                               "qx_3da.exe %s%s %s -external -start Server(%s/%s%s%s%s%s) client(localhost%s)",
                               options.dontCatchInput ? "-i " : "", settings.dedicated ? "-dedicated " : "",
                               "-ltx user_net.ltx", settings.mapName.c_str(), GameTypeName(settings.gameType),
                               fragLimit, timeLimit, friendlyFire, artefacts, name.c_str());
    return Finish(line, length);
}

std::string ComposeClientCommandLine(const char* level, const char* hostName, const LauncherOptions& options)
{
    if (level == nullptr)
        level = "";
    if (hostName == nullptr)
        hostName = "";
    // The empty result looks the same as a line that is too long; OnJoin runs these checks itself
    // beforehand to report the two apart.
    if (!IsSafeServerText(level) || !IsSafeServerText(hostName))
        return std::string();
    std::string name = NameArgument(options.playerName);

    char line[MAX_COMMAND_LINE + 1];
    int length =
        std::snprintf(line, sizeof line, "qx_3da.exe %s %s -external -start Server(%s/deathmatch) client(%s%s)",
                      options.dontCatchInput ? "-i " : "", "-ltx user_net.ltx", level, hostName, name.c_str());
    return Finish(line, length);
}

bool IsSafePlayerName(const std::string& playerName)
{
    const char* name = playerName.c_str();
    // Only the part that NameArgument would use is checked, so a "/" as the 40th byte doesn't
    // refuse the name.
    return IsSafeServerText(NameOnLine(name, std::strlen(name)).c_str());
}

bool IsSafeServerText(const char* text)
{
    if (text == nullptr)
        return true;
    // What each refused byte would do to the line is listed beside the declaration.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Unsigned, because bytes from 128 up would be negative in a signed char and fall under
        // the blank test.
        unsigned char c = *p;
        if (c <= ' ' || c == '"' || c == '\\' || c == '/' || c == '(' || c == ')')
            return false;
    }
    return true;
}
