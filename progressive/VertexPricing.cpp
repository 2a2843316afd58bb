// The pricing of a vertex: its triangles gathered, its face terms in a table when it has at
// most kTermTableSide triangles, each move's curvature from the rows of its sides, and the
// cheapest move chosen as the cost rules say (CostRules.h).
#include "VertexPricing.h"

#include "Conversion.h"

#include <cstring>

namespace qx {

void PreparePricing(PricingScratch& scratch, uint32_t vertex_count)
{
    scratch.face_terms.resize((kTermTableSide + 1) * kTermRowStride);  // and a spare row (FillFaceTerms)
    scratch.neighbour_slot.resize(vertex_count);
    scratch.side_count.resize(vertex_count);
    scratch.side_pair.resize(2 * (size_t)vertex_count);
    scratch.side_start.resize(vertex_count);
    scratch.side_end.resize(vertex_count);
}

void ReleaseLargePricingScratch(PricingScratch& scratch)
{
    ReleaseIfLarge(scratch.face_normal);
    ReleaseIfLarge(scratch.least);
    ReleaseIfLarge(scratch.sides);
    ReleaseIfLarge(scratch.face_slots);
    ReleaseIfLarge(scratch.move_cost);
}

namespace {

// The face term (NormalTerm, CostRules.h) of two of u's gathered triangles, unrounded and rounded.
double FaceTermUnrounded(const PricingScratch& scratch, uint32_t i, uint32_t j)
{
    return NormalTermUnrounded(scratch.face_normal[i], scratch.face_normal[j]);
}

float FaceTerm(const PricingScratch& scratch, uint32_t i, uint32_t j)
{
    return (float)FaceTermUnrounded(scratch, i, j);
}

// The table of a vertex priced whole holds each row to a multiple of eight columns, with
// zeros past its last triangle: finite face terms are positive, so no maximum takes a zero,
// and a move's curvature reads eight terms a step, most vertices' triangles in one.
void PadFaceTerms(PricingScratch& scratch, uint32_t face_count)
{
    for (uint32_t i = 0; i < face_count; ++i)
        std::fill_n(&scratch.face_terms[i * kTermRowStride + face_count], 8, 0.0f);
}

// The face terms between every two of u's gathered triangles (at most kTermTableSide), each
// row padded (see PadFaceTerms). They are symmetric to the bit (the same products, summed in
// the same order), so each row is computed up to the diagonal and mirrored into the column.
// Two columns a step, as two lanes of doubles that round exactly as the scalar arithmetic
// does; an even row's last step takes the diagonal and the next column, whose mirror past
// the last row lands in the table's spare row.
[[gnu::always_inline]] inline void FillFaceTerms(PricingScratch& scratch, uint32_t face_count)
{
    assert(face_count <= kTermTableSide);
    const WideNormal* normals = scratch.face_normal.data();
    float* table = scratch.face_terms.data();
#if defined(QX_SSE2)
    // The columns two by two, their components apart, each pair made when its first row is
    // reached; a lane past the last triangle holds zeros.
    constexpr uint32_t kPairs = kTermTableSide / 2;
    __m128d column_x[kPairs], column_y[kPairs], column_z[kPairs];
    const __m128d bias = _mm_set1_pd((double)kFaceTermBias);
    const __m128d half = _mm_set1_pd((double)kHalf);
    const __m128 zeros = _mm_setzero_ps();
    for (uint32_t i = 0; i < face_count; ++i) {
        const WideNormal& a = normals[i];
        if ((i & 1) == 0) {
            const WideNormal b = i + 1 < face_count ? normals[i + 1] : WideNormal{0.0, 0.0, 0.0};
            column_x[i / 2] = _mm_set_pd(b.x, a.x);
            column_y[i / 2] = _mm_set_pd(b.y, a.y);
            column_z[i / 2] = _mm_set_pd(b.z, a.z);
        }
        const __m128d x = _mm_set1_pd(a.x);
        const __m128d y = _mm_set1_pd(a.y);
        const __m128d z = _mm_set1_pd(a.z);
        float* row = table + i * kTermRowStride;
        for (uint32_t p = 0; p <= i / 2; ++p) {
            const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(z, column_z[p]), _mm_mul_pd(y, column_y[p])),
                                           _mm_mul_pd(x, column_x[p]));
            const __m128 terms = _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(bias, dot), half));
            _mm_storel_pi(reinterpret_cast<__m64*>(row + 2 * p), terms);
            _mm_store_ss(table + 2 * p * kTermRowStride + i, terms);
            _mm_store_ss(table + (2 * p + 1) * kTermRowStride + i, _mm_shuffle_ps(terms, terms, 1));
        }
        _mm_storeu_ps(row + face_count, zeros);
        _mm_storeu_ps(row + face_count + 4, zeros);
    }
