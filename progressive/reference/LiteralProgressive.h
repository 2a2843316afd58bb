// A deliberately literal progressive mesh conversion: pointer-linked records, a linear scan
// of the vertex array for every removal, and output steps that scan the whole buffer once per
// vertex, each step written as the algorithm defines it. The table at the head of
// LiteralProgressive.cpp lists every rule that fixes the tables to the bit. The library is
// tested against it table for table. It keeps its own global state and follows the library's
// refusals, so the two can be driven side by side. Test-only: nothing ships it.
#pragma once

#include "qxProgressive.h"

#include <cstdint>
#include <vector>

namespace literal {

void Init(uint32_t uv_count, uint32_t uv_mask, uint32_t min_vertex_count, float uv_power, float length_power,
          float curvature_power, float border_angle, float border_tolerance, float max_keep_ratio);
void* CreateVertex(float x, float y, float z, int32_t index, const P_UV* uv);
int32_t Convert(uint16_t* indices, uint32_t index_count, PM_Result* result);

// The output steps alone: `buffer` holds the renumbered index buffer (a multiple of 3
// entries) and is reordered and rewritten in place; `parent_map` holds new numbers.
// Returns the coarsest level's length, or -1 when a split needs more than 255 new triangles
// or fix entries (the buffer is then left partly rewritten: callers pass a copy).
int32_t OutputSteps(std::vector<uint16_t>& buffer, const std::vector<int32_t>& parent_map, uint32_t min_vertices,
                    std::vector<Vsplit>& splits, std::vector<uint16_t>& fixes);

}  // namespace literal
