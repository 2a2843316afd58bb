// The last stage of a conversion: from the renumbered index buffer and the collapse tree,
// the reordered progressive index buffer, the vertex splits and their fix positions.
#pragma once

#include "qxProgressive.h"

#include <cstdint>
#include <vector>

// Working arrays of BuildOutputTables; the caller keeps them between conversions so that
// their storage is reused.
// Steps, triangles and slots are numbered below 65536 (vertex numbers and a buffer's
// triangles fit 16 bits); a fix count may not.
struct OutputScratch {
    std::vector<uint16_t> group;        // per triangle: the collapse step that degenerates it
    std::vector<uint16_t> group_start;  // per step: first reordered slot of its triangles
    std::vector<uint16_t> order;        // per reordered slot: the source triangle
    std::vector<uint32_t> fix_start;    // per step: first entry of its fixes, then fill cursor
};

// renumbered: index_count entries (a multiple of 3), every one below vertex_count.
// parent_map: per new vertex number j, the new number of the vertex it collapsed onto,
//             0 for none; parent_map[0] == 0 and parent_map[j] < j otherwise.
// On success writes index_count entries to `buffer`, fills `splits` and `fixes` and returns
// the length of the coarsest level's index range. Returns -1, leaving `buffer` unwritten,
// when a split would need more than 255 new triangles or fix entries.
int32_t BuildOutputTables(const uint16_t* renumbered, uint32_t index_count, const int32_t* parent_map,
                          uint32_t vertex_count, uint32_t min_vertices, OutputScratch& scratch, uint16_t* buffer,
                          std::vector<Vsplit>& splits, std::vector<uint16_t>& fixes);