#else
    for (uint32_t i = 0; i < face_count; ++i)
        for (uint32_t j = 0; j <= i; ++j)
            table[i * kTermRowStride + j] = table[j * kTermRowStride + i] = NormalTerm(normals[i], normals[j]);
    PadFaceTerms(scratch, face_count);
#endif
}

// The largest, over a padded table row pair, of the lesser of two terms, and `start`: a
// move's curvature over its two sides' rows (or over one row, given twice). Finite terms
// are positive numbers, so the order of the minima and maxima does not matter.
[[gnu::always_inline]] inline float LargestLeast(const float* first, const float* second, uint32_t face_count,
                                                 float start)
{
#if defined(QX_SSE2)
    __m128 largest = _mm_set1_ps(start);
    __m128 upper = largest;
    for (uint32_t i = 0; i < face_count; i += 8) {
        largest = _mm_max_ps(largest, _mm_min_ps(_mm_loadu_ps(first + i), _mm_loadu_ps(second + i)));
        upper = _mm_max_ps(upper, _mm_min_ps(_mm_loadu_ps(first + i + 4), _mm_loadu_ps(second + i + 4)));
    }
    largest = _mm_max_ps(largest, upper);
    largest = _mm_max_ps(largest, _mm_movehl_ps(largest, largest));
    largest = _mm_max_ss(largest, _mm_shuffle_ps(largest, largest, 1));
    return _mm_cvtss_f32(largest);
#else
    float largest = start;
    for (uint32_t i = 0; i < face_count; ++i) {
        const float least = second[i] < first[i] ? second[i] : first[i];
        largest = largest < least ? least : largest;
    }
    return largest;
#endif
}

// The curvature loop as written, for a vertex with a non-finite normal among its triangles:
// a NaN face term replaces the running minimum m, a NaN m is replaced by the next term, and
// K likewise, so the result depends on the order of both loops (u's triangles, then the
// sides, each in u's face order). Min and max over the terms would drop the NaN instead.
float LiteralCurvature(const PricingScratch& scratch, uint32_t face_count, const uint16_t* sides, uint32_t side_count)
{
    float curvature = kCurvatureFloor;
    for (uint32_t i = 0; i < face_count; ++i) {
        float least = 1.0f;
        for (uint32_t s = 0; s < side_count; ++s)
            least = LiteralLeast(least, FaceTermUnrounded(scratch, i, sides[s]));
        curvature = LiteralLargest(curvature, least);
    }
    return curvature;
}

// The face-term table of a soup's vertex, where most edges have one triangle: each row's
// largest term, taken as the table is filled, is the curvature of the moves that the row's
// triangle alone sides; and each move keeps its curvature and a witness, so that the vertex's
// pricing after a collapse can be put off (PutOffPricing).
constexpr uint32_t kSoupFaces = 8;  // a soup's vertex has at least this many triangles

struct TableRows {
    float largest[kTermTableSide];
    uint8_t largest_at[kTermTableSide];  // a position where the row has its largest term
    const uint16_t* faces;               // u's triangles, by position
};

// Keeps a move's curvature from the table, and a witness: a triangle whose least term against
// the sides, held to 1, reaches it. The floor needs none. (The minima per triangle are in
// scratch.least for more than two sides.)
[[gnu::noinline]] void KeepTableCurvature(const PricingScratch& scratch, const TableRows& rows, MoveTerms& terms,
                                          uint32_t face_count, const uint16_t* sides, uint32_t side_count,
                                          float curvature)
{
    uint32_t at = kNone;
    if (curvature > kCurvatureFloor) {
        if (side_count == 1) {
            at = rows.largest_at[sides[0]];
        } else if (side_count == 2) {
            const float* first = &scratch.face_terms[sides[0] * kTermRowStride];
            const float* second = &scratch.face_terms[sides[1] * kTermRowStride];
            for (uint32_t i = 0; i < face_count && at == kNone; ++i)
                at = (second[i] < first[i] ? second[i] : first[i]) >= curvature ? i : kNone;
        } else {
            for (uint32_t i = 0; i < face_count && at == kNone; ++i)
                at = scratch.least[i] >= curvature ? i : kNone;
        }
        assert(at != kNone);
    }
    terms.curvature = curvature;
    SetWitness(terms, at == kNone ? kNone : rows.faces[at]);
}

// The curvature of a move whose edge has two of u's triangles (the common case) or one (a
// border), from the table: the rows of its sides, a single one given twice, from the floor;
// no face term tops the start of 1.
[[gnu::always_inline]] inline float RowsCurvature(const PricingScratch& scratch, const uint16_t* sides,
                                                  uint32_t side_count, uint32_t face_count)
{
    assert(side_count == 1 || side_count == 2);                           // a link stands for a shared triangle
    const float* first = &scratch.face_terms[sides[0] * kTermRowStride];  // symmetric: row j
    const float* second = &scratch.face_terms[sides[side_count - 1] * kTermRowStride];
    const float curvature = LargestLeast(first, second, face_count, kCurvatureFloor);
    return curvature < 1.0f ? curvature : 1.0f;
}

