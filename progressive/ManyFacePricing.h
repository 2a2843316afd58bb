// The many-triangle pricing: a vertex with more triangles than the table holds (a pole, a
// fan's centre, a cone's tip, the vertices of a dense soup) is priced over the distinct
// values of its normals, keeps each move's curvature and updates it from what a collapse
// changed (triangles lost and gained), and prices afresh only the moves that could decide
// its cheapest one (PriceManyFaceMoves). After a collapse that left its normal values as
// they were and touched none of the moves near its cheapest, it is not priced at all
// (KeepsResult); otherwise its pricing is put off while a lower bound of its cost, kept in
// the heap, stays above the next vertex to remove (PutOffPricing). One with a non-finite
// normal is priced from its last non-finite triangle on, where the literal comparisons start
// afresh (PriceNonFiniteHub), and is put off the same way. A move's curvature over thousands
// of distinct normals met in order around the vertex (a cone's tip) looks only into the
// blocks of them whose box could raise it (ForRaisingBlocks).
//
// The collapse loop reaches it through the calls below: the pricing of a vertex with many
// triangles, and around each collapse the record of what it changed and the settling of
// each neighbour without a fresh pricing.
#pragma once

#include "VertexPricing.h"

namespace qx {

// What one collapse did to the triangles of the vertices it re-prices: each triangle it
// removed or moved, with its corners and normal before and after.
// Vertex and triangle numbers fit 16 bits.
// What it is after the collapse is not kept: a moved triangle has v where it had u
// (ReplaceCorner keeps the corner's place) and the normal the collapse gave it, which the
// triangle itself holds until the next collapse (AfterCorner, AfterNormal).
struct Change {
    Vector3f before_normal;
    uint16_t triangle : 15;  // triangle numbers are below 2^15 (a buffer's third)
    uint16_t removed : 1;
    uint16_t before[3];
};
static_assert(sizeof(Change) == 20, "a change record stays narrow");
static_assert(kMaxIndices / 3 < (1u << 15), "triangle numbers must fit a change record");
// A triangle's record before the collapse touches it.
inline Change ChangeOf(const Mesh& mesh, uint32_t t, bool removed)
{
    const Triangle& tri = mesh.triangles[t];
    Change change;
    change.triangle = (uint16_t)t;
    for (uint32_t k = 0; k < 3; ++k)
        change.before[k] = (uint16_t)tri.corners[k];
    change.removed = removed;
    change.before_normal = tri.normal;
    return change;
}

// What one collapse did: u moved onto v, and, when they were kept (see CollapseVertex), the
// changes it made to u's triangles.
struct CollapseRecord {
    uint32_t u;
    uint32_t v;
    const std::vector<Change>* changes;  // nullptr when not kept
    // Per change, one entry (corner << 16 | change number) for each corner but u and v,
    // sorted, when the changes are kept.
    const std::vector<uint32_t>* refs;

    // Calls f on every change of a triangle that x has before or after the collapse (every
    // change when x is v), in the order of the changes.
    template <typename F> void ForChangesOf(uint32_t x, F f) const
    {
        if (x == v) {
            for (const Change& change : *changes)
                f(change);
            return;
        }
        for (auto at = std::lower_bound(refs->begin(), refs->end(), x << 16); at != refs->end() && *at >> 16 == x; ++at)
            f((*changes)[*at & 0xFFFF]);
    }

    // Corner k of the changed triangle after the collapse; a removed one keeps its corners.
    uint32_t AfterCorner(const Change& change, uint32_t k) const
    {
        return !change.removed && change.before[k] == u ? v : change.before[k];
    }

