// The many-triangle pricing (see ManyFacePricing.h).
#include "ManyFacePricing.h"

#include "Conversion.h"

#include <algorithm>
#include <cstring>

namespace qx {

void PrepareManyFacePricing(ManyFaceState& many, uint32_t vertex_count)
{
    many.priced_by.assign(vertex_count, kPricedByTable);
    many.put_off.assign(vertex_count, 0);
    many.nonfinite_from.resize(vertex_count);
}

void ReleaseLargeManyFaceScratch(ManyFaceState& many)
{
    ReleaseIfLarge(many.normal_id);
    ReleaseIfLarge(many.distinct_at);
    ReleaseIfLarge(many.distinct_face);
    ReleaseIfLarge(many.normal_hash);
    ReleaseIfLarge(many.normal_stamp);
    ReleaseIfLarge(many.side_ids);
    ReleaseIfLarge(many.normal_boxes);
    ReleaseIfLarge(many.block_upper);
    ReleaseIfLarge(many.lost_normals);
    ReleaseIfLarge(many.found_normals);
    ReleaseIfLarge(many.found_triangles);
    ReleaseIfLarge(many.fixed_cost);
    ReleaseIfLarge(many.fixed);
    ReleaseIfLarge(many.fixed_sides);
    ReleaseIfLarge(many.fixed_side_start);
    ReleaseIfLarge(many.fixed_side_count);
    ReleaseIfLarge(many.pending);
    ReleaseIfLarge(many.later_least);
    ReleaseIfLarge(many.lower);
    ReleaseIfLarge(many.bounds);
    ReleaseIfLarge(many.changed_sides);
    ReleaseIfLarge(many.keeps_result);
    ReleaseIfLarge(many.changes);
    ReleaseIfLarge(many.change_refs);
}

void IndexChanges(ManyFaceState& many, uint32_t u, uint32_t v)
{
    const uint32_t change_count = (uint32_t)many.changes.size();
    many.change_refs.clear();  // keeps its storage
    if (many.change_refs.capacity() < 2 * (size_t)change_count) {
        std::vector<uint32_t>().swap(many.change_refs);
        many.change_refs.reserve(2 * (size_t)change_count + change_count / 4);
    }
    for (uint32_t c = 0; c < change_count; ++c)
        for (const uint32_t corner : many.changes[c].before)
            if (corner != u && corner != v)
                many.change_refs.push_back(corner << 16 | c);
    std::sort(many.change_refs.begin(), many.change_refs.end());
}

namespace {

// How a move of a vertex with a non-finite normal is priced (ManyFaceState::fixed): its cost
// is known, or it is priced from sides kept aside, from the start of 1 or, after a non-finite
// side, from its first term.
constexpr uint8_t kFixedKnown = 1;
constexpr uint8_t kFixedCapped = 2;
constexpr uint8_t kFixedUncapped = 3;

// Whether the kept curvatures are PriceManyFaceMoves's own, which it updates from a collapse.
bool PricedMany(Conversion& c, uint32_t v)
{
    return c.many.priced_by[v] == kPricedMany || c.many.priced_by[v] == kPricedManyNow;
}

// The distinct normals of a vertex with very many of them, in blocks of kNormalBlock by
// distinct number, each with the box of its normals' components: a move's curvature need not
// look into a block whose terms cannot top the running maximum. A cone's tip or a pole
// meets its triangles, and so its normals, in order around it, so that a block is a narrow
// arc and a move's curvature reads a few blocks of thousands. (A soup's normals come in no
// order: its boxes hold most directions, and their test costs a few percent.)
constexpr uint32_t kBoxedNormals = 256;  // distinct normals, at least, for the boxes to pay

// The scratch of pricing a vertex with more triangles than the table, sized to the most
// triangles and neighbours such a vertex has had in any conversion (see Reserve).
void ReserveManyFaceScratch(Conversion& c, uint32_t face_count, uint32_t neighbour_count)
{
    uint32_t table_size = 64;
    while (table_size < 2 * face_count)
        table_size *= 2;
    Reserve(c.many.normal_hash, table_size);
    Reserve(c.many.normal_id, face_count);
    Reserve(c.many.distinct_at, face_count);
    Reserve(c.many.distinct_face, face_count);
    Reserve(c.many.normal_stamp, face_count);
    Reserve(c.many.side_ids, face_count);
    Reserve(c.many.normal_boxes, face_count / kNormalBlock + 1);
    Reserve(c.many.block_upper, face_count / kNormalBlock + 1);
    // The lost and found normals are used only while fewer than a quarter of the triangles.
    Reserve(c.many.lost_normals, face_count / 4 + 1);
    Reserve(c.many.found_normals, face_count / 4 + 1);
    Reserve(c.many.found_triangles, face_count / 4 + 1);
    Reserve(c.scratch.move_cost, neighbour_count);
    Reserve(c.many.pending, neighbour_count);
    Reserve(c.many.later_least, neighbour_count);
    Reserve(c.many.lower, neighbour_count);
    Reserve(c.many.bounds, neighbour_count);
    Reserve(c.many.changed_sides, neighbour_count);
}

// Numbers u's gathered triangles by the distinct bits of their normals (equal bits, equal
// face terms; +0 and -0 stay apart, which only costs a twin). Returns how many there are.
uint32_t NormalSlot(Conversion& c, const WideNormal& normal)
{
    uint64_t bits[3];
    std::memcpy(bits, &normal, sizeof bits);
    const uint64_t mixed =
        bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
    return (uint32_t)(mixed >> 32) & (c.many.normal_table_size - 1);
}

// A triangle of u, as last grouped, with exactly this normal, or kNone.
uint32_t GroupedNormalFace(Conversion& c, const Vector3f& normal)
{
    const WideNormal wide = {normal.x, normal.y, normal.z};
    const uint16_t* table = c.many.normal_hash.data();
    for (uint32_t slot = NormalSlot(c, wide);; slot = (slot + 1) & (c.many.normal_table_size - 1)) {
        const uint32_t entry = table[slot];
        if (entry == 0)
            return kNone;
        if (std::memcmp(&c.scratch.face_normal[c.many.distinct_at[entry - 1]], &wide, sizeof wide) == 0)
            return c.many.distinct_face[entry - 1];
    }
}

// Normals are compared by the bits of their widened copies, which keep the float's bits (its
// sign of zero included), in the gathered copy rather than in the triangles.
uint32_t GroupNormals(Conversion& c, const uint16_t* faces, uint32_t face_count)
{
    uint32_t table_size = 64;
    while (table_size < 2 * face_count)
        table_size *= 2;
    c.many.normal_table_size = table_size;
    uint16_t* table = c.many.normal_hash.data();
    std::fill_n(table, table_size, (uint16_t)0);
    uint32_t distinct = 0;
    for (uint32_t i = 0; i < face_count; ++i) {
        uint32_t slot = NormalSlot(c, c.scratch.face_normal[i]);
        for (;;) {
            const uint32_t entry = table[slot];
            if (entry == 0) {
                table[slot] = (uint16_t)(distinct + 1);
                c.many.distinct_at[distinct] = (uint16_t)i;
                c.many.distinct_face[distinct] = faces[i];
                c.many.normal_stamp[distinct] = 0;
                c.many.normal_id[i] = (uint16_t)distinct++;
                break;
            }
            if (std::memcmp(&c.scratch.face_normal[c.many.distinct_at[entry - 1]], &c.scratch.face_normal[i],
                            sizeof(WideNormal)) == 0) {
                c.many.normal_id[i] = (uint16_t)(entry - 1);
                break;
            }
            slot = (slot + 1) & (table_size - 1);
        }
    }
    return distinct;
}

// Fills the boxes of the last grouping, when it has enough distinct normals and they are
// narrow: boxes as wide as a sphere's octant (a soup's) would pass every block.
constexpr double kNarrowBoxes = 0.5;  // the mean of the boxes' widest side, at most
constexpr uint32_t kJudgedBlocks = 4;

void BoxNormals(Conversion& c, uint32_t distinct)
{
    c.many.boxed = false;
    if (distinct < kBoxedNormals)
        return;
    const uint32_t blocks = (distinct + kNormalBlock - 1) / kNormalBlock;
    double widest_sum = 0.0;
    for (uint32_t block = 0; block < blocks; ++block) {
        NormalBox& box = c.many.normal_boxes[block];
        const uint32_t end = std::min(distinct, (block + 1) * kNormalBlock);
        const WideNormal& first = c.scratch.face_normal[c.many.distinct_at[block * kNormalBlock]];
        box = {{first.x, first.y, first.z}, {first.x, first.y, first.z}};
        for (uint32_t i = block * kNormalBlock + 1; i < end; ++i) {
            const WideNormal& n = c.scratch.face_normal[c.many.distinct_at[i]];
            const double c[3] = {n.x, n.y, n.z};
            for (uint32_t k = 0; k < 3; ++k) {
                box.low[k] = std::min(box.low[k], c[k]);
                box.high[k] = std::max(box.high[k], c[k]);
            }
        }
        widest_sum += std::max({box.high[0] - box.low[0], box.high[1] - box.low[1], box.high[2] - box.low[2]});
        if (block == kJudgedBlocks - 1 && !(widest_sum < kNarrowBoxes * kJudgedBlocks))
            return;  // the first blocks tell a soup
    }
    c.many.boxed = widest_sum < kNarrowBoxes * blocks;
}

// An upper bound of the face term of any normal in the box against b, rounded to float as the
// curvature keeps it: the dot product is at least the box's least, and the margin covers the
// rounding of the dot product and of the term (half a float's last bit).
double BoxTermBound(const NormalBox& box, const WideNormal& b)
{
    const double c[3] = {b.x, b.y, b.z};
    double least_dot = 0.0;
    for (uint32_t k = 0; k < 3; ++k)
        least_dot += c[k] >= 0.0 ? c[k] * box.low[k] : c[k] * box.high[k];
    const double term = ((double)kFaceTermBias - least_dot) * (double)kHalf;
    return term * (1.0 + 1e-6) + 1e-12;
}

// Raises `curvature` over the distinct normals [begin, end) against a move's `side_count`
// side normals, side(k) the k-th, each normal's comparisons starting from `cap`; keeps in
// `first` the side tried first and in `best` the normal that last raised it. A normal whose
// terms fall to the running maximum cannot raise it, so its remaining sides are skipped; the
// side that ruled the last normal out is tried first, since neighbouring normals tend to be
// ruled out by the same side. Each distinct normal is read where its first triangle was
// gathered.
template <typename Side>
[[gnu::always_inline]] inline void RaiseOverNormals(Conversion& c, uint32_t begin, uint32_t end, Side side,
                                                    uint32_t side_count, float cap, float& curvature, uint32_t& first,
                                                    uint32_t& best)
{
    const WideNormal* normals = c.scratch.face_normal.data();
    const uint16_t* at = c.many.distinct_at.data();
    if (side_count <= 2) {
        // The edge of one or two triangles (or twins): the loop below with its sides held.
        const WideNormal held[2] = {side(0), side(side_count - 1)};
        const bool two = side_count == 2;
        for (uint32_t i = begin; i < end; ++i) {
            const WideNormal& a = normals[at[i]];
            const float term = NormalTerm(a, held[first]);
            float least = term < cap ? term : cap;
            if (two && curvature < least) {
                const float other = NormalTerm(a, held[1 - first]);
                if (other < least) {
                    least = other;
                    if (!(curvature < least))
                        first = 1 - first;
                }
            }
            if (curvature < least) {
                curvature = least;
                best = i;
            }
        }
        return;
    }
    for (uint32_t i = begin; i < end; ++i) {
        const WideNormal& a = normals[at[i]];
        float least = cap;
        for (uint32_t step = 0; step < side_count && curvature < least; ++step) {
            const uint32_t k = step == 0 ? first : step == first ? 0 : step;
            const float term = NormalTerm(a, side(k));
            if (term < least) {
                least = term;
                if (!(curvature < least))
                    first = k;
            }
        }
        if (curvature < least) {
            curvature = least;
            best = i;
        }
    }
}

// Calls raise(begin, end) on the blocks of the grouped distinct normals that may raise
// `curvature`: all of them at once without boxes, else those whose bound against the side
// normals a and b tops it (a least term is at most its term against either side, and at most
// `cap`, where it starts), the highest first, so that most others fall below.
template <typename Raise>
[[gnu::always_inline]] inline void ForRaisingBlocks(Conversion& c, uint32_t distinct, const WideNormal& a,
                                                    const WideNormal& b, double cap, const float& curvature,
                                                    Raise raise)
{
    if (!c.many.boxed) {
        raise(0, distinct);
        return;
    }
    const uint32_t blocks = (distinct + kNormalBlock - 1) / kNormalBlock;
    float* upper = c.many.block_upper.data();
    uint32_t top = 0;
    for (uint32_t block = 0; block < blocks; ++block) {
        const NormalBox& box = c.many.normal_boxes[block];
        upper[block] = (float)std::min(cap, std::min(BoxTermBound(box, a), BoxTermBound(box, b)));
        top = upper[block] > upper[top] ? block : top;
    }
    for (uint32_t k = 0; k <= blocks; ++k) {
        const uint32_t block = k == 0 ? top : k - 1;
        if ((k == 0 || block != top) && curvature < upper[block])
            raise(block * kNormalBlock, std::min(distinct, (block + 1) * kNormalBlock));
    }
}

// The curvature of one move over u's distinct normals: the largest, over them, of the
// smallest face term against the move's distinct side normals (see CollapseCost).
float DistinctCurvature(Conversion& c, uint32_t distinct, const uint16_t* sides, uint32_t side_count, float start,
                        MoveTerms& terms)
{
    if (++c.many.stamp == 0) {
        std::fill_n(c.many.normal_stamp.data(), distinct, (uint16_t)0);
        c.many.stamp = 1;
    }
    uint16_t* ids = c.many.side_ids.data();
    uint32_t id_count = 0;
    for (uint32_t s = 0; s < side_count; ++s) {
        const uint32_t id = c.many.normal_id[sides[s]];
        if (c.many.normal_stamp[id] != c.many.stamp) {
            c.many.normal_stamp[id] = c.many.stamp;
            ids[id_count++] = (uint16_t)id;
        }
    }
    assert(id_count >= 1);    // a neighbour shares a triangle
    float curvature = start;  // the floor, or a term of one of u's triangles
    uint32_t first = 0;
    uint32_t best = kNone;
    const WideNormal* normals = c.scratch.face_normal.data();
    const uint16_t* at = c.many.distinct_at.data();
    const auto side = [&](uint32_t k) -> const WideNormal& { return normals[at[ids[k]]]; };
    ForRaisingBlocks(c, distinct, side(0), side(id_count - 1), 1.0, curvature, [&](uint32_t begin, uint32_t end) {
        RaiseOverNormals(c, begin, end, side, id_count, 1.0f, curvature, first, best);
    });
    if (best != kNone)
        SetWitness(terms, c.many.distinct_face[best]);
    return curvature;
}

// The smallest face term of a normal against a move's sides, starting from 1; or, once it
// is below `bound`, any term below it.
float LeastTerm(Conversion& c, const WideNormal& a, const uint16_t* sides, uint32_t side_count, float bound)
{
    float least = 1.0f;
    for (uint32_t s = 0; s < side_count && !(least < bound); ++s) {
        const WideNormal& b = c.scratch.face_normal[sides[s]];
        const float term = NormalTerm(a, b);
        least = term < least ? term : least;
    }
    return least;
}

// A few triangles, in the order added, that answer "not among them" mostly from one bit per
// triangle number mod 64, without a search.
template <uint32_t Capacity> struct TriangleSet {
    uint16_t items[Capacity];
    uint32_t count = 0;
    uint64_t mask = 0;

    bool Full() const { return count == Capacity; }
    void Add(uint32_t t)
    {
        assert(!Full() && t < 0x10000);
        items[count++] = (uint16_t)t;
        mask |= 1ull << (t & 63);
    }
    bool MayHave(uint32_t t) const { return (mask >> (t & 63) & 1) != 0; }
    // The place of t among them, or kNone.
    uint32_t IndexOf(uint32_t t) const
    {
        if (!MayHave(t))
            return kNone;
        const uint16_t* at = std::find(items, items + count, t);
        return at == items + count ? kNone : (uint32_t)(at - items);
    }
    bool Has(uint32_t t) const { return IndexOf(t) != kNone; }
};

// The normals a collapse took from and gave to the triangles of a vertex it re-prices.
struct NormalChanges {
    const Vector3f* lost;
    uint32_t lost_count;
    const Vector3f* found;
    const uint32_t* found_triangles;
    uint32_t found_count;
};

// distinct normals are grouped. `changes`, when given, are what the last collapse did to
// u's triangles, none of them a side of this move, and the kept curvature is the one from
// before it. The curvature is a maximum over u's triangles (and the floor), so a triangle
// gained raises it to its own term at most, and one lost changes it only when its term was
// the maximum: then, and without `changes`, it is priced afresh over the distinct normals.
double ManyFaceCost(Conversion& c, uint32_t u, uint32_t v, bool u_border, bool u_locked, MoveTerms& terms,
                    const uint16_t* sides, uint32_t side_count, uint32_t distinct, const NormalChanges* changes,
                    float floor)
{
    float curvature = terms.curvature;
    bool still = changes != nullptr && curvature > 0.0f;  // known, not a bound (see below)
    for (uint32_t k = 0; still && k < changes->lost_count; ++k) {
        const Vector3f& n = changes->lost[k];
        const float least = LeastTerm(c, {n.x, n.y, n.z}, sides, side_count, curvature);
        assert(!(curvature < least));
        still = least != curvature || curvature == kCurvatureFloor;
    }
    if (still) {
        for (uint32_t k = 0; k < changes->found_count; ++k) {
            const Vector3f& n = changes->found[k];
            const float least = LeastTerm(c, {n.x, n.y, n.z}, sides, side_count, curvature);
            if (curvature < least) {
                curvature = least;
                SetWitness(terms, changes->found_triangles[k]);
            }
        }
    } else {
        // The remembered triangle, if still u's, gives a term that the maximum reaches at
        // least: starting from it lets most normals be ruled out at their first side.
        curvature = floor;
        if (WitnessOf(terms) != kNone && HasCorner(c.mesh, WitnessOf(terms), u)) {
            const Vector3f& n = c.mesh.triangles[WitnessOf(terms)].normal;
            const float least = LeastTerm(c, {n.x, n.y, n.z}, sides, side_count, -INFINITY);
            curvature = curvature < least ? least : curvature;
        } else {
            SetWitness(terms, kNone);
        }
        curvature = DistinctCurvature(c, distinct, sides, side_count, curvature, terms);
    }
    terms.curvature = curvature;
    return MoveCost(c.rules, c.mesh, u_border, u_locked, v, terms, curvature);
}

// A lower bound of the cost of a move whose curvature is not known, or -infinity. The
// curvature is at least the floor, and at least the term of the triangle that decided it
// last, if that is still u's; with a positive curvature power and positive finite texture
// and length factors the cost grows with the curvature (rounding is monotone, and the
// margin covers a last-bit wobble of pow).
// Besides that triangle, two of u's distinct normals picked by the move's slot are tried,
// and the best of the three is remembered for the next bound.
double BoundOf(Conversion& c, bool u_border, bool u_locked, uint32_t v, const MoveTerms& terms, float curvature)
{
    // A NaN texture or length factor (a NaN coordinate) makes the cost NaN whatever the
    // curvature, and a NaN cost is never taken while some move costs less than 1000000; the
    // callers hold their bounds to that (see PutOffPricing).
    if (!HasMonotoneCost(c.rules, c.mesh, terms))
        return HasNaNFactor(c.rules, c.mesh, terms) ? INFINITY : -INFINITY;
    const double cost = MoveCost(c.rules, c.mesh, u_border, u_locked, v, terms, curvature) * (1.0 - 1e-12);
    return std::isnan(cost) ? -INFINITY : cost;
}

double CostBelow(Conversion& c, uint32_t u, uint32_t v, bool u_border, bool u_locked, MoveTerms& terms,
                 const uint16_t* sides, uint32_t side_count, uint32_t distinct, uint32_t slot, float floor,
                 float& bound)
{
    bound = floor;
    if (!HasMonotoneCost(c.rules, c.mesh, terms))
        return -INFINITY;
    float curvature = floor;
    uint32_t best = kNone;
    const uint32_t witness = WitnessOf(terms);
    if (witness != kNone && HasCorner(c.mesh, witness, u)) {
        const Vector3f& n = c.mesh.triangles[witness].normal;
        curvature = std::max(curvature, LeastTerm(c, {n.x, n.y, n.z}, sides, side_count, -INFINITY));
        best = curvature > floor ? witness : kNone;
    }
    // The distinct normals are u's own, read from the grouped copy.
    const uint32_t ids[2] = {(slot * 2654435761u) % distinct, (slot * 2654435761u + distinct / 2) % distinct};
    for (const uint32_t id : ids) {
        const float least = LeastTerm(c, c.scratch.face_normal[c.many.distinct_at[id]], sides, side_count, -INFINITY);
        if (curvature < least) {
            curvature = least;
            best = c.many.distinct_face[id];
        }
    }
    if (best != kNone)
        SetWitness(terms, best);
    bound = curvature;
    return BoundOf(c, u_border, u_locked, v, terms, curvature);
}

// The moves of a vertex with a non-finite normal that have a side up to its last non-finite
// triangle (see PriceNonFiniteHub): over the grouped distinct normals after it, against the
// sides kept aside, with no floor; each keeps its curvature and a witness.
void PriceFixedMoves(Conversion& c, const GatheredVertex& g, uint32_t distinct)
{
    MoveTerms* move_terms = c.mesh.neighbours.payload.data() + c.mesh.neighbours.lists[g.u].offset;
    const bool u_border = c.mesh.border[g.u] != 0;
    const bool u_locked = c.mesh.locked[g.u] != 0;
    for (uint32_t i = 0; i < g.neighbour_count; ++i) {
        if (g.fixed[i] != kFixedCapped && g.fixed[i] != kFixedUncapped)
            continue;
        const WideNormal* sides = &c.many.fixed_sides[c.many.fixed_side_start[i]];
        const uint32_t side_count = c.many.fixed_side_count[i];
        const float cap = g.fixed[i] == kFixedCapped ? 1.0f : INFINITY;
        float curvature = -INFINITY;
        uint32_t first = 0;
        uint32_t best = kNone;
        const auto side = [&](uint32_t k) -> const WideNormal& { return sides[k]; };
        ForRaisingBlocks(c, distinct, sides[0], sides[side_count - 1], cap, curvature,
                         [&](uint32_t begin, uint32_t end) {
                             RaiseOverNormals(c, begin, end, side, side_count, cap, curvature, first, best);
                         });
        assert(best != kNone);  // there are triangles after the non-finite one
        MoveTerms& terms = move_terms[i];
        terms.curvature = curvature;
        SetWitness(terms, c.many.distinct_face[best]);
        c.many.fixed_cost[i] = MoveCost(c.rules, c.mesh, u_border, u_locked, g.neighbours[i], terms, curvature);
    }
}

}  // namespace

// The moves of a vertex with more triangles than the table, all with finite normals: over
// its distinct normals, with what the last collapse changed (`collapse`, when given), and priced
// only where they could decide; starting from the kept bounds when its pricing was put off
// (`from_bounds`). The gathered triangles and sides are the caller's.
void PriceManyFaceMoves(Conversion& c, const GatheredVertex& g, const CollapseRecord* collapse, bool from_bounds)
{
    const uint32_t u = g.u;
    const uint16_t* neighbours = g.neighbours;
    const uint32_t neighbour_count = g.neighbour_count;
    const uint16_t* faces = g.faces;
    const uint32_t face_count = g.face_count;
    const uint32_t* neighbour_slot = c.scratch.neighbour_slot.data();
    MoveTerms* move_terms = c.mesh.neighbours.payload.data() + c.mesh.neighbours.lists[u].offset;
    const bool u_border = c.mesh.border[u] != 0;
    const bool u_locked = c.mesh.locked[u] != 0;
    ReserveManyFaceScratch(c, face_count, neighbour_count);
    const uint32_t distinct = GroupNormals(c, faces, face_count);
    BoxNormals(c, distinct);
    if (g.fixed != nullptr)
        PriceFixedMoves(c, g, distinct);

    // What the last collapse did to u's triangles, read off its list of changes; the moves
    // whose sides it touched are priced afresh. When u lost or gained many triangles (u is
    // the target, or a hub lost the normal every move's curvature stands on), pricing every
    // move afresh is no dearer.
    NormalChanges normal_changes = {c.many.lost_normals.data(), 0, c.many.found_normals.data(),
                                    c.many.found_triangles.data(), 0};
    // The kept curvatures are this path's own: after a pricing by the table they are stale.
    bool use_changes = collapse != nullptr && collapse->changes != nullptr && PricedMany(c, u);
    // A kept curvature may stand on the old normal of a triangle that another triangle still
    // has: such a witness hands over to that one (`stand_in`), so that every witness names a
    // triangle of u with the normal its curvature stands on.
    constexpr uint32_t kStandIns = 64;
    TriangleSet<kStandIns> stand_in_from;
    uint16_t stand_in[kStandIns];
    bool loose_witness = false;
    uint8_t* changed_sides = c.many.changed_sides.data();
    if (use_changes) {
        std::fill_n(changed_sides, neighbour_count, (uint8_t)0);
        bool too_many = false;
        collapse->ForChangesOf(u, [&](const Change& change) {
            const bool had = change.before[0] == u || change.before[1] == u || change.before[2] == u;
            const bool has = collapse->HasAfter(change, u);
            if (too_many || (!had && !has))
                return;
            for (uint32_t k = 0; k < 6; ++k) {
                const uint32_t corner = k < 3 ? change.before[k] : collapse->AfterCorner(change, k - 3);
                if (corner == u || (k >= 3 && change.removed))
                    continue;
                const uint32_t slot = neighbour_slot[corner];
                if (slot < neighbour_count && neighbours[slot] == corner)
                    changed_sides[slot] = 1;
            }
            if (had && has && std::memcmp(&change.before_normal, &AfterNormal(c.mesh, change), sizeof(Vector3f)) == 0)
                return;  // a moved corner that left the normal as it was
            // A normal that another of u's triangles still has leaves the maximum as it was.
            const uint32_t same = had ? GroupedNormalFace(c, change.before_normal) : kNone;
            if (had && same == kNone) {
                const Vector3f& n = change.before_normal;
                c.many.lost_normals[normal_changes.lost_count++] = n;
            } else if (had && !stand_in_from.Full()) {
                stand_in[stand_in_from.count] = (uint16_t)same;
                stand_in_from.Add(change.triangle);
            } else if (had) {
                loose_witness = true;
            }
            if (has) {
                const Vector3f& n = AfterNormal(c.mesh, change);
                c.many.found_triangles[normal_changes.found_count] = change.triangle;
                c.many.found_normals[normal_changes.found_count++] = n;
            }
            // Too many to be worth it (below).
            too_many = 4 * (normal_changes.lost_count + normal_changes.found_count) >= face_count;
        });
        use_changes = 4 * (normal_changes.lost_count + normal_changes.found_count) < face_count;
    }
    c.many.priced_by[u] = use_changes && loose_witness ? kPricedManyNow : kPricedMany;
    if (use_changes && stand_in_from.count != 0) {
        for (uint32_t i = 0; i < neighbour_count; ++i) {
            const uint32_t k = stand_in_from.IndexOf(move_terms[i].witness);
            if (k != kNone)
                move_terms[i].witness = stand_in[k];
        }
    }

    // Moves whose curvature the changes give are priced first. On a vertex with many
    // triangles the others wait for the scan, which prices one only if it could replace the
    // stored cost: not if its lower bound reaches that cost, nor if a later move, already
    // priced, costs less than the bound (that move, or an earlier one, would replace it
    // again, and from there the scan runs as if the skipped move had not been there). A
    // skipped move keeps only a lower bound of its curvature.
    const bool bounded = c.rules.curvature_power > 0.0f;
    double* move_cost = c.scratch.move_cost.data();
    uint8_t* pending = c.many.pending.data();
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        if (g.fixed != nullptr && g.fixed[i]) {
            move_cost[i] = c.many.fixed_cost[i];
            pending[i] = 0;
            continue;
        }
        const bool incremental = use_changes && !changed_sides[i] && move_terms[i].curvature > 0.0f;
        pending[i] = bounded && !incremental;
        if (pending[i])
            continue;
        const uint16_t* its_sides = g.SidesOf(i);
        move_cost[i] = ManyFaceCost(c, u, neighbours[i], u_border, u_locked, move_terms[i], its_sides, g.side_count[i],
                                    distinct, incremental ? &normal_changes : nullptr, g.floor);
    }
    // The waiting move with the least lower bound is priced at once: its cost is usually
    // close to the vertex's cheapest, so that the scan can skip most of the others.
    double* lower = c.many.lower.data();
    float* bounds = c.many.bounds.data();
    // Per waiting move: its probes were tried (in the storage of the changed sides, read above).
    uint8_t* refined = c.many.changed_sides.data();
    if (bounded) {
        uint32_t first = kNone;
        for (uint32_t i = 0; i < neighbour_count; ++i) {
            if (!pending[i])
                continue;
            // A skipped move keeps its curvature's bound (negated); the bound holds while
            // the move's sides stay and u loses no normal value (gains only raise it).
            MoveTerms& terms = move_terms[i];
            if (from_bounds) {
                bounds[i] = std::fabs(terms.curvature);
                lower[i] = BoundOf(c, u_border, u_locked, neighbours[i], terms, bounds[i]);
            } else if (use_changes && !changed_sides[i] && terms.curvature < 0.0f && normal_changes.lost_count == 0) {
                bounds[i] = -terms.curvature;
                lower[i] = BoundOf(c, u_border, u_locked, neighbours[i], terms, bounds[i]);
            } else {
                lower[i] = CostBelow(c, u, neighbours[i], u_border, u_locked, terms, g.SidesOf(i), g.side_count[i],
                                     distinct, i, g.floor, bounds[i]);
            }
            refined[i] = !from_bounds;
            if (first == kNone || lower[i] < lower[first])
                first = i;
        }
        if (first != kNone) {
            move_cost[first] = ManyFaceCost(c, u, neighbours[first], u_border, u_locked, move_terms[first],
                                            g.SidesOf(first), g.side_count[first], distinct, nullptr, g.floor);
            pending[first] = 0;
        }
    }
    double* later_least = c.many.later_least.data();
    if (bounded) {
        later_least[neighbour_count - 1] = INFINITY;
        for (uint32_t i = neighbour_count - 1; i-- > 0;) {
            const double k = move_cost[i + 1];
            later_least[i] = !pending[i + 1] && k < later_least[i + 1] ? k : later_least[i + 1];
        }
    }

