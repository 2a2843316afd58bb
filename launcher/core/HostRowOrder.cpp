#include "HostRowOrder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

unsigned char FoldAscii(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Not the C library's strcasecmp: that folds by the locale, and a byte of a UTF-8 sequence
// must never be taken for a letter of some 8-bit code page.
int CompareText(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldAscii(a[i]), y = FoldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The Players text is the record's number in "%d"; compared as text, "10" would come before "9".
int CompareNumber(const std::string& a, const std::string& b)
{
    const long x = std::strtol(a.c_str(), nullptr, 10), y = std::strtol(b.c_str(), nullptr, 10);
    return x == y ? 0 : (x < y ? -1 : 1);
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
