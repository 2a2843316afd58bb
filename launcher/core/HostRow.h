// One row of the server list: the four texts it shows and the record it stands for.
#pragma once

#include <cstddef>
#include <string>

struct HostRow {
    std::string name;      // szHostName
    std::string level;     // szLevel
    std::string gameType;  // "Deathmatch", "TeamDeathmatch" or "ArtefactHunt"
    std::string players;   // nPlayers, "%d"
    size_t recordIndex;    // the row's record in g_HostList (its item data)
};

// The list's columns, in the order they are shown.
enum HostColumn { HOST_COLUMN_NAME, HOST_COLUMN_LEVEL, HOST_COLUMN_GAME_TYPE, HOST_COLUMN_PLAYERS, HOST_COLUMN_COUNT };
