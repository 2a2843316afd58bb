// State and rules of the client page: the rows of the servers found, and when Join and
// "Find LAN Servers" can be pressed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HostRow.h"
#include "LaunchOutcome.h"
#include "LauncherOptions.h"

// The DirectPlay search as the page drives it: InitDirectPlay, EnumerateHosts and
// ShutdownDirectPlay of the discovery layer (injected, so that the core needs no DirectPlay).
struct HostSearch {
    std::function<bool()> init;
    std::function<bool()> enumerate;
    std::function<void()> shutdown;
};

class ClientPageModel {
public:
    explicit ClientPageModel(HostSearch search) : m_search(std::move(search)) {}

    std::vector<HostRow> rows;
    bool joinEnabled = false;
    bool findEnabled = true;
    int selectedRow = -1;  // -1 for none
    int sortColumn = -1;   // a HostColumn, or -1 for the answer order
    bool sortDescending = false;

    // "Find LAN Servers": empties rows and host list, runs one search, then lists the records.
    void OnFindLanServers();
    // Rows for the records of game types 1 to 3, in answer order (a sort chosen before is
    // dropped).
    void FillHostList();
    // A click on the list: row is the clicked row, -1 when the click hit none. Join is enabled
    // when row is at least 0 and below the number of records; the click also selects that row,
    // or clears the selection when it hit no row.
    void OnClickHostList(int row);
    // A selection change that is not a click (the keyboard): Join stays as it is.
    void SelectRow(int row);
    // A click on a column's header: the rows sorted by that column (HostRowOrder.h),
    // ascending, or the other way round when the rows are sorted by it already. The selection
    // goes with its record, so that Join still joins the server the player chose; Join stays
    // as it is.
    void OnClickColumn(int column);
    // "Join": composes the client line from the selected row's record and options, and starts
    // the engine. Nothing starts without a selection or for a row without a record
    // (NothingToStart), for a server whose texts could change the command line
    // (UnsafeServerText), for a player name that could (UnsafePlayerName) or for a line beyond
    // MAX_COMMAND_LINE (LineTooLong).
    LaunchOutcome OnJoin(const LauncherOptions& options);

private:
    HostSearch m_search;
};