// Cost of moving u onto its neighbour v, unrounded, for a vertex with at most kTermTableSide
// triangles or one with a non-finite normal. u's triangles are gathered, `sides` are the
// positions of those on the edge u-v, in u's face order, and the face terms are in
// scratch.face_terms when `table` is set. `terms` caches the first and last factor; `u_border`
// and `u_locked` are u's flags, read once per vertex by the caller. `rows`, when given,
// holds each row's largest term, and the move's curvature and witness are kept.
double CollapseCost(Conversion& c, uint32_t v, bool u_border, bool u_locked, MoveTerms& terms, uint32_t face_count,
                    const uint16_t* sides, uint32_t side_count, bool table, const TableRows* rows, bool finite)
{
    // The largest, over u's triangles, of the smallest face term against any side, starting
    // from 1 and from the floor 0.0001. Literally: m = 1; for each side, if m is not less than
    // the double term t, m = (float)t; then if K is not greater than m, K = m. Rounding to
    // float is monotone, so the least of the rounded terms is the same float, ties included;
    // with finite normals the terms are positive numbers, so the order of the minima and
    // maxima does not matter. A non-finite normal makes its terms NaN: the literal loop.
    float curvature = kCurvatureFloor;
    if (!finite) {
        curvature = LiteralCurvature(c.scratch, face_count, sides, side_count);
    } else if (table && side_count == 1 && rows != nullptr) {  // a soup's edge of one triangle
        // The largest term of the triangle's row, known, then no more than 1: the same as the
        // largest of the terms each held to 1, since holding to 1 keeps the order.
        const float largest = rows->largest[sides[0]];
        curvature = curvature < largest ? largest : curvature;
        curvature = curvature < 1.0f ? curvature : 1.0f;
    } else if (table && side_count <= 2) {
        curvature = RowsCurvature(c.scratch, sides, side_count, face_count);
    } else {
        float* least = c.scratch.least.data();
        std::fill_n(least, face_count, 1.0f);
        for (uint32_t s = 0; s < side_count; ++s) {
            const uint32_t j = sides[s];
            for (uint32_t i = 0; i < face_count; ++i) {
                const float term = table ? c.scratch.face_terms[j * kTermRowStride + i] : FaceTerm(c.scratch, i, j);
                least[i] = term < least[i] ? term : least[i];
            }
        }
        for (uint32_t i = 0; i < face_count; ++i)
            curvature = curvature < least[i] ? least[i] : curvature;
    }
    if (rows != nullptr)
        KeepTableCurvature(c.scratch, *rows, terms, face_count, sides, side_count, curvature);
    return MoveCost(c.rules, c.mesh, u_border, u_locked, v, terms, curvature);
}

// The pricing of a fan: a vertex whose triangles go once around it (a closed fan, as many
// neighbours as triangles) or from one border edge to the other (an open fan, one neighbour
// more), each turning the same way, which is nearly every vertex of a real mesh. Put in fan
// order, each move's two sides are neighbours in the table, so that the curvatures of four
// moves come from one row in one step: the row's terms against the row shifted by one
// column. A single side, at an open fan's ends, is its row given twice; the table has the
// first and last column twice for it (a closed fan: its first column again after the last).
// With finite normals, taking the curvature's minima and maxima in another order gives the
// same floats (see CollapseCost); the costs are formed and offered in neighbour order, which
// decides the ties. A vertex that is no fan is priced by its table (PriceVertex).
constexpr uint32_t kFanFaces = 15;   // positions fit four bits, with 15 for none
constexpr uint32_t kFanStride = 20;  // columns: the fan's and two more, read in blocks of four from 0 and 1
static_assert((kFanFaces + 1) * kFanStride <= sizeof(PricingScratch::fan_terms) / sizeof(float),
              "the fan's table has a row to spare (see FanTerms)");
static_assert(kFanStride >= (kFanFaces + 1 + 3) / 4 * 4 + 1, "a block of four read at 1 stays in its row");

// u's triangles in fan order: `normal` points at their normals (and past an odd count at
// zeros), and `move_pair` gives each neighbour slot its move's column pair.
struct Fan {
    bool open;
    const Vector3f* normal[kFanFaces + 1];
    uint8_t move_pair[kFanFaces + 1];
};

constexpr Vector3f kZeroNormal = {0.0f, 0.0f, 0.0f};

