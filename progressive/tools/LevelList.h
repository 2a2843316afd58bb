// --levels: a comma-separated list of vertex counts ("1000"), percentages ("25%") of the
// welded vertex count, and distances ("e1%": the coarsest level within 1% of the bounding-box
// diagonal of the input, by its symmetric Hausdorff distance).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelRequest {
    bool percent = false;
    double value = 0;       // a vertex count, or a percentage
    bool distance = false;  // the coarsest level within `value` percent of the diagonal
};

// False with a message when an item is neither a whole number, a percentage of 0 to 100 nor
// "e" and a percentage.
bool ParseLevelList(const std::string& text, std::vector<LevelRequest>* levels, std::string* error);

// The vertex count each request asks for, clamped between `coarsest` and `vertex_count`
// (a percentage rounds to the nearest count), in the order given, repeats dropped. A distance
// request must have been resolved into a count or a percentage first (it is taken as 100%).
std::vector<uint32_t> ResolveLevels(const std::vector<LevelRequest>& levels, uint32_t coarsest, uint32_t vertex_count);
