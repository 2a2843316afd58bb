/*
 * Keeps the server page's game type, sorted map names and selection in step and turns them into a
 * command line for the engine. SetUp copies the map list that SetGameType fills shownMaps from;
 * SelectMap stores an index into shownMaps, and MakeLaunchSettings reads it back for StartServer.
 * A change of game type drops the selection but not startServerEnabled, so MakeLaunchSettings
 * checks the selection itself.
 */
#include "ServerPageModel.h"

#include <algorithm>

#include "StartEngine.h"
#include "TextCompare.h"

namespace {

// Alphabetical without regard to ASCII letter case, bytewise otherwise.
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return CompareNoCase(a.c_str(), b.c_str()) < 0;
}

}  // namespace

void ServerPageModel::SetUp(const MapList& maps)
{
    mapList = maps;
    startServerEnabled = false;
    shownSubPage = SUBPAGE_GAME_TYPE;
    ChooseInitialGameType();
}

void ServerPageModel::ChooseInitialGameType()
{
    SetGameType(GAME_TYPE_DEATHMATCH);
    for (int type = GAME_TYPE_DEATHMATCH; type <= GAME_TYPE_ARTEFACTHUNT; ++type) {
        if (CanChooseGameType(type))
            continue;
        gameTypePage.EnableChoice(type, false);
        // Moves on to a type the next turn then tests. With maps for type 3 only, 1 passes to 2
        // and 2 to 3, where the loop ends; with no maps at all, 3 wraps back to 1.
        if (type == gameType)
            SetGameType(type % GAME_TYPE_COUNT + 1);  // 1 -> 2 -> 3 -> 1
    }
}

void ServerPageModel::SetGameType(int type)
{
    if (!IsPlayableGameType(type))
        return;
    gameType = type;
    gameTypePage.CheckGameType(type);
    gameOptions.EnableForGameType(type);
    shownMaps.clear();
    for (int i = 0; i < mapList.Count(type); ++i)
        shownMaps.emplace_back(mapList.Name(type, i));
    // Stable, so names that differ only in case, such as "Dust" and "dust", stay in file order.
    std::stable_sort(shownMaps.begin(), shownMaps.end(), LessIgnoringCase);
    selectedMap = -1;
}

void ServerPageModel::PickGameType(int type)
{
    if (gameTypePage.PickGameType(type))
        SetGameType(type);
}

void ServerPageModel::SelectMap(int index)
{
    const bool valid = index >= 0 && static_cast<size_t>(index) < shownMaps.size();
    selectedMap = valid ? index : -1;
    startServerEnabled = valid;
}

int ServerPageModel::ShownMapIndex(const std::string& name) const
{
    // Case counts here, unlike in the sort. A name listed twice gives its first index, and both
    // start the same map.
    for (size_t i = 0; i < shownMaps.size(); ++i)
        if (shownMaps[i] == name)
            return static_cast<int>(i);
    return -1;
}

void ServerPageModel::SelectSubPage(int index)
{
    if (index == SUBPAGE_GAME_TYPE || index == SUBPAGE_GAME_OPTIONS)
        shownSubPage = index;
}

bool ServerPageModel::MakeLaunchSettings(ServerLaunchSettings* settings) const
{
    if (selectedMap < 0 || static_cast<size_t>(selectedMap) >= shownMaps.size())
        return false;
    ServerLaunchSettings s;
    s.mapName = shownMaps[static_cast<size_t>(selectedMap)];
    s.gameType = gameType;
    s.fragLimit = ParseOptionNumber(gameOptions.fragLimitText.c_str());
    s.timeLimit = ParseOptionNumber(gameOptions.timeLimitText.c_str());
    s.friendlyFire = gameOptions.friendlyFire;
    // For the other game types these three keep their initial values, whatever the sub-page still
    // holds.
    if (gameType == GAME_TYPE_ARTEFACTHUNT) {
        s.artefactCount = gameOptions.ArtefactCount();
        s.artefactDelay = ParseOptionNumber(gameOptions.artefactDelayText.c_str());
        s.artefactStay = ParseOptionNumber(gameOptions.artefactStayText.c_str());
    }
    s.dedicated = gameTypePage.dedicated;
    *settings = s;
    return true;
}

LaunchOutcome ServerPageModel::StartServer(const LauncherOptions& options) const
{
    ServerLaunchSettings settings;
    if (!MakeLaunchSettings(&settings))
        return LaunchOutcome::NothingToStart;
    if (!IsSafePlayerName(options.playerName))
        return LaunchOutcome::UnsafePlayerName;
    const std::string line = ComposeServerCommandLine(settings, options);
    if (line.empty())
        return LaunchOutcome::LineTooLong;
    StartEngine(line.c_str());
    return LaunchOutcome::Started;
}
