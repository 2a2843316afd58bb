#include "HostRowOrder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TextCompare.h"

namespace {

// The Players text is the record's number in "%d"; compared as text, "10" would come before "9".
int CompareNumber(const std::string& a, const std::string& b)
{
    const long x = std::strtol(a.c_str(), nullptr, 10), y = std::strtol(b.c_str(), nullptr, 10);
    return x == y ? 0 : (x < y ? -1 : 1);
}

// The rows' texts come from C strings (the records' fields): no NUL inside.
int CompareText(const std::string& a, const std::string& b)
{
    return CompareNoCase(a.c_str(), b.c_str());
}

}  // namespace

int CompareHostRows(const HostRow& a, const HostRow& b, int column)
{
    switch (column) {
    case HOST_COLUMN_NAME:
        return CompareText(a.name, b.name);
    case HOST_COLUMN_LEVEL:
        return CompareText(a.level, b.level);
    case HOST_COLUMN_GAME_TYPE:
        return CompareText(a.gameType, b.gameType);
    case HOST_COLUMN_PLAYERS:
        return CompareNumber(a.players, b.players);
    default:
        return 0;
    }
}

void SortHostRows(std::vector<HostRow>& rows, int column, bool descending)
{
    std::sort(rows.begin(), rows.end(), [column, descending](const HostRow& a, const HostRow& b) {
        const int order = CompareHostRows(a, b, column);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        return a.recordIndex < b.recordIndex;  // the answer order, whatever the direction
    });
}
