// Game type numbers and their names, shared by the command line, the pages and the host list.
#pragma once

constexpr int GAME_TYPE_UNKNOWN = 0;
constexpr int GAME_TYPE_DEATHMATCH = 1;
constexpr int GAME_TYPE_TEAMDEATHMATCH = 2;
constexpr int GAME_TYPE_ARTEFACTHUNT = 3;
constexpr int GAME_TYPE_COUNT = 3;  // the playable types, 1 to 3

// Indexed by the game type number; "END_LIST" closes the table and is never matched.
inline constexpr const char* GAME_TYPE_NAMES[] = {"UNKNOWN", "Deathmatch", "TeamDeathmatch", "ArtefactHunt",
                                                  "END_LIST"};

inline bool IsPlayableGameType(int gameType)
{
    return gameType >= GAME_TYPE_DEATHMATCH && gameType <= GAME_TYPE_ARTEFACTHUNT;
}

// "Deathmatch", "TeamDeathmatch" or "ArtefactHunt"; "UNKNOWN" for any other number.
inline const char* GameTypeName(int gameType)
{
    return IsPlayableGameType(gameType) ? GAME_TYPE_NAMES[gameType] : GAME_TYPE_NAMES[0];
}
