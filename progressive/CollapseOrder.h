// The collapse order: the vertices removed one at a time, always the one whose cheapest
// collapse costs least (the earliest created among equal costs), each collapsed onto its
// target, its neighbours priced again. The next vertex to remove comes from an indexed heap
// (four children a node) ordered by (stored cost, creation position), which picks the same
// vertex as a scan for the lowest cost that keeps the earliest of equal ones, since removal
// keeps the vertex array in creation order.
#pragma once

#include <cstdint>
#include <vector>

namespace qx {

struct Conversion;

// A vertex's place in the removal order as one number: its stored cost's bits turned so that
// their unsigned order is the floats' order, above its creation position (see HeapKey).
using HeapEntry = uint64_t;

struct RemovalHeap {
    std::vector<HeapEntry> entries;  // vertices by (cost, creation position)
    // Position of each vertex in `entries` while it is there (a heap holds at most 65536
    // vertices): 16-bit, so that the slots, written at every move in vertex order and thus
    // all over the array, take half the cache.
    std::vector<uint16_t> slot;
};

// Fills `permutation` (new number of every vertex) and `parent_map` (per new number, the new
// number of the vertex it collapsed onto, 0 for none) from the mesh, which it consumes: the
// vertex removed first takes the last number.
void BuildCollapseOrder(Conversion& c, std::vector<uint16_t>& permutation, std::vector<int32_t>& parent_map);

}  // namespace qx