// How u's triangles link up around it: per neighbour slot, the triangle that has it after u
// (15: none, as no triangle has that position); per triangle, the slots of its corners after
// and before u, its normal, and its next (the triangle whose corner after u is its corner
// before), four bits each, so that walking the fan waits on a shift rather than on two loads
// a step; and which triangles are some triangle's next. Position 15 stands for none (see
// GatherFan's walk).
struct FanLinks {
    uint8_t after_u[16];
    uint8_t after_slot[kFanFaces];
    uint8_t before_slot[kFanFaces + 1];
    const Vector3f* normal_of[kFanFaces + 1];
};
// Returned rather than stored beside the arrays, so that the walk has them in registers.
struct FanNexts {
    uint64_t next_of;
    uint32_t is_next;
};

[[gnu::always_inline]] inline FanNexts LinkFan(FanLinks& links, PricingScratch& scratch, const Mesh& mesh, uint32_t u,
                                               const uint16_t* neighbours, uint32_t neighbour_count,
                                               const uint16_t* faces, uint32_t face_count)
{
    uint32_t* neighbour_slot = scratch.neighbour_slot.data();
    for (uint32_t i = 0; i < neighbour_count; ++i)
        neighbour_slot[neighbours[i]] = i;
    std::memset(links.after_u, 15, sizeof links.after_u);
    links.before_slot[15] = 15;
    links.normal_of[15] = &kZeroNormal;
    const Triangle* triangles = mesh.triangles.data();
    for (uint32_t i = 0; i < face_count; ++i) {
        // The corner after u in corner order, by two selects (which corner is u follows no
        // pattern); the one before is what is left of the three corners, which differ.
        const Triangle& tri = triangles[faces[i]];
        const uint32_t c0 = tri.corners[0], c1 = tri.corners[1], c2 = tri.corners[2];
        uint32_t after_corner = c1 == u ? c2 : c1;
        after_corner = c2 == u ? c0 : after_corner;
        const uint32_t before_corner = c0 ^ c1 ^ c2 ^ u ^ after_corner;
        const uint32_t after = neighbour_slot[after_corner];
        const uint32_t before = neighbour_slot[before_corner];
        assert(neighbours[after] == after_corner && neighbours[before] == before_corner);
        links.after_u[after] = (uint8_t)i;
        links.after_slot[i] = (uint8_t)after;
        links.before_slot[i] = (uint8_t)before;
        links.normal_of[i] = &tri.normal;
    }
    uint64_t next_of = 0;
    uint32_t is_next = 0;
    for (uint32_t i = 0; i < face_count; ++i) {
        const uint32_t next = links.after_u[links.before_slot[i]];
        next_of |= (uint64_t)next << (4 * i);
        is_next |= 1u << next;
    }
    return {next_of, is_next};
}

// Whether u's triangles make a fan, and if so puts them in fan order. Each triangle of u
// names the corner after u and the one before it, in its corner order; in a fan turning
// one way, a triangle's corner before u is the next triangle's corner after u. The walk
// from the first triangle (an open fan's: the one that is no triangle's next) along the
// next triangles proves the fan: when it meets every triangle once, ending where it began
// (closed) or at a triangle with none next (open), no two triangles have the same corner
// before u (both would have the same next, and a walk meeting each once has none such),
// hence none the same corner after u (the walk meets each as the next of another), but
// for an open fan's first, whose corner after u is checked to lead back to it. Then each
// neighbour is a corner of one triangle or two, and those are neighbours in the fan.
[[gnu::always_inline]] inline bool GatherFan(Fan& fan, PricingScratch& scratch, const Mesh& mesh, uint32_t u,
                                             const uint16_t* neighbours, uint32_t neighbour_count,
                                             const uint16_t* faces, uint32_t face_count)
{
    assert(face_count <= kFanFaces);
    fan.open = neighbour_count == face_count + 1;
    if (!fan.open && neighbour_count != face_count)
        return false;
    FanLinks links;
    const FanNexts nexts = LinkFan(links, scratch, mesh, u, neighbours, neighbour_count, faces, face_count);
    const uint8_t* after_u = links.after_u;
    const uint8_t* after_slot = links.after_slot;
    const uint8_t* before_slot = links.before_slot;
    const Vector3f* const* normal_of = links.normal_of;
    const uint64_t next_of = nexts.next_of;
    const uint32_t is_next = nexts.is_next;
    uint32_t start = 0;
    if (fan.open) {
        const uint32_t firsts = ~is_next & ((1u << face_count) - 1);
        if (firsts == 0)
            return false;
        start = (uint32_t)__builtin_ctz(firsts);
        if (after_u[after_slot[start]] != start)
            return false;
        fan.move_pair[after_slot[start]] = 0;  // an open fan's first pair: its first triangle twice
    }
    // A neighbour's sides are the triangle with it before u and that triangle's next: the
    // pair at the first one's position, one column on in an open fan. The walk takes its
    // steps unchecked (none, 15, leads to 0) and notes each triangle it meets: it met every
    // one once exactly when it met as many as it took steps, none of them 15.
    uint32_t face = start;
    uint32_t met = 0;
    for (uint32_t p = 0; p < face_count; ++p) {
        met |= 1u << face;
        fan.normal[p] = normal_of[face];
        fan.move_pair[before_slot[face]] = (uint8_t)(p + fan.open);
        face = (uint32_t)(next_of >> (4 * face)) & 15u;
    }
    if (met != (1u << face_count) - 1 || face != (fan.open ? 15u : start))
        return false;
    fan.normal[face_count] = &kZeroNormal;
    return true;
}

