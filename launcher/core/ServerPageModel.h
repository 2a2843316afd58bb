// State and rules of the server page: the map list, the current game type, the shown and
// selected map, the "Start Server" state, and the two sub-page models it owns.
#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"
#include "GameOptionsModel.h"
#include "GameTypePageModel.h"
#include "LaunchOutcome.h"
#include "LauncherOptions.h"
#include "MapList.h"

constexpr int SUBPAGE_GAME_TYPE = 0;
constexpr int SUBPAGE_GAME_OPTIONS = 1;

class ServerPageModel {
public:
    MapList mapList{};  // read once at set-up
    int gameType = GAME_TYPE_DEATHMATCH;
    std::vector<std::string> shownMaps;  // current game type's names, sorted ignoring case
    int selectedMap = -1;                // index into shownMaps, -1 for none
    bool startServerEnabled = false;
    int shownSubPage = SUBPAGE_GAME_TYPE;
    GameTypePageModel gameTypePage;
    GameOptionsModel gameOptions;

    // Set-up with the map list read by the caller (ReadMapList): Start Server disabled, the
    // "Game Type" sub-page shown, then ChooseInitialGameType.
    void SetUp(const MapList& maps);
    // Disables the game-type choices without maps and makes the first of 1, 2, 3 with maps
    // current (1 when none has maps).
    void ChooseInitialGameType();
    // Makes gameType (1..3) current on this page and both sub-pages; the shown maps become its
    // names with none selected. The Start Server state is left as it is.
    void SetGameType(int gameType);
    // The player clicked a game-type choice on the sub-page; applies it when it may be picked.
    void PickGameType(int gameType);
    // A shown map (index) or none (-1, or any index outside the shown maps) becomes selected;
    // Start Server follows.
    void SelectMap(int index);
    // The index of a shown map by its text (the list control sorts by its own rule, so the
    // binding selects by name), -1 when none is shown under it.
    int ShownMapIndex(const std::string& name) const;
    // Tab 0 shows "Game Type", tab 1 "Game Options"; any other index changes nothing.
    void SelectSubPage(int index);
    bool CanChooseGameType(int gameType) const { return mapList.Count(gameType) > 0; }

    // The settings for the server command line, from the selected map, the current game type
    // and the sub-page values whatever their enabled state. False when no map is selected.
    bool MakeLaunchSettings(ServerLaunchSettings* settings) const;
    // "Start Server": composes the server line with options and hands it to StartEngine.
    // Nothing starts without a selected map (NothingToStart), for a player name that could
    // change the line (UnsafePlayerName) or for a line beyond MAX_COMMAND_LINE (LineTooLong).
    // The page's state does not change.
    LaunchOutcome StartServer(const LauncherOptions& options) const;
};
