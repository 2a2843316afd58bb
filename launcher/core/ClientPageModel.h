// State and rules of the client page: the rows of the servers found, and when Join and
// "Find LAN Servers" can be pressed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LaunchOutcome.h"
#include "LauncherOptions.h"

// The DirectPlay search as the page drives it: InitDirectPlay, EnumerateHosts and
// ShutdownDirectPlay of the discovery layer (injected, so that the core needs no DirectPlay).
struct HostSearch {
    std::function<bool()> init;
    std::function<bool()> enumerate;
    std::function<void()> shutdown;
};

struct HostRow {
    std::string name;      // szHostName
    std::string level;     // szLevel
    std::string gameType;  // "Deathmatch", "TeamDeathmatch" or "ArtefactHunt"
    std::string players;   // nPlayers, "%d"
    size_t recordIndex;    // the row's record in g_HostList (its item data)
};

class ClientPageModel {
public:
    explicit ClientPageModel(HostSearch search) : m_search(std::move(search)) {}

    std::vector<HostRow> rows;
    bool joinEnabled = false;
    bool findEnabled = true;
    int selectedRow = -1;  // -1 for none

    // "Find LAN Servers": empties rows and host list, runs one search, then lists the records.
    void OnFindLanServers();
    // Rows for the records of game types 1 to 3, in answer order.
    void FillHostList();
    // A click on the list: row is the clicked row, -1 when the click hit none. Join is enabled
    // when row is at least 0 and below the number of records; the click also selects that row,
    // or clears the selection when it hit no row.
    void OnClickHostList(int row);
    // A selection change that is not a click (the keyboard): Join stays as it is.
    void SelectRow(int row);
    // "Join": composes the client line from the selected row's record and options, and starts
    // the engine. Nothing starts without a selection or for a row without a record
    // (NothingToStart), for a server whose texts could change the command line
    // (UnsafeServerText), for a player name that could (UnsafePlayerName) or for a line beyond
    // MAX_COMMAND_LINE (LineTooLong).
    LaunchOutcome OnJoin(const LauncherOptions& options);

private:
    HostSearch m_search;
};