// Twice the face terms between every two of a fan's triangles (DoubledNormalTerm), in fan
// order, at one column on in an open fan, with the columns the pairs read twice copied. Two
// columns a step as FillFaceTerms does, the two triangles' float normals widened in the
// lanes; the mirror of an odd count's last step lands in the spare row.
[[gnu::always_inline]] inline void FanTerms(float* table, const Fan& fan, uint32_t face_count)
{
    const uint32_t shift = fan.open;
#if defined(QX_SSE2)
    constexpr uint32_t kPairs = (kFanFaces + 1) / 2;
    __m128d column_x[kPairs], column_y[kPairs], column_z[kPairs];
    const __m128d bias = _mm_set1_pd((double)kFaceTermBias);
#pragma GCC unroll 8
    for (uint32_t i = 0; i < face_count; ++i) {
        if ((i & 1) == 0) {
            const Vector3f* a = fan.normal[i];
            const Vector3f* b = fan.normal[i + 1];
            // x and y of each together (a normal is only as aligned as a float).
            const __m128 xy =
                _mm_unpacklo_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&a->x))),
                                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b->x))));
            column_x[i / 2] = _mm_cvtps_pd(xy);
            column_y[i / 2] = _mm_cvtps_pd(_mm_movehl_ps(xy, xy));
            column_z[i / 2] = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(&a->z), _mm_load_ss(&b->z)));
        }
        const __m128d pair_x = column_x[i / 2];
        const __m128d pair_y = column_y[i / 2];
        const __m128d pair_z = column_z[i / 2];
        const __m128d x = (i & 1) ? _mm_unpackhi_pd(pair_x, pair_x) : _mm_unpacklo_pd(pair_x, pair_x);
        const __m128d y = (i & 1) ? _mm_unpackhi_pd(pair_y, pair_y) : _mm_unpacklo_pd(pair_y, pair_y);
        const __m128d z = (i & 1) ? _mm_unpackhi_pd(pair_z, pair_z) : _mm_unpacklo_pd(pair_z, pair_z);
        float* row = table + i * kFanStride + shift;
        for (uint32_t p = 0; p <= i / 2; ++p) {
            const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(z, column_z[p]), _mm_mul_pd(y, column_y[p])),
                                           _mm_mul_pd(x, column_x[p]));
            const __m128 terms = _mm_cvtpd_ps(_mm_sub_pd(bias, dot));
            _mm_storel_pi(reinterpret_cast<__m64*>(row + 2 * p), terms);
            _mm_store_ss(table + 2 * p * kFanStride + shift + i, terms);
            _mm_store_ss(table + (2 * p + 1) * kFanStride + shift + i, _mm_shuffle_ps(terms, terms, 1));
        }
    }
#else
    for (uint32_t i = 0; i < face_count; ++i) {
        const WideNormal a = {fan.normal[i]->x, fan.normal[i]->y, fan.normal[i]->z};
        for (uint32_t j = 0; j <= i; ++j) {
            const WideNormal b = {fan.normal[j]->x, fan.normal[j]->y, fan.normal[j]->z};
            table[i * kFanStride + shift + j] = table[j * kFanStride + shift + i] = DoubledNormalTerm(a, b);
        }
    }
#endif
    for (uint32_t i = 0; i < face_count; ++i) {
        float* row = table + i * kFanStride;
        if (shift) {
            row[0] = row[1];
            row[face_count + 1] = row[face_count];
        } else {
            row[face_count] = row[0];
        }
    }
}

