// Builds the four direction sets from the icosahedron, as the literal tables in
// Directions.cpp hold them: the exact construction in double precision, each coordinate
// rounded to five decimal places. Used by the table generator and by the test that checks
// the tables against it; the library itself only ships the tables.
#pragma once

#include <vector>

#include "Directions.h"

std::vector<Direction> ConstructDirections(int setSize);  // 26, 42, 91 or 162
