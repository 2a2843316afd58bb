// Which material each triangle of a progressive mesh has. The library reorders the triangles
// and says nothing of where each went; but a half-edge collapse makes no new triangle, and
// with every split applied the buffer holds the input's triangles again, renumbered and
// reordered with their corners in the same order. So each position of that buffer is matched
// to the input triangle of the same renumbered corners, and keeps its material at every
// level: the level with k vertices draws the same triangle positions, fewer of them.
#pragma once

#include <cstdint>
#include <vector>

// `full` is the buffer with every split applied, `permutation` the new number of each input
// vertex. Input triangles with the same corners are handed out in input order. False when a
// position matches no input triangle (tables that do not belong to the input).
bool FollowTriangleMaterials(const std::vector<uint32_t>& input_indices, const std::vector<uint32_t>& input_materials,
                             const std::vector<uint16_t>& permutation, const std::vector<uint16_t>& full,
                             std::vector<uint32_t>* materials);