// The curvature of each of a fan's moves by pair (see Fan), as many as its triangles and one
// more when it is open: over every row, the larger of the lesser of the pair's two columns,
// halved (the table holds twice the terms), from the floor, no more than 1.
[[gnu::always_inline]] inline void FanCurvatures(float* curvature, const float* table, uint32_t face_count, bool open)
{
#if defined(QX_SSE2)
    const __m128 half = _mm_set1_ps(kHalf);
    const __m128 floor = _mm_set1_ps(kCurvatureFloor);
    const __m128 one = _mm_set1_ps(1.0f);
    // Four pairs a block: an open fan needs a block more than a closed one only when the
    // count is a multiple of four, so that for a constant count the blocks are laid out
    // whole (a loop to the pairs mispredicted its end where fans open and closed alternate).
    const uint32_t blocks = (face_count + 3) / 4 + (open && face_count % 4 == 0);
    for (uint32_t b = 0; b < 4 * blocks; b += 4) {
        __m128 largest = _mm_min_ps(_mm_loadu_ps(table + b), _mm_loadu_ps(table + b + 1));
        for (uint32_t k = 1; k < face_count; ++k) {
            const float* row = table + k * kFanStride + b;
            largest = _mm_max_ps(largest, _mm_min_ps(_mm_loadu_ps(row), _mm_loadu_ps(row + 1)));
        }
        _mm_storeu_ps(curvature + b, _mm_min_ps(_mm_max_ps(_mm_mul_ps(largest, half), floor), one));
    }
#else
    for (uint32_t j = 0; j < face_count + open; ++j) {
        float largest = 0.0f;  // finite terms are positive
        for (uint32_t k = 0; k < face_count; ++k) {
            const float* row = table + k * kFanStride + j;
            const float least = row[1] < row[0] ? row[1] : row[0];
            largest = largest < least ? least : largest;
        }
        const float halved = largest * kHalf;
        const float raised = kCurvatureFloor < halved ? halved : kCurvatureFloor;
        curvature[j] = raised < 1.0f ? raised : 1.0f;
    }
#endif
}

// The curvatures of u's moves by pair, and in `fan` each move's pair, when u is a fan (with
// finite normals); false leaves u to the table.
[[gnu::always_inline]] inline bool FanMoveCurvatures(float* curvature, Fan& fan, Conversion& c, uint32_t u,
                                                     uint32_t neighbour_count, uint32_t face_count)
{
    const uint16_t* neighbours = c.mesh.neighbours.data.data() + c.mesh.neighbours.lists[u].offset;
    const uint16_t* faces = c.mesh.faces.data.data() + c.mesh.faces.lists[u].offset;
    if (!GatherFan(fan, c.scratch, c.mesh, u, neighbours, neighbour_count, faces, face_count))
        return false;
    FanTerms(c.scratch.fan_terms, fan, face_count);
    FanCurvatures(curvature, c.scratch.fan_terms, face_count, fan.open);
    return true;
}

// The cheapest move of a fan, from its moves' curvatures (FanMoveCurvatures), where the cost
// is the plain one (HasPlainCost) or, `kTextured`, that cost times each move's stored
// texture factor (HasTexturedFanCost). Its loops run to the neighbours, whose count is not
// the triangles' one, so that one copy serves every count.
template <bool kTextured>
[[gnu::always_inline]] inline void ChooseFanMove(Conversion& c, uint32_t u, uint32_t neighbour_count,
                                                 const float* curvature, const Fan& fan)
{
    const uint16_t* neighbours = c.mesh.neighbours.data.data() + c.mesh.neighbours.lists[u].offset;
    double move_cost[kFanFaces + 1];  // a fan has a neighbour more than triangles at most
    const MoveTerms* move_terms = c.mesh.neighbours.payload.data() + c.mesh.neighbours.lists[u].offset;
    const float* texture = kTextured ? c.mesh.neighbours.texture.data() + c.mesh.neighbours.lists[u].offset : nullptr;
    const uint8_t* border = c.mesh.border.data();
    const bool u_border = border[u] != 0;
    const bool u_locked = c.mesh.locked[u] != 0;
    MoveChoice choice;
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        const uint32_t n = neighbours[i];
        float its_curvature = curvature[fan.move_pair[i]];
        if (u_border | u_locked)  // the same for all of u's moves
            its_curvature = PenalisedCurvature((u_border & !border[n]) | u_locked, its_curvature);
        // T x K x L, multiplied in MoveCost's order; without pairs T is 1, and 1 x K is K.
        if constexpr (kTextured)
            move_cost[i] = (double)texture[i] * (double)its_curvature * (double)move_terms[i].length;
        else
            move_cost[i] = (double)its_curvature * (double)move_terms[i].length;
        choice.Offer(n, move_cost[i]);
    }
    choice.Store(c.mesh, u, neighbours, move_cost, neighbour_count);
    // A byte store last: the compiler takes it for a store to anything, and would load the
    // lists' and arrays' starts again after it.
    c.many.priced_by[u] = kPricedByTable;
}

