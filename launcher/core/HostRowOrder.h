// The order of the server list when the player sorts it by a column.
#pragma once

#include <vector>

#include "HostRow.h"

// Negative, zero or positive as a's text in the column comes before, with or after b's.
// Players compare as numbers (-1 before 2 before 10). The other columns compare as text: ASCII
// letters without regard to case, every other byte by its value, so that a UTF-8 name stays
// whole and sorts by its characters' code points, after the ASCII letters. A column that is
// not one of the list's compares every row as equal.
int CompareHostRows(const HostRow& a, const HostRow& b, int column);

// Sorts the rows by the column, ascending or descending; rows that compare equal stay in
// answer order (their records' order) either way.
void SortHostRows(std::vector<HostRow>& rows, int column, bool descending);