    MoveChoice choice;
    bool skipped = false;
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        const uint32_t n = neighbours[i];
        if (pending[i]) {
            const uint16_t* its_sides = g.SidesOf(i);
            if (!refined[i] && !(lower[i] >= (double)choice.cost || lower[i] * (1.0 - 0x1p-23) > later_least[i])) {
                // A kept bound that does not rule the move out: the probes may.
                float probed = 0.0f;
                const double below = CostBelow(c, u, n, u_border, u_locked, move_terms[i], its_sides, g.side_count[i],
                                               distinct, i, g.floor, probed);
                if (below > lower[i]) {
                    lower[i] = below;
                    bounds[i] = probed;
                }
                refined[i] = 1;
            }
            const double below = lower[i];
            if (below >= (double)choice.cost || below * (1.0 - 0x1p-23) > later_least[i]) {
                move_terms[i].curvature = -bounds[i];
                skipped = true;
                continue;
            }
            move_cost[i] = ManyFaceCost(c, u, n, u_border, u_locked, move_terms[i], its_sides, g.side_count[i],
                                        distinct, nullptr, g.floor);
            pending[i] = 0;
        }
        choice.Offer(n, move_cost[i]);
    }
    if (choice.target == kNone && skipped) {
        // No move below 1000000: the fallback needs every move's cost.
        choice = MoveChoice();
        for (uint32_t i = 0; i < neighbour_count; ++i) {
            if (pending[i]) {
                const uint16_t* its_sides = g.SidesOf(i);
                move_cost[i] = ManyFaceCost(c, u, neighbours[i], u_border, u_locked, move_terms[i], its_sides,
                                            g.side_count[i], distinct, nullptr, g.floor);
            }
            choice.Offer(neighbours[i], move_cost[i]);
        }
    }
    choice.Store(c.mesh, u, neighbours, move_cost, neighbour_count);
}