// The cheapest move of u, which has `neighbour_count` neighbours and `face_count` triangles,
// after `collapse` when given, when u is no fan or its cost reads more than the curvature
// and the length. Laid out once for every count, apart from the fans' code: few vertices of
// a real mesh come here, and a copy for each common count (as the fans have) doubled the
// pricing's code, which then left the instruction cache the more often.
[[gnu::noinline]] void PriceVertex(Conversion& c, uint32_t u, const CollapseRecord* collapse, bool from_bounds,
                                   uint32_t neighbour_count, uint32_t face_count)
{
    // Plain pointers: through the vectors, every store to one of these integer arrays would
    // make the compiler reload every vector's start and every list's offset.
    const uint16_t* neighbours = c.mesh.neighbours.data.data() + c.mesh.neighbours.lists[u].offset;
    const uint16_t* faces = c.mesh.faces.data.data() + c.mesh.faces.lists[u].offset;
    const uint32_t* side_count = c.scratch.side_count.data();
    const uint16_t* side_pair = c.scratch.side_pair.data();
    const uint32_t* side_start = c.scratch.side_start.data();
    const uint16_t* sides = c.scratch.sides.data();
    if (face_count > c.scratch.face_normal.size() || 2 * (size_t)face_count > c.scratch.sides.size() ||
        face_count > c.scratch.face_slots.size()) {
        Reserve(c.scratch.face_normal, face_count);
        Reserve(c.scratch.sides, 2 * (size_t)face_count);
        Reserve(c.scratch.face_slots, face_count);
        sides = c.scratch.sides.data();
    }
    const GatherResult gathered_faces =
        GatherFaces(c.scratch, c.mesh, u, neighbours, neighbour_count, faces, face_count, face_count > kTermTableSide);
    const bool finite = gathered_faces.finite;
    const bool crowded = gathered_faces.crowded;
    // Dot products are symmetric to the bit (the same products, summed in the same order),
    // so row j of the table serves as column j.
    const bool table = finite && face_count <= kTermTableSide;
    if (!finite && face_count > kTermTableSide) {
        PriceNonFiniteHub(c, u, neighbours, neighbour_count, faces, face_count, crowded,
                          from_bounds && c.many.priced_by[u] == kPricedNonFinite ? c.many.nonfinite_from[u] : kNone);
        return;
    }
    if (finite && !table) {
        const GatheredVertex gathered = {u,         neighbours, neighbour_count, faces,   face_count,      side_count,
                                         side_pair, side_start, sides,           crowded, kCurvatureFloor, nullptr};
        PriceManyFaceMoves(c, gathered, collapse, from_bounds);
        return;
    }
    {
        c.many.priced_by[u] = kPricedByTable;
        if (face_count > c.scratch.least.size())
            Reserve(c.scratch.least, face_count);  // only this path takes a minimum per triangle
        MoveTerms* move_terms = c.mesh.neighbours.payload.data() + c.mesh.neighbours.lists[u].offset;
        const bool u_border = c.mesh.border[u] != 0;
        const bool u_locked = c.mesh.locked[u] != 0;
        // A soup's vertex (see TableRows): the triangles side 2 x face_count edges in all, so
        // with more than one and a half neighbours per triangle, more edges than triangles
        // have one triangle. A border's corner has that with a triangle or two, and is not
        // one. The rows are a local record, which the table's stores cannot change.
        TableRows soup_rows;
        const TableRows* rows = nullptr;
        if (table) {
            if (face_count >= kSoupFaces && 2 * neighbour_count > 3 * face_count) {
                rows = &soup_rows;
                soup_rows.faces = faces;
                c.many.priced_by[u] = kPricedSoup;
                float* largest = soup_rows.largest;
                uint8_t* largest_at = soup_rows.largest_at;
                for (uint32_t i = 0; i < face_count; ++i) {
                    float largest_of_i = 0.0f;  // finite face terms are positive
                    uint32_t at = 0;
                    for (uint32_t j = 0; j < i; ++j) {
                        const float term = FaceTerm(c.scratch, i, j);
                        c.scratch.face_terms[i * kTermRowStride + j] = term;
                        c.scratch.face_terms[j * kTermRowStride + i] = term;
                        if (largest_of_i < term) {
                            largest_of_i = term;
                            at = j;
                        }
                        if (largest[j] < term) {
                            largest[j] = term;
                            largest_at[j] = (uint8_t)i;
                        }
                    }
                    const float term = FaceTerm(c.scratch, i, i);
                    c.scratch.face_terms[i * kTermRowStride + i] = term;
                    largest[i] = largest_of_i < term ? term : largest_of_i;
                    largest_at[i] = (uint8_t)(largest_of_i < term ? i : at);
                }
                PadFaceTerms(c.scratch, face_count);
            } else {
                FillFaceTerms(c.scratch, face_count);
            }
        }
        if (neighbour_count > c.scratch.move_cost.size())
            Reserve(c.scratch.move_cost, neighbour_count);
        double* move_cost = c.scratch.move_cost.data();
        MoveChoice choice;
        if (table && !crowded && rows == nullptr && HasPlainCost(c.rules, c.mesh)) {
            // The common case, written out: every edge has one or two of the triangles, and
            // the cost is the curvature (penalised or not) times the stored length factor.
            const uint8_t* border = c.mesh.border.data();
            for (uint32_t i = 0; i < neighbour_count; ++i) {
                const uint32_t n = neighbours[i];
                float curvature = RowsCurvature(c.scratch, &side_pair[2 * i], side_count[i], face_count);
                if (u_border | u_locked)  // the same for all of u's moves
                    curvature = PenalisedCurvature((u_border & !border[n]) | u_locked, curvature);
                move_cost[i] = (double)curvature * (double)move_terms[i].length;
                choice.Offer(n, move_cost[i]);
            }
        } else {
            for (uint32_t i = 0; i < neighbour_count; ++i) {
                const uint32_t n = neighbours[i];
                const uint16_t* its_sides = crowded ? &sides[side_start[i]] : &side_pair[2 * i];
                move_cost[i] = CollapseCost(c, n, u_border, u_locked, move_terms[i], face_count, its_sides,
                                            side_count[i], table, rows, finite);
                choice.Offer(n, move_cost[i]);
            }
        }
        choice.Store(c.mesh, u, neighbours, move_cost, neighbour_count);
    }
}