    // Whether vertex x is a corner of the changed triangle after the collapse (never, once
    // removed).
    bool HasAfter(const Change& change, uint32_t x) const
    {
        return !change.removed &&
            (AfterCorner(change, 0) == x || AfterCorner(change, 1) == x || AfterCorner(change, 2) == x);
    }
};

inline const Vector3f& AfterNormal(const Mesh& mesh, const Change& change)
{
    return change.removed ? change.before_normal : mesh.triangles[change.triangle].normal;
}

// The distinct normals of a vertex with very many of them, in blocks of kNormalBlock by
// distinct number, each with the box of its normals' components (see ForRaisingBlocks).
constexpr uint32_t kNormalBlock = 32;
struct NormalBox {
    double low[3], high[3];
};

// Per vertex: how it was last priced. By PriceManyFaceMoves, each move keeps its curvature
// (or a lower bound of it) and the witness, a triangle whose term it is. Its next pricing may
// be put off (PutOffPricing) unless a witness may be loose: it may name a triangle that has
// since lost the normal the curvature stood on, when another triangle still had it. By the
// table, a soup's vertex keeps them too (TableRows), and may be put off; other vertices
// priced by the table keep none. By PriceNonFiniteHub, likewise, counted from a non-finite
// triangle on; a put-off keeps that state.
constexpr uint8_t kPricedByTable = 0;
constexpr uint8_t kPricedMany = 1;
constexpr uint8_t kPricedManyNow = 2;
constexpr uint8_t kPricedSoup = 3;
constexpr uint8_t kPricedNonFinite = 4;

// The state of the many-triangle pricing: per vertex, how it was last priced and whether its
// pricing is put off, and the scratch of one pricing and of one collapse's changes, sized to
// the largest vertex priced so far (see Reserve).
struct ManyFaceState {
    std::vector<uint8_t> priced_by;  // per vertex: kPricedByTable ... kPricedNonFinite
    std::vector<uint8_t> put_off;    // per vertex: its pricing is put off, its stored cost a lower bound
    // Per vertex last priced by PriceNonFiniteHub (kPricedNonFinite): its last triangle with a
    // non-finite normal, from which its kept curvatures count.
    std::vector<uint16_t> nonfinite_from;
    // Distinct numbers and triangle positions fit 16 bits (a vertex has at most 21,845
    // triangles).
    std::vector<uint16_t> normal_id;      // per triangle of u: its normal's distinct number
    std::vector<uint16_t> distinct_at;    // per distinct normal of u: its first triangle's position
    std::vector<uint16_t> distinct_face;  // a triangle with that normal
    std::vector<uint16_t> normal_hash;    // open addressing: distinct number + 1, or 0
    uint32_t normal_table_size = 0;       // of the last GroupNormals
    std::vector<uint16_t> normal_stamp;   // per distinct number: the move that last listed it
    std::vector<uint16_t> side_ids;       // distinct numbers of one move's sides
    uint16_t stamp = 0;                   // wraps often; GroupNormals clears the stamps of each new grouping
    std::vector<NormalBox> normal_boxes;  // per block of distinct numbers, after GroupNormals
    std::vector<float> block_upper;       // per block, while one move is priced
    bool boxed = false;                   // the boxes are those of the last grouping
    std::vector<Vector3f> lost_normals;   // per re-priced vertex: normals of triangles it lost
    std::vector<Vector3f> found_normals;  // and of triangles it gained
    std::vector<uint32_t> found_triangles;
    std::vector<double> fixed_cost;          // per neighbour slot: a cost known before (PriceNonFiniteHub)
    std::vector<uint8_t> fixed;              // and whether it is, or is to be priced from sides kept aside
    std::vector<WideNormal> fixed_sides;     // those sides' normals, move after move
    std::vector<uint32_t> fixed_side_start;  // per neighbour slot: the first of its sides there
    std::vector<uint32_t> fixed_side_count;
    std::vector<uint8_t> pending;        // per neighbour slot: not priced yet
    std::vector<double> later_least;     // per neighbour slot: least known cost after it
    std::vector<double> lower;           // per neighbour slot: a lower bound of its cost
    std::vector<float> bounds;           // and of its curvature
    std::vector<uint8_t> changed_sides;  // per neighbour slot: a side of that move changed
    std::vector<uint8_t> keeps_result;   // per neighbour of the collapsed vertex: may keep its cost and target
    std::vector<Change> changes;         // the storage of the last collapse's changes
    std::vector<uint32_t> change_refs;   // and their index by corner (CollapseRecord::refs)
    uint32_t put_off_stamp = 0;          // marks in the pricing's neighbour slots, above every slot number
};

// Sizes the per-vertex state for a mesh of `vertex_count` vertices.
void PrepareManyFacePricing(ManyFaceState& many, uint32_t vertex_count);
// Releases what a vertex with thousands of triangles made large (see ReleaseIfLarge).
void ReleaseLargeManyFaceScratch(ManyFaceState& many);

// u's triangles and, per neighbour slot, the positions of the triangles on that edge: two
// places of its own per neighbour, or grouped in `sides` when some edge has more.
struct GatheredVertex {
    uint32_t u;
    const uint16_t* neighbours;
    uint32_t neighbour_count;
    const uint16_t* faces;
    uint32_t face_count;
    const uint32_t* side_count;
    const uint16_t* side_pair;
    const uint32_t* side_start;
    const uint16_t* sides;
    bool crowded;
    // The least curvature: the floor, but 0 for the triangles after a non-finite one (see
    // PriceNonFiniteHub), where the literal comparisons drop the floor.
    float floor;
    // Per neighbour slot, when given: the move's cost is already known (in ManyFaceState::fixed_cost).
    const uint8_t* fixed;

    const uint16_t* SidesOf(uint32_t slot) const { return crowded ? &sides[side_start[slot]] : &side_pair[2 * slot]; }
};

// The moves of a vertex with more triangles than the table, all with finite normals, after
// `collapse` when given, from the kept bounds when its pricing was put off (`from_bounds`).
void PriceManyFaceMoves(Conversion& c, const GatheredVertex& g, const CollapseRecord* collapse, bool from_bounds);
// The moves of a vertex with more triangles than the table and a non-finite normal; its
// triangles are gathered. `put_off_from` is the triangle its kept bounds count from, when its
// pricing was put off since it was last priced here, else kNone.
void PriceNonFiniteHub(Conversion& c, uint32_t u, const uint16_t* neighbours, uint32_t neighbour_count,
                       const uint16_t* faces, uint32_t face_count, bool crowded, uint32_t put_off_from);

// Around a collapse of u onto v: before it, whether neighbour a may keep its result as far as
// the moves the collapse removes or re-sides go; after it, whether it keeps it, else whether
// its pricing can be put off (the heap then takes its lower bound).
bool MayKeepResult(Conversion& c, uint32_t u, uint32_t v, uint32_t a);
bool KeepsResult(Conversion& c, uint32_t a, const CollapseRecord& collapse);
bool PutOffPricing(Conversion& c, uint32_t a, const CollapseRecord& collapse);
// Indexes the collapse's changes by the corners they touch (CollapseRecord::refs).
void IndexChanges(ManyFaceState& many, uint32_t u, uint32_t v);

}  // namespace qx