// that normal are NaN, and the literal comparisons then keep what follows: a triangle whose
// terms are all NaN makes the running maximum NaN, and the next triangle's value replaces
// it. So the curvature is what the literal loop gives from the vertex's last such triangle
// on (`last`): NaN when that is the last triangle, else the largest over the triangles after
// it, which are all finite, with no floor. Every move is priced over the distinct normals of
// the triangles after `last`, as any vertex with many triangles; a move with a side up to
// `last` against its sides after its own last non-finite one (a NaN side likewise drops
// what came before it, see PriceFixedMoves). Every move keeps its curvature (NaN when its
// last side up to `last` is non-finite) or a bound of it, and a witness after `last`: the
// next pricing may be put off while no collapse touches a non-finite triangle of the vertex
// (PutOffPricing).
void PriceNonFiniteHub(Conversion& c, uint32_t u, const uint16_t* neighbours, uint32_t neighbour_count,
                       const uint16_t* faces, uint32_t face_count, bool crowded, uint32_t put_off_from)
{
    const WideNormal* face_normal = c.scratch.face_normal.data();
    uint32_t last = 0;
    for (uint32_t i = 0; i < face_count; ++i)
        if (!IsFiniteNormal(face_normal[i]))
            last = i;
    Reserve(c.many.fixed_cost, neighbour_count);
    Reserve(c.many.fixed, neighbour_count);
    uint8_t* fixed = c.many.fixed.data();
    const bool all_fixed = last + 1 == face_count;
    std::fill_n(fixed, neighbour_count, all_fixed ? kFixedKnown : (uint8_t)0);
    const uint32_t* neighbour_slot = c.scratch.neighbour_slot.data();
    for (uint32_t f = 0; f <= last && !all_fixed; ++f)
        for (const uint32_t corner : c.mesh.triangles[faces[f]].corners)
            if (corner != u)
                fixed[neighbour_slot[corner]] = kFixedKnown;
    MoveTerms* move_terms = c.mesh.neighbours.payload.data() + c.mesh.neighbours.lists[u].offset;
    // A vertex whose pricing was put off since it was last priced here, from the same
    // triangle, starts from the bounds it kept: their witnesses all lie after `last`.
    // Otherwise a remembered triangle up to `last` counts for nothing here; one after it still
    // gives the bounds a term that the maximum reaches. (Those up to `last` are few as a rule:
    // a vertex's later triangles come after its first ones.)
    const bool from_bounds = put_off_from == faces[last];
    constexpr uint32_t kFewBefore = 64;
    TriangleSet<kFewBefore> before;
    const bool few_before = last < kFewBefore;
    for (uint32_t f = 0; f <= last && few_before && !from_bounds; ++f)
        before.Add(faces[f]);
    for (uint32_t i = 0; i < neighbour_count && !from_bounds; ++i)
        if (!few_before || before.Has(move_terms[i].witness))
            SetWitness(move_terms[i], kNone);
    // A move with a side up to `last`: each triangle after `last` starts its comparisons
    // against the sides afresh after the move's last non-finite side, from the term there
    // rather than from 1, or ends them NaN when that side is the last (as every move does
    // when `last` is the last triangle). Those sides' normals are kept aside, and the moves
    // priced over the distinct normals after `last` once those are grouped (PriceFixedMoves).
    const bool u_border = c.mesh.border[u] != 0;
    const bool u_locked = c.mesh.locked[u] != 0;
    const uint32_t* side_count = c.scratch.side_count.data();
    Reserve(c.many.fixed_sides, 2 * (size_t)face_count);
    Reserve(c.many.fixed_side_start, neighbour_count);
    Reserve(c.many.fixed_side_count, neighbour_count);
    uint32_t kept_sides = 0;
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        if (!fixed[i])
            continue;
        MoveTerms& terms = move_terms[i];
        const uint16_t* its_sides = crowded ? &c.scratch.sides[c.scratch.side_start[i]] : &c.scratch.side_pair[2 * i];
        uint32_t from = 0;
        for (uint32_t k = 0; k < side_count[i]; ++k)
            from = IsFiniteNormal(face_normal[its_sides[k]]) ? from : k + 1;
        if (all_fixed || from == side_count[i]) {
            terms.curvature = NAN;
            SetWitness(terms, kNone);
            c.many.fixed_cost[i] = MoveCost(c.rules, c.mesh, u_border, u_locked, neighbours[i], terms, NAN);
            continue;
        }
        fixed[i] = from == 0 ? kFixedCapped : kFixedUncapped;
        c.many.fixed_side_start[i] = kept_sides;
        c.many.fixed_side_count[i] = side_count[i] - from;
        for (uint32_t k = from; k < side_count[i]; ++k)
            c.many.fixed_sides[kept_sides++] = face_normal[its_sides[k]];
    }
    c.many.priced_by[u] = kPricedNonFinite;
    c.many.nonfinite_from[u] = faces[last];
    if (all_fixed) {
        MoveChoice choice;
        for (uint32_t i = 0; i < neighbour_count; ++i)
            choice.Offer(neighbours[i], c.many.fixed_cost[i]);
        choice.Store(c.mesh, u, neighbours, c.many.fixed_cost.data(), neighbour_count);
        return;
    }
    const uint16_t* after = faces + last + 1;
    const uint32_t after_count = face_count - last - 1;
    const GatherResult gathered_after =
        GatherFaces(c.scratch, c.mesh, u, neighbours, neighbour_count, after, after_count, true);
    assert(gathered_after.finite);
    const GatheredVertex gathered = {u,
                                     neighbours,
                                     neighbour_count,
                                     after,
                                     after_count,
                                     c.scratch.side_count.data(),
                                     c.scratch.side_pair.data(),
                                     c.scratch.side_start.data(),
                                     c.scratch.sides.data(),
                                     gathered_after.crowded,
                                     0.0f,
                                     fixed};
    PriceManyFaceMoves(c, gathered, nullptr, from_bounds);
    c.many.priced_by[u] = kPricedNonFinite;
}