// FanMoveCurvatures for a fan of `kFaces` triangles, laid out for the count, when `fans`.
template <uint32_t kFaces>
[[gnu::always_inline]] inline bool FanOf(float* curvature, Fan& fan, Conversion& c, uint32_t u,
                                         uint32_t neighbour_count, bool fans)
{
    return fans && FanMoveCurvatures(curvature, fan, c, u, neighbour_count, kFaces);
}

template <bool kTextured>
[[gnu::always_inline]] inline void VertexCollapse(Conversion& c, uint32_t u, const CollapseRecord* collapse)
{
    // A vertex whose pricing was put off, priced before another collapse, keeps a lower
    // bound of each move's curvature.
    const bool from_bounds = c.many.put_off[u] && collapse == nullptr;
    c.many.put_off[u] = 0;
    const uint32_t neighbour_count = ListSize(c.mesh.neighbours, u);
    if (neighbour_count == 0) {
        c.mesh.target[u] = kNone;
        c.mesh.cost[u] = kLonelyCost;
        return;
    }
    // Nearly every vertex of a real mesh is a fan of at most ten triangles (98 % of the
    // pricings of the bench's real mesh), and how many varies from one to the next: with the
    // count a constant, the loops over a fan's triangles are laid out for it, and their ends
    // are not mispredicted.
    const uint32_t face_count = ListSize(c.mesh.faces, u);
    const bool fans = !c.mesh.any_nonfinite_normal &&
        (kTextured ? HasTexturedFanCost(c.rules, c.mesh) : HasPlainCost(c.rules, c.mesh));
    Fan fan;
    alignas(16) float curvature[kFanFaces + 4];
    bool is_fan;
    switch (face_count) {
    case 1:
        is_fan = FanOf<1>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 2:
        is_fan = FanOf<2>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 3:
        is_fan = FanOf<3>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 4:
        is_fan = FanOf<4>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 5:
        is_fan = FanOf<5>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 6:
        is_fan = FanOf<6>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 7:
        is_fan = FanOf<7>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 8:
        is_fan = FanOf<8>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 9:
        is_fan = FanOf<9>(curvature, fan, c, u, neighbour_count, fans);
        break;
    case 10:
        is_fan = FanOf<10>(curvature, fan, c, u, neighbour_count, fans);
        break;
    default:
        is_fan =
            fans && face_count <= kFanFaces && FanMoveCurvatures(curvature, fan, c, u, neighbour_count, face_count);
    }
    if (is_fan)
        ChooseFanMove<kTextured>(c, u, neighbour_count, curvature, fan);
    else
        PriceVertex(c, u, collapse, from_bounds, neighbour_count, face_count);
}

// A mesh whose cost reads texture pairs is priced by code of its own, so that the plain
// meshes' code is laid out as without it.
[[gnu::noinline]] void TexturedVertexCollapse(Conversion& c, uint32_t u, const CollapseRecord* collapse)
{
    VertexCollapse<true>(c, u, collapse);
}
}  // namespace

void ComputeVertexCollapse(Conversion& c, uint32_t u, const CollapseRecord* collapse)
{
    if (c.mesh.neighbours.has_texture)
        return TexturedVertexCollapse(c, u, collapse);
    VertexCollapse<false>(c, u, collapse);
}

void ComputeAllCollapses(Conversion& c)
{
    const uint32_t vertex_count = (uint32_t)c.mesh.position.size();
    for (uint32_t v = 0; v < vertex_count; ++v)
        ComputeVertexCollapse(c, v, nullptr);
}

}  // namespace qx
