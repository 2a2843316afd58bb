// The gaps a level opens: edges on a border of the level that the input surface does not have
// there.
//
// Both surfaces are first joined by position (bit for bit), so that a texture seam, a crease
// or a cut between parts, which the input keeps as two rows of vertices at the same places,
// counts as closed. A border edge of the joined level (an edge of one triangle) is a gap
// unless both its ends lie on a border of the joined input: simplifying an open border keeps
// it a border, while a seam whose two sides were collapsed apart shows through.
#pragma once

#include "Surface.h"

#include <array>
#include <cstdint>
#include <unordered_set>

using PositionKey = std::array<uint32_t, 3>;  // a position's bits, -0 as +0

struct PositionKeyHash {
    size_t operator()(const PositionKey& key) const;
};

// The positions on the open borders of the input, found once for all its levels.
struct InputBorders {
    std::unordered_set<PositionKey, PositionKeyHash> positions;
};

InputBorders FindInputBorders(const Surface& input);

struct LevelGaps {
    uint32_t edges = 0;  // border edges of the level that are not on a border of the input
    double length = 0;   // their total length, as a share of the diagonal
};

LevelGaps MeasureGaps(const InputBorders& input, const Surface& level, double diagonal);