namespace {

// ---- a hub's result kept across a collapse ----
// The scan's result follows from F, the least cost rounded to float: the target is the last
// move that costs less than F, or, when none does, the first whose cost rounds to F. A
// collapse next to a vertex with many triangles changes only the moves whose sides it
// touched (it removes, adds or re-sides them); the others keep their cost when the vertex's
// set of distinct normals stays the same. So when every touched move costs more than F once
// rounded, before the collapse and after it, F and the target stay as they were, and the
// vertex need not be priced again: a flat fan's centre after the collapse of a rim vertex.

// The normals of the sides of a's move onto x (triangles with both corners), read off the
// shorter face list, into the pricing scratch, between pricings; how many. (The scratch holds
// as many as the largest vertex priced so far had triangles, and the callers ask of vertices
// that have gained none since they were priced.)
uint32_t GatherSideNormals(Conversion& c, uint32_t a, uint32_t x)
{
    const uint32_t owner = ListSize(c.mesh.faces, x) < ListSize(c.mesh.faces, a) ? x : a;
    const uint32_t other = owner == a ? x : a;
    const uint32_t count = ListSize(c.mesh.faces, owner);
    const uint16_t* faces = c.mesh.faces.data.data() + c.mesh.faces.lists[owner].offset;
    WideNormal* normals = c.scratch.face_normal.data();
    uint32_t side_count = 0;
    for (uint32_t f = 0; f < count; ++f) {
        const Triangle& tri = c.mesh.triangles[faces[f]];
        if (tri.corners[0] == other || tri.corners[1] == other || tri.corners[2] == other) {  // listed: not removed
            assert(side_count < c.scratch.face_normal.size());
            normals[side_count++] = {tri.normal.x, tri.normal.y, tri.normal.z};
        }
    }
    return side_count;
}

// A lower bound of the curvature of a's move onto w, from that move's sides alone (each side
// is a triangle of a, so its least term against the sides is one the maximum reaches), read
// off w's face list when it is short; the floor otherwise.
constexpr uint32_t kShortFaceList = 64;

float SideCurvatureBound(Conversion& c, uint32_t a, uint32_t w)
{
    if (ListSize(c.mesh.faces, w) > kShortFaceList)
        return kCurvatureFloor;
    const uint32_t side_count = GatherSideNormals(c, a, w);
    const WideNormal* sides = c.scratch.face_normal.data();
    for (uint32_t s = 0; s < side_count; ++s)
        if (!IsFiniteNormal(sides[s]))
            return kCurvatureFloor;
    float curvature = kCurvatureFloor;
    for (uint32_t i = 0; i < side_count; ++i) {
        float least = 1.0f;
        for (uint32_t s = 0; s < side_count; ++s) {
            const float term = NormalTerm(sides[i], sides[s]);
            least = term < least ? term : least;
        }
        curvature = curvature < least ? least : curvature;
    }
    return curvature;
}

// Whether a's move onto w is known to cost more than `least` once rounded: from its kept
// curvature when the last pricing left it exact (`kept`), else from a lower bound.
bool RoundsAbove(Conversion& c, uint32_t a, uint32_t w, float least, bool kept)
{
    const uint32_t slot = Find(c.mesh.neighbours, a, w);
    if (slot == ListSize(c.mesh.neighbours, a))
        return false;
    MoveTerms& terms = c.mesh.neighbours.payload[c.mesh.neighbours.lists[a].offset + slot];
    const bool a_border = c.mesh.border[a] != 0;
    const bool a_locked = c.mesh.locked[a] != 0;
    if (kept && terms.curvature > 0.0f)
        return (float)MoveCost(c.rules, c.mesh, a_border, a_locked, w, terms, terms.curvature) > least;
    float bound = SideCurvatureBound(c, a, w);
    if (kept && terms.curvature < 0.0f)
        bound = std::max(bound, -terms.curvature);
    return (float)BoundOf(c, a_border, a_locked, w, terms, bound) > least;
}

}  // namespace

