// --levels: a comma-separated list of vertex counts ("1000") and percentages ("25%") of the
// welded vertex count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelRequest {
    bool percent = false;
    double value = 0;  // a vertex count, or a percentage
};

// False with a message when an item is neither a whole number nor a percentage of 0 to 100.
bool ParseLevelList(const std::string& text, std::vector<LevelRequest>* levels, std::string* error);

// The vertex count each request asks for, clamped between `coarsest` and `vertex_count`
// (a percentage rounds to the nearest count), in the order given, repeats dropped.
std::vector<uint32_t> ResolveLevels(const std::vector<LevelRequest>& levels, uint32_t coarsest, uint32_t vertex_count);
