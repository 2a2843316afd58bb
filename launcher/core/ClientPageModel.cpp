/*
 * Takes the player from a LAN search to a started engine. The search fills a host list kept
 * outside this class, FillHostList turns its playable records into rows, clicks move the selection
 * and the sort, and OnJoin follows the selected row back to its record. Each row carries its
 * record's index, so sorting and skipped records don't break that link.
 */
#include "ClientPageModel.h"

#include <cstdio>

#include "CommandLine.h"
#include "GameType.h"
#include "HostList.h"
#include "HostRowOrder.h"
#include "StartEngine.h"

void ClientPageModel::OnFindLanServers()
{
    rows.clear();
    selectedRow = -1;
    sortColumn = -1;
    sortDescending = false;
    ClearHosts();
    joinEnabled = false;
    if (!m_search.init || !m_search.init())
        return;  // no search: an empty list, Find usable

    // Off while enumerate runs; both branches below turn it on again, so a failed search can be
    // repeated.
    findEnabled = false;
    const bool enumerated = m_search.enumerate && m_search.enumerate();
    if (enumerated) {
        // DirectPlay is closed before the list is read: no handler thread writes it any more.
        if (m_search.shutdown)
            m_search.shutdown();
        findEnabled = true;
        FillHostList();
    } else {
        findEnabled = true;
        if (m_search.shutdown)
            m_search.shutdown();
    }
}

void ClientPageModel::FillHostList()
{
    rows.clear();
    selectedRow = -1;
    sortColumn = -1;
    sortDescending = false;
    for (size_t j = 0; j < GetHostCount(); ++j) {
        const HostRecord& record = *GetHostRecord(j);
        // Skipped records make row and record numbers differ: game types 1, 0, 2 give two rows,
        // with record indexes 0 and 2.
        if (!IsPlayableGameType(record.nGameType))
            continue;
        char players[16];
        std::snprintf(players, sizeof players, "%d", static_cast<int>(record.nPlayers));
        rows.push_back(HostRow{record.szHostName, record.szLevel, GameTypeName(record.nGameType), players, j});
    }
}

void ClientPageModel::OnClickHostList(int row)
{
    // Compared with the number of records, as the list's click handling does; a click on no
    // row comes as -1.
    joinEnabled = row >= 0 && static_cast<size_t>(row) < GetHostCount();
    // Checked against the rows, not the records: with three records and two rows, row 2 enables
    // Join but selects nothing, and OnJoin then returns NothingToStart.
    SelectRow(row);
}

void ClientPageModel::SelectRow(int row)
{
    selectedRow = row >= 0 && static_cast<size_t>(row) < rows.size() ? row : -1;
}

void ClientPageModel::OnClickColumn(int column)
{
    if (column < 0 || column >= HOST_COLUMN_COUNT)
        return;
    // Must run before sortColumn changes. Repeated clicks on one column alternate ascending and
    // descending; another column starts ascending.
    sortDescending = column == sortColumn && !sortDescending;
    sortColumn = column;

    const bool selected = selectedRow >= 0 && static_cast<size_t>(selectedRow) < rows.size();
    // Sorting moves the rows, so the selection is remembered by record index, which no two rows
    // share, and looked up again afterwards.
    const size_t selectedRecord = selected ? rows[static_cast<size_t>(selectedRow)].recordIndex : 0;
    SortHostRows(rows, sortColumn, sortDescending);
    if (!selected)
        return;
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].recordIndex == selectedRecord)
            selectedRow = static_cast<int>(row);
}

LaunchOutcome ClientPageModel::OnJoin(const LauncherOptions& options)
{
    joinEnabled = false;  // until the next click on a row
    if (selectedRow < 0 || static_cast<size_t>(selectedRow) >= rows.size())
        return LaunchOutcome::NothingToStart;
    if (GetHostCount() == 0 || static_cast<size_t>(selectedRow) >= GetHostCount())
        return LaunchOutcome::NothingToStart;
    const HostRecord* listed = GetHostRecord(rows[static_cast<size_t>(selectedRow)].recordIndex);
    if (listed == nullptr)
        return LaunchOutcome::NothingToStart;
    const HostRecord record = *listed;

    // A server whose level or host name could change the line is listed, not joined.
    if (!IsSafeServerText(record.szLevel) || !IsSafeServerText(record.szHostName))
        return LaunchOutcome::UnsafeServerText;
    if (!IsSafePlayerName(options.playerName))
        return LaunchOutcome::UnsafePlayerName;
    // Both server texts passed the check above, so an empty line here is one that Finish refused.
    const std::string line = ComposeClientCommandLine(record.szLevel, record.szHostName, options);
    if (line.empty())
        return LaunchOutcome::LineTooLong;
    StartEngine(line.c_str());
    return LaunchOutcome::Started;
}