// Before the collapse of u onto v: whether neighbour a may keep its result, as far as the
// moves the collapse removes or re-sides go (their costs before it).
bool MayKeepResult(Conversion& c, uint32_t u, uint32_t v, uint32_t a)
{
    if (!PricedMany(c, a) || a == v || !(c.mesh.cost[a] < kNoMoveCost) || !(c.rules.curvature_power > 0.0f))
        return false;
    const uint32_t u_faces = ListSize(c.mesh.faces, u);
    if (u_faces > kTermTableSide || ListSize(c.mesh.faces, a) <= kTermTableSide + u_faces)
        return false;
    for (uint32_t f = 0; f < u_faces; ++f) {
        const uint32_t t = ListAt(c.mesh.faces, u, f);
        if (!HasCorner(c.mesh, t, a))
            continue;
        for (const uint32_t w : c.mesh.triangles[t].corners)
            if (w != a && !RoundsAbove(c, a, w, c.mesh.cost[a], true))
                return false;
    }
    return true;
}

namespace {

// Equal components give equal face terms, whatever the signs of their zeros (a flat fan's
// normals differ only there), so normals equal in value count as one.
bool SameValue(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// After the collapse: whether a keeps its result. Every normal the collapse took from or gave
// to a's triangles must be that of a triangle of a it left alone, and the re-sided or added
// moves must cost more than F. Those moves' kept curvatures become the floor's bound, which
// holds for any move.
bool KeepsResult(Conversion& c, uint32_t a, const CollapseRecord& collapse)
{
    assert(collapse.changes != nullptr);
    const uint32_t face_count = ListSize(c.mesh.faces, a);
    if (face_count <= kTermTableSide)
        return false;
    // a is never the target here (MayKeepResult), so only the changes of its own triangles,
    // which it had before the collapse, are read.
    assert(a != collapse.v);
    const uint32_t first = ListAt(c.mesh.faces, a, 0);
    const Vector3f& normal = c.mesh.triangles[first].normal;
    bool keeps = IsFiniteNormal(normal);
    collapse.ForChangesOf(a, [&](const Change& change) {
        const bool has = collapse.HasAfter(change, a);
        keeps = keeps && change.triangle != first && SameValue(change.before_normal, normal) &&
            (!has || SameValue(AfterNormal(c.mesh, change), normal));
    });
    collapse.ForChangesOf(a, [&](const Change& change) {
        if (!keeps || change.removed)
            return;
        for (uint32_t k = 0; k < 3 && keeps; ++k) {
            const uint32_t w = collapse.AfterCorner(change, k);
            keeps = w == a || RoundsAbove(c, a, w, c.mesh.cost[a], false);
        }
    });
    if (!keeps)
        return false;
    // The moves whose sides changed keep only the floor's bound: a re-sided or added one, and
    // one that lost a removed triangle (fewer sides can only raise its curvature, so its cost
    // stays above F, but the kept value is no longer exact).
    collapse.ForChangesOf(a, [&](const Change& change) {
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t w = collapse.AfterCorner(change, k);
            const uint32_t slot = w == a ? kNone : Find(c.mesh.neighbours, a, w);
            if (slot < ListSize(c.mesh.neighbours, a))
                c.mesh.neighbours.payload[c.mesh.neighbours.lists[a].offset + slot].curvature = -kCurvatureFloor;
        }
    });
    return true;
}

namespace {

// ---- pricing put off ----
// A vertex with many triangles (or a soup's vertex, see TableRows) next to a collapse need
// not be priced until it could be the next one removed. The heap then holds a lower bound
// of its stored cost, and the vertex is priced when that bound reaches the top
// (BuildCollapseOrder): every other entry is at most its own vertex's cost, so the vertex
// removed next is the same. A dense soup's hubs are next to most collapses, and most of
// them are far from the top.
//
// The bound is the least of the move costs' bounds, taken over the moves' kept curvatures:
// each is a lower bound while the move keeps its sides and its witness (a triangle of the
// vertex whose term it is) keeps its normal; gained triangles only raise a maximum. The
// bound before the collapse stands for every move that kept both, so only the others are
// bounded again: from the witness, when it stands, against the sides the move gained, and,
// when that bound would lower the vertex's, from probes against all its sides (read off the
// shorter of the two face lists). The cost grows with the curvature only when the curvature
// power is positive and the other factors are positive and finite (HasMonotoneCost). When
// the vertex comes to the top, its pricing starts from these bounds (PriceManyFaceMoves).
constexpr uint32_t kPutOffChanges = 256;  // changed triangles of the vertex, at most
constexpr uint32_t kPutOffGained = 256;   // triangles it has after the collapse that it changed or gained, at most
constexpr uint32_t kPutOffMoves = 256;    // moves bounded again, at most

// The least term of a normal against the first `side_count` normals of the pricing
// scratch, or any term once below `bound`.
float LeastTermOfGathered(Conversion& c, const WideNormal& n, uint32_t side_count, float bound)
{
    float least = 1.0f;
    for (uint32_t s = 0; s < side_count && bound < least; ++s) {
        const float term = NormalTerm(n, c.scratch.face_normal[s]);
        least = term < least ? term : least;
    }
    return least;
}

// A lower bound of the curvature of a's move onto x, at least `curvature`: the least term
// against the move's sides of one of a's triangles, the probes: a few dozen spread over a's
// list from `first` on (the triangles the curvature counts), from a place the move's slot
// picks. A NaN term against a non-finite side is passed over, which only lowers the bound.
// The bound decides whether the vertex's pricing stays put off, and a dense vertex's normals
// point every way: of a few dozen, one is usually close to the largest term.
constexpr uint32_t kReboundProbes = 32;

float ProbeCurvature(Conversion& c, uint32_t a, uint32_t x, uint32_t slot, uint32_t first, MoveTerms& terms,
                     float curvature)
{
    const uint32_t side_count = GatherSideNormals(c, a, x);
    assert(side_count > 0);  // a neighbour shares a triangle
    const uint32_t face_count = ListSize(c.mesh.faces, a) - first;
    const uint16_t* faces = c.mesh.faces.data.data() + c.mesh.faces.lists[a].offset + first;
    for (uint32_t k = 0; k < kReboundProbes && face_count != 0; ++k) {
        const uint32_t t = faces[(slot * 2654435761u + k * face_count / kReboundProbes) % face_count];
        const Vector3f& n = c.mesh.triangles[t].normal;
        const float least = LeastTermOfGathered(c, {n.x, n.y, n.z}, side_count, curvature);
        if (curvature < least) {
            curvature = least;
            SetWitness(terms, t);
        }
    }
    return curvature;
}

}  // namespace

// After `collapse`: puts off pricing a, a neighbour of the collapsed vertex, when its result
// can be bounded (see above). False when a must be priced now. Every triangle of a put-off
// vertex has a finite normal: it had when the vertex was last priced (over its distinct
// normals, or by the table of a soup's vertex), and a collapse that gives one of them
// another normal is checked here. A vertex priced by PriceNonFiniteHub is the exception:
// its curvatures count from its last non-finite triangle on, with no floor, and they stay
// bounds while no collapse touches one of its non-finite triangles or makes another.
bool PutOffPricing(Conversion& c, uint32_t a, const CollapseRecord& collapse)
{
    if (collapse.changes == nullptr || !(c.rules.curvature_power > 0.0f))
        return false;
    const uint8_t priced = c.many.priced_by[a];
    const bool nonfinite = priced == kPricedNonFinite;
    if (!(priced == kPricedMany || priced == kPricedSoup || c.many.put_off[a] || nonfinite) ||
        !(c.mesh.cost[a] < kNoMoveCost))
        return false;
    const uint32_t face_count = ListSize(c.mesh.faces, a);
    if (face_count > c.scratch.face_normal.size() || ListSize(c.mesh.neighbours, a) == 0)
        return false;  // larger than the pricing scratch, or left without a move (its cost is fixed)
    // Slot numbers are below 2^16, so marks from 2^16 up are never slots.
    if (++c.many.put_off_stamp < 0x10000)
        c.many.put_off_stamp = 0x10000;
    const uint32_t touched = c.many.put_off_stamp;
    uint32_t* mark = c.scratch.neighbour_slot.data();
    // a's triangles that the collapse changed or removed, whose normals a kept curvature may
    // stand on (the target's are only those removed: those it gained were no witness of its);
    // those it has after the collapse, new sides of the moves onto their other corners; and
    // the corners of every triangle of a that it touched: the moves onto those have other
    // sides now.
    TriangleSet<kPutOffChanges> changed;
    uint16_t gained[kPutOffGained];
    uint32_t gained_count = 0;
    // The corners, when they are few, are also listed, so that the moves onto them are found
    // by search and the pass over a's moves reads the witnesses alone. (On a hub, the marks
    // of its neighbours are scattered reads.)
    constexpr uint32_t kSearchedCorners = 16;
    constexpr uint32_t kSearchedList = 64;  // moves of a, at least
    uint32_t corners[kSearchedCorners];
    uint32_t corner_count = 0;
    bool refused = false;
    collapse.ForChangesOf(a, [&](const Change& change) {
        const bool had = change.before[0] == a || change.before[1] == a || change.before[2] == a;
        const bool has = collapse.HasAfter(change, a);
        if (refused || (!had && !has))
            return;
        if (had) {
            refused = changed.Full() || !IsFiniteNormal(change.before_normal);
            if (refused)
                return;
            changed.Add(change.triangle);
        }
        if (has) {
            refused = gained_count == kPutOffGained || !IsFiniteNormal(AfterNormal(c.mesh, change));
            if (refused)
                return;
            gained[gained_count++] = change.triangle;
        }
        for (uint32_t k = 0; k < 6; ++k) {
            const uint32_t corner = k < 3 ? change.before[k] : collapse.AfterCorner(change, k - 3);
            if (mark[corner] != touched) {
                mark[corner] = touched;
                if (corner != a)
                    corners[std::min(corner_count, kSearchedCorners - 1)] = corner;
                corner_count += corner != a;
            }
        }
    });
    if (refused)
        return false;
    const uint32_t neighbour_count = ListSize(c.mesh.neighbours, a);
    const uint16_t* neighbours = c.mesh.neighbours.data.data() + c.mesh.neighbours.lists[a].offset;
    MoveTerms* move_terms = c.mesh.neighbours.payload.data() + c.mesh.neighbours.lists[a].offset;
    const bool u_border = c.mesh.border[a] != 0;
    const bool u_locked = c.mesh.locked[a] != 0;
    // The stored target is the move whose cost or bound is the stored cost, the least of all.
    float bound = c.mesh.cost[a];
    uint32_t least = c.mesh.target[a];
    assert(least != kNone);  // a vertex with neighbours always has a target
    const bool least_stands = mark[least] != touched;
    // From here on a's kept curvatures are bounds only: its next pricing starts afresh.
    c.many.priced_by[a] = nonfinite ? kPricedNonFinite : kPricedByTable;
    // The least curvature, and the first triangle that counts for it (found when the probes
    // need it): after a non-finite triangle the floor is dropped.
    const float floor = nonfinite ? 0.0f : kCurvatureFloor;
    uint32_t first = nonfinite ? kNone : 0;
    uint32_t rebound_count = 0;
    // The moves onto the corners: by their marks, or, on a long list, by search (their slots,
    // in order).
    const bool searched = corner_count <= kSearchedCorners && neighbour_count >= kSearchedList;
    uint32_t corner_slots[kSearchedCorners];
    uint32_t slot_count = 0;
    for (uint32_t k = 0; k < corner_count && searched; ++k) {
        const uint32_t slot = Find(c.mesh.neighbours, a, corners[k]);
        if (slot < neighbour_count)
            corner_slots[slot_count++] = slot;
    }
    std::sort(corner_slots, corner_slots + slot_count);
    uint32_t next_slot = 0;
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        // Most moves keep their sides and a witness that the collapse left alone. (A kept
        // curvature above the floor always has a witness.)
        bool onto_corner;
        if (searched) {
            const uint32_t stop = next_slot < slot_count ? corner_slots[next_slot] : neighbour_count;
            while (i < stop && !changed.MayHave(move_terms[i].witness))
                ++i;
            if (i == neighbour_count)
                break;
            onto_corner = i == stop;
            next_slot += onto_corner;
        } else {
            onto_corner = mark[neighbours[i]] == touched;
            if (!onto_corner && !changed.MayHave(move_terms[i].witness))
                continue;
        }
        MoveTerms& terms = move_terms[i];
        assert(!(std::fabs(terms.curvature) > kCurvatureFloor) || terms.witness != kNoWitness);
        const uint32_t x = neighbours[i];
        const float kept = std::fabs(terms.curvature);
        const uint32_t witness = WitnessOf(terms);
        const bool witness_stands = witness != kNone && !changed.Has(witness);
        // A NaN curvature (a move whose last side up to the non-finite triangle is one) stays
        // NaN while its sides do.
        if (!onto_corner && (kept == floor || (kept > floor && witness_stands) || (nonfinite && std::isnan(kept))))
            continue;  // the kept bound stands
        if (++rebound_count > kPutOffMoves)
            return false;
        if (!HasMonotoneCost(c.rules, c.mesh, terms)) {
            if (!HasNaNFactor(c.rules, c.mesh, terms))
                return false;
            terms.curvature = -floor;  // never taken while a move costs less (see BoundOf)
            continue;
        }
        // A move that kept its witness and gained or re-sided triangles: the witness's least
        // term over the sides is at least the smaller of the kept bound (over the sides it had)
        // and its terms against those gained (sides lost only raise a minimum).
        float curvature = floor;
        if (witness_stands && kept >= floor && HasCorner(c.mesh, witness, a)) {
            const Vector3f& n = c.mesh.triangles[witness].normal;
            const WideNormal wide = {n.x, n.y, n.z};
            float least_term = kept;
            for (uint32_t g = 0; g < gained_count && floor < least_term; ++g) {
                if (HasCorner(c.mesh, gained[g], x)) {
                    const Vector3f& m = c.mesh.triangles[gained[g]].normal;
                    const float term = NormalTerm(wide, {m.x, m.y, m.z});
                    least_term = term < least_term ? term : least_term;
                }
            }
            curvature = std::max(curvature, least_term);
        } else {
            SetWitness(terms, kNone);
        }
        // Only a bound that would lower the vertex's is worth the probes.
        if ((float)BoundOf(c, u_border, u_locked, x, terms, curvature) < bound) {
            if (first == kNone) {
                first = Find(c.mesh.faces, a, c.many.nonfinite_from[a]) + 1;
                assert(first <= ListSize(c.mesh.faces, a));  // no collapse touched it (above)
            }
            curvature = ProbeCurvature(c, a, x, i, first, terms, curvature);
        }
        terms.curvature = -curvature;
        const double lower = BoundOf(c, u_border, u_locked, x, terms, curvature);
        if ((float)lower < bound) {
            bound = (float)lower;
            least = x;
        }
    }
    if (!least_stands) {
        // The least move is gone or bounded again: the others' bounds may all be higher.
        bound = INFINITY;
        for (uint32_t i = 0; i < neighbour_count; ++i) {
            if (nonfinite && std::isnan(move_terms[i].curvature))
                continue;  // a NaN cost (see above and BoundOf)
            const double lower =
                BoundOf(c, u_border, u_locked, neighbours[i], move_terms[i], std::fabs(move_terms[i].curvature));
            if (!(lower > -INFINITY))
                return false;
            if ((float)lower < bound) {
                bound = (float)lower;
                least = neighbours[i];
            }
        }
    }
    // The stored cost is at least the least of the moves' that are not NaN, or 1000000.
    c.mesh.cost[a] = std::min(bound, kNoMoveCost);
    c.mesh.target[a] = least;
    c.many.put_off[a] = 1;
    return true;
}

}  // namespace qx
