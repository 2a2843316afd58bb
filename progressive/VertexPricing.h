// The pricing of a vertex: every move of one vertex u at once, from u's triangles gathered
// with their normals widened and grouped by the neighbour they are a side for. A vertex with
// at most kTermTableSide triangles (nearly every vertex of a real mesh) is priced whole from
// a table of its face terms between every two of its triangles, filled two columns a step in
// SSE2 lanes of doubles that round as the scalar arithmetic does; one with more goes to the
// many-triangle pricing (ManyFacePricing.h). A vertex whose triangles make one fan (nearly
// every vertex of a real mesh) has them put in fan order first, and the table gives four of
// its moves' curvatures a step (FanMoveCurvatures, VertexPricing.cpp).
#pragma once

#include "CostRules.h"

#include <algorithm>

namespace qx {

struct Conversion;
struct CollapseRecord;

// Scratch of the pricing: u's triangles gathered, their face terms between every two of them
// (when there are at most kTermTableSide), and u's triangles grouped by the neighbour they
// are a side for.
constexpr uint32_t kTermTableSide = 48;
// A row has room for eight columns past its last triangle (see PadFaceTerms).
constexpr uint32_t kTermRowStride = kTermTableSide + 8;
// Per triangle of u: the slots of its two other corners (neighbour slots fit 16 bits).
struct SlotPair {
    uint16_t first, second;
};

struct PricingScratch {
    std::vector<WideNormal> face_normal;   // per triangle of u, by position
    std::vector<float> face_terms;         // kTermTableSide rows of kTermRowStride and a spare, rounded
    std::vector<float> least;              // per triangle of u, while one move is priced
    std::vector<uint32_t> neighbour_slot;  // per vertex: its position in u's neighbour list
    std::vector<uint32_t> side_count;      // per neighbour of u: how many triangles of u it sides
    std::vector<uint16_t> side_pair;       // per neighbour of u: its first two sides (positions fit 16 bits)
    std::vector<uint32_t> side_start;      // per neighbour of u: first of its sides in `sides`
    std::vector<uint32_t> side_end;
    std::vector<uint16_t> sides;       // triangles of u by position, grouped by neighbour
    std::vector<SlotPair> face_slots;  // per triangle of u, where it has many
    std::vector<double> move_cost;     // per neighbour slot: the move's cost
    // The face terms of a fan (FanTerms, VertexPricing.cpp), twice each, in fan order: of a
    // fixed size, so read without a vector's indirection, and initialised, since a fan's
    // moves read whole blocks of four past its last column.
    alignas(16) float fan_terms[16 * 20] = {};
};

// Scratch that follows the largest vertex priced so far, in any conversion: it grows only
// when a collapse gives a vertex more triangles than any before, to an eighth above that,
// so regular meshes never hold more than their largest vertex needs and a hub's collapses
// allocate a few dozen times at most (a vertex that absorbs a dense soup grows to
// thousands of triangles in small steps; doubling would hold up to twice its need). The
// contents are not kept across a growth: the old storage goes before the new comes, so
// that the two are never held together and nothing is copied.
template <typename T> inline void Reserve(std::vector<T>& scratch, size_t size)
{
    if (scratch.size() < size) {
        std::vector<T>().swap(scratch);
        scratch.resize(size + size / 8);
    }
}

// The scratch of pricing vertices with many triangles and the change list serve the collapse
// loop only. When a hub made them large they are released after it, so that a conversion's
// peak is not the loop's storage and the output stage's together; small ones (a regular
// mesh's) keep their storage.
constexpr size_t kKeptScratch = 4096;

template <typename T> inline void ReleaseIfLarge(std::vector<T>& scratch)
{
    if (scratch.capacity() > kKeptScratch)
        std::vector<T>().swap(scratch);
}

// Sizes the pricing scratch for a mesh of `vertex_count` vertices: a vertex never has more
// triangles than the mesh, nor more neighbours than vertices.
void PreparePricing(PricingScratch& scratch, uint32_t vertex_count);
// Releases what a vertex with thousands of triangles made large (see ReleaseIfLarge).
void ReleaseLargePricingScratch(PricingScratch& scratch);

// What GatherFaces found.
struct GatherResult {
    bool finite;   // every normal is finite
    bool crowded;  // some edge has more than two of the triangles (sides grouped in scratch.sides)
};

// Gathers `face_count` of u's triangles from `faces` (their normals widened, by position) and
// groups them by the neighbours they are sides for (every other corner of a triangle of u is
// a neighbour of u), keeping their order in each group. The scratch holds `face_count`.
[[gnu::always_inline]] inline GatherResult GatherFaces(PricingScratch& scratch, const Mesh& mesh, uint32_t u,
                                                       const uint16_t* neighbours, uint32_t neighbour_count,
                                                       const uint16_t* faces, uint32_t face_count, bool note_slots)
{
    // Plain pointers: through the vectors, every store to one of these integer arrays would
    // make the compiler reload every vector's start and every list's offset.
    uint32_t* neighbour_slot = scratch.neighbour_slot.data();
    uint32_t* side_count = scratch.side_count.data();
    uint16_t* side_pair = scratch.side_pair.data();
    uint32_t* side_start = scratch.side_start.data();
    uint32_t* side_end = scratch.side_end.data();
    uint16_t* sides = scratch.sides.data();
    WideNormal* face_normal = scratch.face_normal.data();
    const Triangle* all_triangles = mesh.triangles.data();
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        neighbour_slot[neighbours[i]] = i;
        side_count[i] = 0;
    }
    // An edge has at most two triangles on a manifold, so the sides of each neighbour go to
    // two places of its own; only when some edge has more are they grouped in scratch.sides.
    bool finite = true;
    uint32_t most_sides = 0;
    // The slots of each face's two other corners are noted where there are many, so that
    // grouping the sides of a crowded vertex reads them in order instead of the triangles
    // again. (16-bit slots: a store of another type does not make the compiler reload the
    // counts it just wrote.)
    SlotPair* face_slots = scratch.face_slots.data();
    for (uint32_t i = 0; i < face_count; ++i) {
        const Triangle& tri = all_triangles[faces[i]];
        const CornerPair others = OtherCorners(tri.corners, u);
        uint16_t slots[2];
        for (uint32_t k = 0; k < 2; ++k) {
            const uint32_t slot = neighbour_slot[others.corners[k]];
            assert(neighbours[slot] == others.corners[k]);
            slots[k] = (uint16_t)slot;
            const uint32_t count = side_count[slot];
            if (count < 2)
                side_pair[2 * slot + count] = (uint16_t)i;
            side_count[slot] = count + 1;
            most_sides = std::max(most_sides, count + 1);
        }
        if (note_slots)
            face_slots[i] = {slots[0], slots[1]};
        face_normal[i] = {tri.normal.x, tri.normal.y, tri.normal.z};
    }
    // Finite components (at most 1 in size) give finite dot products and face terms.
    for (uint32_t i = 0; i < face_count && mesh.any_nonfinite_normal; ++i)
        finite &= IsFiniteNormal(face_normal[i]);
    const bool crowded = most_sides > 2;
    if (crowded) {
        uint32_t offset = 0;
        for (uint32_t i = 0; i < neighbour_count; ++i) {
            side_start[i] = side_end[i] = offset;
            offset += side_count[i];
        }
        for (uint32_t i = 0; i < face_count; ++i) {
            if (note_slots) {
                sides[side_end[face_slots[i].first]++] = (uint16_t)i;
                sides[side_end[face_slots[i].second]++] = (uint16_t)i;
            } else {
                for (const uint32_t corner : all_triangles[faces[i]].corners)
                    if (corner != u)
                        sides[side_end[neighbour_slot[corner]]++] = (uint16_t)i;
            }
        }
    }
    return {finite, crowded};
}

// The cheapest move of u, after `collapse` when given (a collapse next to u): sets u's cost
// and target.
void ComputeVertexCollapse(Conversion& c, uint32_t u, const CollapseRecord* collapse);
// The same for every vertex, in creation order.
void ComputeAllCollapses(Conversion& c);

}  // namespace qx
