#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRowOrder.h"

namespace {

HostRow Row(const std::string& text, size_t record = 0)
{
    return HostRow{text, text, text, text, record};
}

int Sign(int n)
{
    return (n > 0) - (n < 0);
}

TEST(HostRowOrder, ComparesTextWithoutCaseAndNumbersAsNumbers)
{
    struct Case {
        int column;
        const char* a;
        const char* b;
        int expected;  // -1: a first, 0: equal, 1: b first
    };
    const Case cases[] = {
        {HOST_COLUMN_PLAYERS, "9", "10", -1},
        {HOST_COLUMN_PLAYERS, "-1", "0", -1},
        {HOST_COLUMN_PLAYERS, "32", "32", 0},
        {HOST_COLUMN_LEVEL, "10", "9", -1},  // a level named by digits is still text
        {HOST_COLUMN_LEVEL, "alpha", "Beta", -1},
        {HOST_COLUMN_LEVEL, "ARENA2", "arena2", 0},
        {HOST_COLUMN_LEVEL, "dm", "dm2", -1},
        {HOST_COLUMN_LEVEL, "dm_castle", "DM-castle", 1},                   // '_' after '-', not folded with letters
        {HOST_COLUMN_NAME, "Zurich", "Z\xC3\xBCrich", -1},                  // u before ü
        {HOST_COLUMN_NAME, "zoo", "\xC3\xA9t\xC3\xA9", -1},                 // été after every ASCII letter
        {HOST_COLUMN_NAME, "\xC3\x84rger", "\xC3\xA4rger", -1},             // Ä, ä: only ASCII letters fold
        {HOST_COLUMN_NAME, "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1", 1},  // 東京 after 東
        {HOST_COLUMN_NAME, "", "a", -1},
        {HOST_COLUMN_GAME_TYPE, "TeamDeathmatch", "ArtefactHunt", 1},
        {HOST_COLUMN_GAME_TYPE, "deathmatch", "Deathmatch", 0},
        {HOST_COLUMN_COUNT, "a", "b", 0},  // no such column
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareHostRows(Row(c.a), Row(c.b), c.column)), c.expected)
            << c.a << " / " << c.b << " in column " << c.column;
        EXPECT_EQ(Sign(CompareHostRows(Row(c.b), Row(c.a), c.column)), -c.expected)
            << c.b << " / " << c.a << " in column " << c.column;
    }
}

std::vector<size_t> Records(const std::vector<HostRow>& rows)
{
    std::vector<size_t> records;
    for (const HostRow& row : rows)
        records.push_back(row.recordIndex);
    return records;
}

// Rows that compare equal keep their records' order both ways, whatever order they had.
TEST(HostRowOrder, EqualRowsStayInAnswerOrderInBothDirections)
{
    std::vector<HostRow> rows = {Row("b", 4), Row("A", 1), Row("a", 3), Row("c", 0), Row("B", 2)};
    SortHostRows(rows, HOST_COLUMN_LEVEL, false);
    EXPECT_EQ(Records(rows), (std::vector<size_t>{1, 3, 2, 4, 0}));
    SortHostRows(rows, HOST_COLUMN_LEVEL, true);
    EXPECT_EQ(Records(rows), (std::vector<size_t>{0, 2, 4, 1, 3}));
}

}  // namespace
