// qxProgressive: progressive meshes by repeated half-edge collapse.
//
// PM_Convert reads top to bottom as the algorithm: link the triangles (AddTriangle), mark
// border and locked vertices, price every vertex's cheapest collapse, remove the vertices
// one by one, cheapest first (BuildCollapseOrder / CollapseVertex), and turn the resulting
// order and collapse tree into the output tables (OutputTables.cpp).
//
// The tables are fixed to the bit by every tie and rounding rule. Their plain statement is
// the literal reading in progressive/reference/LiteralProgressive.cpp, with a table at its
// head of every rule and the test that pins it; the arithmetic below is written out where it
// rounds as that reading does. What follows is what the fast paths add.
//
// The mesh lives in flat arrays indexed by creation position: the per-vertex neighbour and
// face lists sit in two list pools (offset, size, capacity per vertex) that are sized before
// the collapse loop. List entries are 16-bit (vertex and triangle numbers fit), and a
// hub's long lists are searched many entries a step and moved as blocks, since every
// collapse next to a hub searches and shortens them. The next vertex to remove comes from
// an indexed binary heap ordered by (stored cost, creation position), which picks the same
// vertex as a scan for the lowest cost that keeps the earliest of equal ones, since removal
// keeps the vertex array in creation order. Every array keeps its storage between
// conversions and is released when the library is unloaded, but for the scratch that a
// vertex with thousands of triangles made large, released after the collapse loop (see
// ReleaseIfLarge); the loop allocates only when a vertex gets more triangles than any
// vertex before it (the scratch that follows the largest vertex, see Reserve).
//
// A move's curvature is a maximum over the vertex's triangles of minima over the edge's
// triangles, so a vertex in d triangles costs d x d to price, and is priced again after
// every collapse next to it. A vertex with at most 48 triangles (nearly every vertex of a
// real mesh) is priced whole, from a table of its face terms. One with more (a pole, a
// fan's centre, a cone's tip, the vertices of a dense soup) is priced over the distinct
// values of its normals, keeps each move's curvature, updates it from what the collapse
// changed (triangles lost and gained), and prices afresh only the moves that could decide
// its cheapest one (PriceManyFaceMoves); after a collapse that left its normal values as
// they were and touched none of the moves near its cheapest, it is not priced at all
// (KeepsResult). Otherwise it is not priced after a collapse at all while a lower bound of
// its cost, kept in the heap, stays above the next vertex to remove (PutOffPricing). One
// with a non-finite normal is priced from its last non-finite triangle on, where the literal
// comparisons start afresh (PriceNonFiniteHub), and is put off the same way. A move's
// curvature over thousands of distinct normals met in order around the vertex (a cone's tip)
// looks only into the blocks of them whose box could raise it (ForRaisingBlocks).
#include "qxProgressive.h"

#include "OutputTables.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kMaxPairs = 16;        // texture pairs a vertex holds
constexpr uint32_t kMaxVertices = 65536;  // vertex numbers are 16-bit
constexpr uint32_t kMaxIndices = 65536;   // fix positions are 16-bit
constexpr uint32_t kMinIndices = 96;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kVertexBlock = 4096;

// Constants of the classification and the cost, as 32-bit floats.
constexpr float kLeastBorderDistance = 0.001f;
constexpr float kCurvatureFloor = 0.0001f;
constexpr float kFaceTermBias = 1.0002f;
constexpr float kHalf = 0.5f;
constexpr float kPenaltyBias = 0.01f;
constexpr float kPenaltyFactor = 9999.9f;
constexpr float kNoMoveCost = 1000000.0f;
constexpr float kLonelyCost = -0.01f;
constexpr float kDegreesToRadians = 0.017453292f;

struct Vector3f {
    float x, y, z;
};

// The record PM_CreateVertex makes. Records sit in blocks that never move, so the handle
// returned to the caller stays a pointer to its record while the vertex is listed. Its
// texture pairs are kept apart (g_vertex_pairs), only those the cost reads, so that a
// record does not carry room for every pair a vertex could have.
struct Vertex {
    Vector3f position;
    int32_t index;
};

// Corners are 16-bit (vertex numbers fit), so that a removed triangle, which keeps them, is
// marked apart: every 16-bit value can name a vertex.
struct Triangle {
    uint16_t corners[3];  // creation positions, in index-buffer order
    uint16_t removed;     // 1 once a collapse took it out: it names no vertex any more
    Vector3f normal;      // unit normal, or zero for a triangle of zero area
};
static_assert(sizeof(Triangle) == 20, "a triangle stays narrow");

struct Parameters {
    uint32_t uv_count;
    uint32_t uv_mask;
    uint32_t min_vertex_count;
    float uv_power;
    float length_power;
    float curvature_power;
    float border_cos;
    float border_tolerance;
    float max_keep_ratio;
};

// One growable list per vertex, all in one flat buffer. A list that outgrows its slot moves
// to the end of the buffer with twice the room; when the buffer runs out, the live lists are
// packed to its front in offset order. The buffer is sized before the collapse a little
// above the lists' total (see ResetPool), and that total does not grow from one collapse to
// the next (a collapse removes at least as many neighbour links and face entries as it
// adds), so the collapse loop allocates nothing. Only a contrived mesh, a hub collapsing
// onto a hub, could outgrow the room between two packs; the buffer then grows, and keeps
// that storage.
struct ListRef {
    uint32_t offset;
    uint32_t size;
    uint32_t capacity;
};

// Per neighbour entry: the parts of the move's cost that never change, since a collapse
// moves no vertex and no texture pair: L^length_power when the power is 0 or 1 (the usual
// case: the factor is then 1 or the float itself, exact as a float), else L, whose power is
// taken where the cost is formed. The texture term sits beside the entry (ListPool::texture)
// and only when the cost reads texture pairs; without them it is 1, so a mesh without pairs
// keeps 12 bytes a link. And the move's curvature (before the penalty) as last priced, which
// a collapse changes only where it changed the vertex's triangles. NaN until first priced;
// the factors are filled when the link is made (AppendNeighbour).
struct MoveTerms {
    float length;
    float curvature;
    uint16_t witness;  // a triangle whose term is the curvature, or kNoWitness
    // How many of the owner's triangles have this neighbour as a corner: a link goes when
    // that falls to 0, and a border edge is one with a count of 1.
    uint16_t shared;
};
static_assert(sizeof(MoveTerms) == 12, "a neighbour entry's payload stays narrow");
// Triangle numbers fit 16 bits: a buffer holds at most 65536 / 3 triangles.
constexpr uint16_t kNoWitness = 0xFFFF;
static_assert(kMaxIndices / 3 < kNoWitness, "triangle numbers must fit a witness");

uint32_t WitnessOf(const MoveTerms& terms)
{
    return terms.witness == kNoWitness ? kNone : terms.witness;
}

void SetWitness(MoveTerms& terms, uint32_t triangle)
{
    assert(triangle == kNone || triangle < kNoWitness);
    terms.witness = triangle == kNone ? kNoWitness : (uint16_t)triangle;
}

// Entries are vertex or triangle numbers, both below 65536.
struct ListPool {
    std::vector<uint16_t> data;
    std::vector<MoveTerms> payload;  // beside data, entry for entry (neighbour lists only)
    std::vector<float> texture;      // T^uv_power or T, likewise, when the cost reads pairs
    bool has_payload;
    bool has_texture;
    std::vector<ListRef> lists;
    std::vector<uint64_t> pack_order;  // scratch of PackPool: (offset, owner) of the live lists
    uint32_t used;
    size_t room;  // entries the lists may take; data holds kSearchSlack more (see Find)
};

// Library-global state: one mesh, one caller at a time.
Parameters g_params = {};
std::vector<std::unique_ptr<Vertex[]>> g_vertex_blocks;
std::vector<Vertex*> vertices;     // creation order
std::vector<P_UV> g_vertex_pairs;  // per vertex, the pairs that uv_mask selects, in order
uint32_t g_selected_pairs = 0;     // how many that is, per vertex
bool g_factors_stored = true;      // neighbour entries hold the cost's factors (MoveTerms)
bool g_unconvertible = false;      // a vertex broke the numbering or the vertex limit
std::vector<Triangle> triangles;   // creation order; a removed triangle stays, unlisted
std::vector<uint16_t> permutation;
std::vector<Vsplit> splits;
std::vector<uint16_t> fixes;

// Working arrays of one conversion, per vertex unless noted.
std::vector<Vector3f> g_position;
std::vector<float> g_cost;
std::vector<uint32_t> g_target;  // creation position, or kNone
std::vector<uint8_t> g_border;
std::vector<uint8_t> g_locked;
ListPool g_neighbours;
ListPool g_faces;
// What a move's cost reads of a vertex, together: position, then the pairs that the texture
// term selects (only those).
std::vector<float> g_cost_data;
uint32_t g_pair_count = 0;   // selected pairs per vertex
uint32_t g_cost_stride = 3;  // floats per vertex in g_cost_data
// Scratch of ComputeVertexCollapse, which prices all moves of one vertex u at once: u's
// triangles gathered, their face terms between every two of them (when there are at most
// kTermTableSide), and u's triangles grouped by the neighbour they are a side for.
constexpr uint32_t kTermTableSide = 48;
// A row has room for eight columns past its last triangle (see PadFaceTerms).
constexpr uint32_t kTermRowStride = kTermTableSide + 8;
// Per triangle of u, its normal widened; the three components together, so that one face
// term reads two records.
struct WideNormal {
    double x, y, z;
};
std::vector<WideNormal> g_face_normal;
std::vector<float> g_face_terms;         // kTermTableSide rows of kTermRowStride and a spare, rounded
std::vector<float> g_least;              // per triangle of u, while one move is priced
std::vector<uint32_t> g_neighbour_slot;  // per vertex: its position in u's neighbour list
std::vector<uint32_t> g_side_count;      // per neighbour of u: how many triangles of u it sides
std::vector<uint16_t> g_side_pair;       // per neighbour of u: its first two sides (positions fit 16 bits)
std::vector<uint32_t> g_side_start;      // per neighbour of u: first of its sides in g_sides
std::vector<uint32_t> g_side_end;
std::vector<uint16_t> g_sides;  // triangles of u by position, grouped by neighbour
// Per triangle of u: the slots of its two other corners (neighbour slots fit 16 bits).
struct SlotPair {
    uint16_t first, second;
};
std::vector<SlotPair> g_face_slots;
// A vertex with more triangles than the table holds prices its moves over the distinct
// values of its normals: the curvature is a maximum of minima of face terms, and equal
// normals give equal terms, so a normal met twice changes nothing. A flat fan has one
// normal however many triangles it has; a dense soup has a few per corner set.
// Distinct numbers and triangle positions fit 16 bits (a vertex has at most 21,845 triangles).
std::vector<uint16_t> g_normal_id;      // per triangle of u: its normal's distinct number
std::vector<uint16_t> g_distinct_at;    // per distinct normal of u: its first triangle's position
std::vector<uint16_t> g_distinct_face;  // a triangle with that normal
std::vector<uint16_t> g_normal_hash;    // open addressing: distinct number + 1, or 0
std::vector<uint16_t> g_normal_stamp;   // per distinct number: the move that last listed it
std::vector<uint16_t> g_side_ids;       // distinct numbers of one move's sides
uint16_t g_stamp = 0;                   // wraps often; GroupNormals clears the stamps of each new grouping
std::vector<uint32_t> g_affected;       // scratch of CollapseVertex, sized to the vertex count
std::vector<uint8_t> g_keeps_result;    // per vertex of g_affected: may keep its cost and target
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
Change ChangeOf(uint32_t t, bool removed)
{
    const Triangle& tri = triangles[t];
    Change change;
    change.triangle = (uint16_t)t;
    for (uint32_t k = 0; k < 3; ++k)
        change.before[k] = (uint16_t)tri.corners[k];
    change.removed = removed;
    change.before_normal = tri.normal;
    return change;
}
std::vector<Change> g_changes;  // the storage of the last collapse's changes
// Per change, one entry (corner << 16 | change number) for each corner but u and v, sorted:
// every vertex re-priced after a collapse reads the changes of its own triangles, and a
// soup's collapse changes a hundred triangles next to a hundred vertices.
std::vector<uint32_t> g_change_refs;

// What one collapse did: u moved onto v, and, when they were kept (see CollapseVertex), the
// changes it made to u's triangles.
struct CollapseRecord {
    uint32_t u;
    uint32_t v;
    const std::vector<Change>* changes;  // nullptr when not kept

    // Calls f on every change of a triangle that x has before or after the collapse (every
    // change when x is v), in the order of the changes.
    template <typename F> void ForChangesOf(uint32_t x, F f) const
    {
        if (x == v) {
            for (const Change& change : *changes)
                f(change);
            return;
        }
        const std::vector<uint32_t>& refs = g_change_refs;
        for (auto at = std::lower_bound(refs.begin(), refs.end(), x << 16); at != refs.end() && *at >> 16 == x; ++at)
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

const Vector3f& AfterNormal(const Change& change)
{
    return change.removed ? change.before_normal : triangles[change.triangle].normal;
}
std::vector<Vector3f> g_lost_normals;   // per re-priced vertex: normals of triangles it lost
std::vector<Vector3f> g_found_normals;  // and of triangles it gained
std::vector<uint32_t> g_found_triangles;
std::vector<double> g_move_cost;   // per neighbour slot: the move's cost
std::vector<double> g_fixed_cost;  // per neighbour slot: a cost known before (PriceNonFiniteHub)
std::vector<uint8_t> g_fixed;      // and whether it is, or is to be priced from sides kept aside:
constexpr uint8_t kFixedKnown = 1;
constexpr uint8_t kFixedCapped = 2;        // from the start of 1
constexpr uint8_t kFixedUncapped = 3;      // after a non-finite side, from its first term
std::vector<WideNormal> g_fixed_sides;     // those sides' normals, move after move
std::vector<uint32_t> g_fixed_side_start;  // per neighbour slot: the first of its sides there
std::vector<uint32_t> g_fixed_side_count;
std::vector<uint8_t> g_pending;        // per neighbour slot: not priced yet
std::vector<double> g_later_least;     // per neighbour slot: least known cost after it
std::vector<double> g_lower;           // per neighbour slot: a lower bound of its cost
std::vector<float> g_bounds;           // and of its curvature
std::vector<uint8_t> g_changed_sides;  // per neighbour slot: a side of that move changed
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
std::vector<uint8_t> g_priced_many;

// Whether the kept curvatures are PriceManyFaceMoves's own, which it updates from a collapse.
bool PricedMany(uint32_t v)
{
    return g_priced_many[v] == kPricedMany || g_priced_many[v] == kPricedManyNow;
}
// Per vertex: its pricing is put off (PutOffPricing), and its stored cost is a lower bound.
std::vector<uint8_t> g_put_off;
// Per vertex last priced by PriceNonFiniteHub (kPricedNonFinite): its last triangle with a
// non-finite normal, from which its kept curvatures count.
std::vector<uint16_t> g_nonfinite_from;
std::vector<uint32_t> g_list_capacity;  // initial list sizes, while the mesh is built
struct HeapEntry {
    float cost;  // the vertex's stored cost, as g_cost holds it
    uint32_t vertex;
};
std::vector<HeapEntry> g_heap;      // vertices by (cost, creation position)
std::vector<uint32_t> g_heap_slot;  // position of each vertex in g_heap
std::vector<int32_t> g_vertex_permutation;
std::vector<int32_t> g_parent_map;
std::vector<uint16_t> g_renumbered;
std::vector<uint16_t> g_buffer;
OutputScratch g_output_scratch;

// Scratch that follows the largest vertex priced so far, in any conversion: it grows only
// when a collapse gives a vertex more triangles than any before, to an eighth above that,
// so regular meshes never hold more than their largest vertex needs and a hub's collapses
// allocate a few dozen times at most (a vertex that absorbs a dense soup grows to
// thousands of triangles in small steps; doubling would hold up to twice its need). The
// contents are not kept across a growth: the old storage goes before the new comes, so
// that the two are never held together and nothing is copied.
template <typename T> void Reserve(std::vector<T>& scratch, size_t size)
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

template <typename T> void ReleaseIfLarge(std::vector<T>& scratch)
{
    if (scratch.capacity() > kKeptScratch)
        std::vector<T>().swap(scratch);
}

// ---- Vector3f ----

Vector3f Difference(const Vector3f& a, const Vector3f& b)
{
    return {(float)((double)a.x - (double)b.x), (float)((double)a.y - (double)b.y), (float)((double)a.z - (double)b.z)};
}

Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return {(float)((double)a.y * b.z - (double)a.z * b.y), (float)((double)a.z * b.x - (double)a.x * b.z),
            (float)((double)a.x * b.y - (double)a.y * b.x)};
}

double Dot(const Vector3f& a, const Vector3f& b)
{
    return (double)a.z * b.z + (double)a.y * b.y + (double)a.x * b.x;
}

double Length(const Vector3f& a)
{
    return std::sqrt(Dot(a, a));
}

Vector3f Normalize(const Vector3f& a)
{
    double len = std::sqrt(Dot(a, a));
    if (len == 0.0) {
        std::fputs("Cant normalize ZERO vector\n", stdout);
        len = 0.1;
    }
    const double scale = 1.0 / len;
    return {(float)(a.x * scale), (float)(a.y * scale), (float)(a.z * scale)};
}

// Whether a triangle's normal (or its widened copy) is finite. A finite one is unit or zero,
// and a non-finite one has a NaN component (Normalize turns an infinite one into NaN), so
// the sum of the components is finite exactly when they all are.
template <typename Normal> bool IsFiniteNormal(const Normal& n)
{
    return std::isfinite(n.x + n.y + n.z);
}

// ---- list pools ----

// Find reads a short list as sixteen entries, and a longer one eight entries a step, and so
// up to fifteen entries past its end.
constexpr size_t kSearchSlack = 16;

void ResizePool(ListPool& pool, size_t room)
{
    pool.room = room;
    pool.data.resize(room + kSearchSlack);
    if (pool.has_payload)
        pool.payload.resize(room);
    if (pool.has_texture)
        pool.texture.resize(room);
}

void ResetPool(ListPool& pool, uint32_t vertex_count, const uint32_t* initial_capacity, bool with_payload,
               bool with_texture)
{
    uint64_t total = 0;
    for (uint32_t v = 0; v < vertex_count; ++v)
        total += initial_capacity[v];
    pool.has_payload = with_payload;
    pool.has_texture = with_texture;
    // Face entries are narrow, so the face pool keeps room enough that it hardly ever
    // packs; the neighbour pool, six times wider an entry, packs now and then instead.
    const uint64_t slack = with_payload ? total / 8 : total / 2 + 2 * (uint64_t)vertex_count;
    const size_t room = (size_t)(total + slack + 64);
    // Every array the pool uses is as long as its entries: a conversion without texture
    // pairs may have grown the entries and not the texture terms.
    const size_t target = std::max(room, pool.room);
    if (pool.room < target || (with_payload && pool.payload.size() < target) ||
        (with_texture && pool.texture.size() < target))
        ResizePool(pool, target);
    pool.lists.resize(vertex_count);
    pool.pack_order.resize(vertex_count);
    uint32_t offset = 0;
    for (uint32_t v = 0; v < vertex_count; ++v) {
        pool.lists[v] = {offset, 0, initial_capacity[v]};
        offset += initial_capacity[v];
    }
    pool.used = offset;
}

// Moves a list's entries from one place to another that may overlap it.
void MoveEntries(ListPool& pool, uint32_t from, uint32_t to, uint32_t count)
{
    std::memmove(pool.data.data() + to, pool.data.data() + from, count * sizeof(uint16_t));
    if (pool.has_payload)
        std::memmove(pool.payload.data() + to, pool.payload.data() + from, count * sizeof(MoveTerms));
    if (pool.has_texture)
        std::memmove(pool.texture.data() + to, pool.texture.data() + from, count * sizeof(float));
}

// Moves every live list to the front, in offset order and without gaps, so that each moves
// down or stays; then hands part of the room left, a few entries each, back to the lists as
// spare, moving them up from the last one. Without spare, every list that grows after a
// pack would move to the end and leave its old place empty, and the pool, sized a little
// above its lists, would soon pack again.
constexpr uint32_t kPackSpare = 4;

void PackPool(ListPool& pool)
{
    // Sorted as plain keys (offset, owner): an order through the list records would be
    // several times dearer, and a pool packs a few times in most conversions.
    uint64_t* order = pool.pack_order.data();
    uint32_t live = 0;
    for (uint32_t v = 0; v < (uint32_t)pool.lists.size(); ++v)
        if (pool.lists[v].capacity != 0)
            order[live++] = (uint64_t)pool.lists[v].offset << 32 | v;
    std::sort(order, order + live);
    uint32_t offset = 0;
    for (uint32_t k = 0; k < live; ++k) {
        ListRef& list = pool.lists[(uint32_t)order[k]];
        assert(offset <= list.offset);
        MoveEntries(pool, list.offset, offset, list.size);
        list.offset = offset;
        list.capacity = std::max<uint32_t>(list.size, 1);  // 0 marks a released list
        offset += list.capacity;
    }
    // Half the room left goes to spare, so that the moves after the pack have room too.
    const uint32_t spare =
        live == 0 ? 0 : std::min<uint32_t>(kPackSpare, (uint32_t)((pool.room - offset) / (2 * (size_t)live)));
    if (spare != 0) {
        for (uint32_t k = live; k-- > 0;) {
            ListRef& list = pool.lists[(uint32_t)order[k]];
            const uint32_t moved = list.offset + k * spare;
            MoveEntries(pool, list.offset, moved, list.size);
            list.offset = moved;
            list.capacity += spare;
        }
        offset += live * spare;
    }
    pool.used = offset;
}

// Out of line: the appends that call it stay small enough to inline.
[[gnu::noinline]] void GrowList(ListPool& pool, uint32_t owner)
{
    const uint32_t capacity = std::max<uint32_t>(4, 2 * pool.lists[owner].capacity);
    if (pool.used + (size_t)capacity > pool.room) {
        PackPool(pool);
        // Not reached for the room ResetPool gives; kept so that no input can overrun.
        if (pool.used + (size_t)capacity > pool.room)
            ResizePool(pool, 2 * (pool.used + (size_t)capacity));
    }
    ListRef& list = pool.lists[owner];
    MoveEntries(pool, list.offset, pool.used, list.size);
    list.offset = pool.used;
    list.capacity = capacity;
    pool.used += capacity;
}

uint32_t ListSize(const ListPool& pool, uint32_t owner)
{
    return pool.lists[owner].size;
}

uint32_t ListAt(const ListPool& pool, uint32_t owner, uint32_t i)
{
    assert(i < pool.lists[owner].size);
    return pool.data[pool.lists[owner].offset + i];
}

void Append(ListPool& pool, uint32_t owner, uint32_t value)
{
    if (pool.lists[owner].size == pool.lists[owner].capacity)
        GrowList(pool, owner);
    ListRef& list = pool.lists[owner];
    if (pool.has_payload)
        pool.payload[list.offset + list.size] = {NAN, NAN, kNoWitness, 0};
    assert(value < 0x10000);
    pool.data[list.offset + list.size++] = (uint16_t)value;
}

[[maybe_unused]] bool Contains(const ListPool& pool, uint32_t owner, uint32_t value)
{
    const ListRef& list = pool.lists[owner];
    const uint16_t* items = pool.data.data() + list.offset;
    return std::find(items, items + list.size, value) != items + list.size;
}

// Removes the element at i, keeping the order of the rest.
constexpr uint32_t kLongTail = 64;

void RemoveAt(ListPool& pool, uint32_t owner, uint32_t i)
{
    ListRef& list = pool.lists[owner];
    assert(i < list.size);
    // Most lists are short (a vertex's degree), where a plain loop beats the call of a block
    // move; a hub's long tail is moved as a block.
    uint16_t* items = pool.data.data() + list.offset;
    const uint32_t size = list.size;
    if (size - i > kLongTail) {
        MoveEntries(pool, list.offset + i + 1, list.offset + i, size - i - 1);
    } else if (pool.has_texture) {
        MoveTerms* payload = pool.payload.data() + list.offset;
        float* texture = pool.texture.data() + list.offset;
        for (uint32_t k = i + 1; k < size; ++k) {
            items[k - 1] = items[k];
            payload[k - 1] = payload[k];
            texture[k - 1] = texture[k];
        }
    } else if (pool.has_payload) {
        MoveTerms* payload = pool.payload.data() + list.offset;
        for (uint32_t k = i + 1; k < size; ++k) {
            items[k - 1] = items[k];
            payload[k - 1] = payload[k];
        }
    } else {
        for (uint32_t k = i + 1; k < size; ++k)
            items[k - 1] = items[k];
    }
    list.size = size - 1;
}

// Position of value in the list, or its size when absent. A list of up to sixteen entries
// (a vertex's degree) is compared whole, with no branch: the entries past its end are in the
// pool's slack or another list, and a match there is not taken. A longer one is compared
// eight entries a step, and a hub's, as long as its degree and searched at every collapse
// next to it, 32 entries a step first.
uint32_t Find(const ListPool& pool, uint32_t owner, uint32_t value)
{
    const ListRef& list = pool.lists[owner];
    const uint16_t* items = pool.data.data() + list.offset;
    const uint32_t size = list.size;
    uint32_t i = 0;
#if defined(__SSE2__)
    assert(value <= 0xFFFF);
    assert(list.offset + (size_t)size + kSearchSlack <= pool.data.size());
    const __m128i key = _mm_set1_epi16((short)value);
    const auto matches_at = [&](uint32_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(items + at));
        return (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(block, key));  // two bits an entry
    };
    if (size <= 16) {
        // A bit just past the last entry's two stands for the end, so that the lowest set
        // bit is the first match or the end, never a match past it.
        const uint64_t end = 1ull << (2 * size);
        const uint64_t matches = (uint64_t)matches_at(8) << 16 | matches_at(0);
        return (uint32_t)__builtin_ctzll(matches | end) / 2;
    }
    for (; i + 32 <= size; i += 32) {
        const __m128i* block = reinterpret_cast<const __m128i*>(items + i);
        const __m128i low = _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(block), key),
                                         _mm_cmpeq_epi16(_mm_loadu_si128(block + 1), key));
        const __m128i high = _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(block + 2), key),
                                          _mm_cmpeq_epi16(_mm_loadu_si128(block + 3), key));
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0)
            break;
    }
    for (; i < size; i += 8) {
        const uint32_t matches = matches_at(i);
        if (matches != 0) {
            const uint32_t at = i + (uint32_t)__builtin_ctz(matches) / 2;
            return at < size ? at : size;
        }
    }
    return size;
#else
    for (; i < size; ++i)
        if (items[i] == value)
            return i;
    return size;
#endif
}

void ReleaseList(ListPool& pool, uint32_t owner)
{
    pool.lists[owner] = {0, 0, 0};
}

// ---- mesh model ----

// The two corners of a triangle other than v, in corner order, picked without a branch:
// which corner is v follows no pattern from one triangle to the next.
struct CornerPair {
    uint32_t corners[2];
};

[[gnu::always_inline]] inline CornerPair OtherCorners(const uint16_t* corners, uint32_t v)
{
    const uint32_t c0 = corners[0];
    const uint32_t c1 = corners[1];
    const uint32_t c2 = corners[2];
    return {{c0 == v ? c1 : c0, c2 == v ? c1 : c2}};
}

bool HasCorner(uint32_t t, uint32_t v)
{
    const Triangle& tri = triangles[t];
    return !tri.removed && (tri.corners[0] == v || tri.corners[1] == v || tri.corners[2] == v);
}

void ComputeNormal(uint32_t t)
{
    Triangle& tri = triangles[t];
    const Vector3f e1 = Difference(g_position[tri.corners[1]], g_position[tri.corners[0]]);
    const Vector3f e2 = Difference(g_position[tri.corners[2]], g_position[tri.corners[1]]);
    tri.normal = Cross(e1, e2);
    if (Length(tri.normal) != 0.0)
        tri.normal = Normalize(tri.normal);
}

// Linking a triangle is done in two passes, its normal and face entries first (AddTriangle)
// and the neighbour links second, vertex by vertex (BuildMesh), so that each neighbour list
// can be given its exact size in between. Each list still receives its entries in triangle
// order, and within a triangle in corner order, as one pass over the triangles would.
void AddTriangle(uint32_t t)
{
    ComputeNormal(t);
    const uint16_t* c = triangles[t].corners;
    for (uint32_t i = 0; i < 3; ++i)
        Append(g_faces, c[i], t);
}

void FillMoveTerms(uint32_t u, uint32_t v, MoveTerms& terms);

// A new link gets its move's factors at once: its owner is priced next, after the build or
// after the collapse that linked it, so they are computed as often as on first use, and the
// pricing does not branch on whether each move has them. Out of line, so that a link that
// is only counted again costs a search and an increment.
[[gnu::noinline]] void AppendNeighbour(uint32_t self, uint32_t n)
{
    Append(g_neighbours, self, n);
    FillMoveTerms(self, n, g_neighbours.payload[g_neighbours.lists[self].offset + ListSize(g_neighbours, self) - 1]);
}

// Links n to self for one more triangle of self: appended when absent, and counted.
void LinkNeighbour(uint32_t self, uint32_t n)
{
    const uint32_t slot = Find(g_neighbours, self, n);
    if (slot == ListSize(g_neighbours, self))
        AppendNeighbour(self, n);
    MoveTerms& terms = g_neighbours.payload[g_neighbours.lists[self].offset + slot];
    assert(terms.shared < 0xFFFF);
    ++terms.shared;
}

// Self lost a triangle with corner n; the link goes with the last such triangle. A neighbour
// list holds each vertex at most once, so removing the one found is removing every
// occurrence.
void DropNeighbourIfUnshared(uint32_t self, uint32_t n)
{
    const uint32_t slot = Find(g_neighbours, self, n);
    if (slot == ListSize(g_neighbours, self))
        return;
    MoveTerms& terms = g_neighbours.payload[g_neighbours.lists[self].offset + slot];
    assert(terms.shared > 0);
    if (--terms.shared == 0)
        RemoveAt(g_neighbours, self, slot);
}

// The collapse of u runs RemoveTriangle and ReplaceCorner on u's triangles and then
// DetachVertex(u), which takes u out of every neighbour list. Between them nothing reads a
// link to u: an append does not depend on it, and removal keeps the order of the rest, so
// dropping such a link at once or at DetachVertex leaves the same lists. Both operations
// therefore leave the links of `leaving` (u) to DetachVertex and drop only the others.
// The collapse names the triangle's place in u's faces (`leaving_slot`), so that u's list
// is not searched; a face list holds a triangle once.
void RemoveTriangle(uint32_t t, uint32_t leaving, uint32_t leaving_slot)
{
    const uint16_t* c = triangles[t].corners;
    for (uint32_t i = 0; i < 3; ++i) {
        if (c[i] == leaving) {
            assert(ListAt(g_faces, leaving, leaving_slot) == t);
            RemoveAt(g_faces, leaving, leaving_slot);
        } else {
            const uint32_t slot = Find(g_faces, c[i], t);
            if (slot != ListSize(g_faces, c[i]))
                RemoveAt(g_faces, c[i], slot);
        }
    }
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t j = (i + 1) % 3;
        if (c[i] == leaving || c[j] == leaving)
            continue;
        DropNeighbourIfUnshared(c[i], c[j]);
        DropNeighbourIfUnshared(c[j], c[i]);
    }
    // A removed triangle names no vertex, so that a move's remembered triangle (its witness)
    // is known to be gone.
    triangles[t].removed = 1;
}

void ReplaceCorner(uint32_t t, uint32_t old_vertex, uint32_t new_vertex)
{
    uint16_t* c = triangles[t].corners;
    const uint32_t k = c[0] == old_vertex ? 0 : c[1] == old_vertex ? 1 : 2;
    assert(c[k] == old_vertex);
    c[k] = (uint16_t)new_vertex;
    // The collapse walks u's faces from the back, so t is the last of old_vertex's faces.
    assert(ListAt(g_faces, old_vertex, ListSize(g_faces, old_vertex) - 1) == t);
    --g_faces.lists[old_vertex].size;
    Append(g_faces, new_vertex, t);
    // The links of old_vertex, which is leaving, are DetachVertex's (see RemoveTriangle).
    // Then every two corners are linked; the two that stay were linked already (they shared
    // this triangle, and a collapse drops no link between them), so only the links of
    // new_vertex can be missing. new_vertex's list receives the other two in corner order,
    // and each of theirs receives new_vertex, as linking every pair in order would.
    const CornerPair others = OtherCorners(c, new_vertex);
    const uint32_t first = others.corners[0];
    const uint32_t second = others.corners[1];
    assert(Contains(g_neighbours, first, second) && Contains(g_neighbours, second, first));
    LinkNeighbour(new_vertex, first);
    LinkNeighbour(new_vertex, second);
    LinkNeighbour(first, new_vertex);
    LinkNeighbour(second, new_vertex);
    ComputeNormal(t);
}

// Unlinks u from its neighbours (u's own list holds each at most once and is released
// whole). Taking u out of the vertex order is the heap's part.
void DetachVertex(uint32_t u)
{
    // A neighbour list holds u at most once, so taking out the one found (one block move of
    // the rest and its payload) is taking out every occurrence.
    const uint32_t neighbour_count = ListSize(g_neighbours, u);
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        const uint32_t n = ListAt(g_neighbours, u, i);
        const uint32_t slot = Find(g_neighbours, n, u);
        if (slot != ListSize(g_neighbours, n))
            RemoveAt(g_neighbours, n, slot);
    }
    ReleaseList(g_neighbours, u);
    ReleaseList(g_faces, u);
}

// ---- classification and cost ----

// A vertex with an edge that only one of its triangles has.
bool IsBorderVertex(uint32_t v)
{
    const uint32_t neighbour_count = ListSize(g_neighbours, v);
    const MoveTerms* terms = g_neighbours.payload.data() + g_neighbours.lists[v].offset;
    for (uint32_t i = 0; i < neighbour_count; ++i)
        if (terms[i].shared == 1)
            return true;
    return false;
}

void ComputeLocked(uint32_t v)
{
    if (!g_border[v])
        return;
    g_locked[v] = 1;
    uint32_t ends[2];
    uint32_t end_count = 0;
    const uint32_t neighbour_count = ListSize(g_neighbours, v);
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        const uint32_t n = ListAt(g_neighbours, v, i);
        if (g_border[n]) {
            if (end_count == 2)
                return;  // three or more border neighbours
            ends[end_count++] = n;
        }
    }
    if (end_count != 2)
        return;
    const Vector3f& p = g_position[ends[0]];
    const Vector3f& q = g_position[ends[1]];
    const Vector3f A = Difference(g_position[v], p);
    const Vector3f B = Difference(g_position[v], q);
    if (Length(A) < (double)kLeastBorderDistance || Length(B) < (double)kLeastBorderDistance)
        return;
    // The cosine of the opening angle at v; a straight border gives -1.
    if (!(Dot(Normalize(A), Normalize(B)) < (double)g_params.border_cos))
        return;
    g_locked[v] = 0;
    // Distance of v from the line through p and q: h is the distance from p to the foot of
    // the perpendicular, e the squared distance from the line.
    const float a = (float)Length(A);
    const float b = (float)Length(B);
    const double g = Length(Difference(q, p));
    const double h = ((double)a * a - (double)b * b + g * g) / (2.0 * g);
    const double e = (double)a * a - h * h;
    if (e < 0.0)
        return;
    if (std::sqrt(e) > (double)g_params.border_tolerance)
        g_locked[v] = 1;
}

// pow(x, 1) is x and pow(x, 0) is 1 exactly; the shortcut only saves the call.
double Power(float base, float exponent)
{
    if (exponent == 1.0f)
        return base;
    if (exponent == 0.0f)
        return 1.0;
    return std::pow((double)base, (double)exponent);
}

// The face term of two normals, (1.0002 - Dot(a, b)) x 0.5, the dot product z first;
// unrounded, and rounded to float where the curvature keeps it. Symmetric to the bit.
double NormalTermUnrounded(const WideNormal& a, const WideNormal& b)
{
    const double dot = a.z * b.z + a.y * b.y + a.x * b.x;
    return ((double)kFaceTermBias - dot) * (double)kHalf;
}

float NormalTerm(const WideNormal& a, const WideNormal& b)
{
    return (float)NormalTermUnrounded(a, b);
}

// The same for two of u's gathered triangles.
double FaceTermUnrounded(uint32_t i, uint32_t j)
{
    return NormalTermUnrounded(g_face_normal[i], g_face_normal[j]);
}

float FaceTerm(uint32_t i, uint32_t j)
{
    return (float)FaceTermUnrounded(i, j);
}

// The table of a vertex priced whole holds each row to a multiple of eight columns, with
// zeros past its last triangle: finite face terms are positive, so no maximum takes a zero,
// and a move's curvature reads eight terms a step, most vertices' triangles in one.
void PadFaceTerms(uint32_t face_count)
{
    for (uint32_t i = 0; i < face_count; ++i)
        std::fill_n(&g_face_terms[i * kTermRowStride + face_count], 8, 0.0f);
}

// The face terms between every two of u's gathered triangles (at most kTermTableSide), each
// row padded (see PadFaceTerms). They are symmetric to the bit (the same products, summed in
// the same order), so each row is computed up to the diagonal and mirrored into the column.
// Two columns a step, as two lanes of doubles that round exactly as the scalar arithmetic
// does; an even row's last step takes the diagonal and the next column, whose mirror past
// the last row lands in the table's spare row.
void FillFaceTerms(uint32_t face_count)
{
    assert(face_count <= kTermTableSide);
    const WideNormal* normals = g_face_normal.data();
    float* table = g_face_terms.data();
#if defined(__SSE2__)
    // The columns two by two, their components apart, each pair made when its first row is
    // reached; a lane past the last triangle holds zeros.
    constexpr uint32_t kPairs = kTermTableSide / 2;
    __m128d column_x[kPairs], column_y[kPairs], column_z[kPairs];
    const __m128d bias = _mm_set1_pd((double)kFaceTermBias);
    const __m128d half = _mm_set1_pd((double)kHalf);
    const __m128 zeros = _mm_setzero_ps();
    // Unrolled whole for the constant counts PriceVertex is given, so that each row's loop
    // has a constant length too.
#pragma GCC unroll 8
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
    PadFaceTerms(face_count);
#endif
}

// The largest, over a padded table row pair, of the lesser of two terms, and `start`: a
// move's curvature over its two sides' rows (or over one row, given twice). Finite terms
// are positive numbers, so the order of the minima and maxima does not matter.
float LargestLeast(const float* first, const float* second, uint32_t face_count, float start)
{
#if defined(__SSE2__)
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
float LiteralCurvature(uint32_t face_count, const uint16_t* sides, uint32_t side_count)
{
    float curvature = kCurvatureFloor;
    for (uint32_t i = 0; i < face_count; ++i) {
        float least = 1.0f;
        for (uint32_t s = 0; s < side_count; ++s) {
            const double term = FaceTermUnrounded(i, sides[s]);
            if (!((double)least < term))
                least = (float)term;
        }
        if (!(curvature > least))
            curvature = least;
    }
    return curvature;
}

// The distinct normals of a vertex with very many of them, in blocks of kNormalBlock by
// distinct number, each with the box of its normals' components: a move's curvature need not
// look into a block whose terms cannot top the running maximum. A cone's tip or a pole
// meets its triangles, and so its normals, in order around it, so that a block is a narrow
// arc and a move's curvature reads a few blocks of thousands. (A soup's normals come in no
// order: its boxes hold most directions, and their test costs a few percent.)
constexpr uint32_t kNormalBlock = 32;
constexpr uint32_t kBoxedNormals = 256;  // distinct normals, at least, for the boxes to pay
struct NormalBox {
    double low[3], high[3];
};
std::vector<NormalBox> g_normal_boxes;  // per block of distinct numbers, after GroupNormals
std::vector<float> g_block_upper;       // per block, while one move is priced
bool g_boxed = false;                   // the boxes are those of the last grouping

// The scratch of pricing a vertex with more triangles than the table, sized to the most
// triangles and neighbours such a vertex has had in any conversion (see Reserve).
void ReserveManyFaceScratch(uint32_t face_count, uint32_t neighbour_count)
{
    uint32_t table_size = 64;
    while (table_size < 2 * face_count)
        table_size *= 2;
    Reserve(g_normal_hash, table_size);
    Reserve(g_normal_id, face_count);
    Reserve(g_distinct_at, face_count);
    Reserve(g_distinct_face, face_count);
    Reserve(g_normal_stamp, face_count);
    Reserve(g_side_ids, face_count);
    Reserve(g_normal_boxes, face_count / kNormalBlock + 1);
    Reserve(g_block_upper, face_count / kNormalBlock + 1);
    // The lost and found normals are used only while fewer than a quarter of the triangles.
    Reserve(g_lost_normals, face_count / 4 + 1);
    Reserve(g_found_normals, face_count / 4 + 1);
    Reserve(g_found_triangles, face_count / 4 + 1);
    Reserve(g_move_cost, neighbour_count);
    Reserve(g_pending, neighbour_count);
    Reserve(g_later_least, neighbour_count);
    Reserve(g_lower, neighbour_count);
    Reserve(g_bounds, neighbour_count);
    Reserve(g_changed_sides, neighbour_count);
}

// Numbers u's gathered triangles by the distinct bits of their normals (equal bits, equal
// face terms; +0 and -0 stay apart, which only costs a twin). Returns how many there are.
uint32_t g_normal_table_size = 0;  // of the last GroupNormals

uint32_t NormalSlot(const WideNormal& normal)
{
    uint64_t bits[3];
    std::memcpy(bits, &normal, sizeof bits);
    const uint64_t mixed =
        bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
    return (uint32_t)(mixed >> 32) & (g_normal_table_size - 1);
}

// A triangle of u, as last grouped, with exactly this normal, or kNone.
uint32_t GroupedNormalFace(const Vector3f& normal)
{
    const WideNormal wide = {normal.x, normal.y, normal.z};
    const uint16_t* table = g_normal_hash.data();
    for (uint32_t slot = NormalSlot(wide);; slot = (slot + 1) & (g_normal_table_size - 1)) {
        const uint32_t entry = table[slot];
        if (entry == 0)
            return kNone;
        if (std::memcmp(&g_face_normal[g_distinct_at[entry - 1]], &wide, sizeof wide) == 0)
            return g_distinct_face[entry - 1];
    }
}

// Normals are compared by the bits of their widened copies, which keep the float's bits (its
// sign of zero included), in the gathered copy rather than in the triangles.
uint32_t GroupNormals(const uint16_t* faces, uint32_t face_count)
{
    uint32_t table_size = 64;
    while (table_size < 2 * face_count)
        table_size *= 2;
    g_normal_table_size = table_size;
    uint16_t* table = g_normal_hash.data();
    std::fill_n(table, table_size, (uint16_t)0);
    uint32_t distinct = 0;
    for (uint32_t i = 0; i < face_count; ++i) {
        uint32_t slot = NormalSlot(g_face_normal[i]);
        for (;;) {
            const uint32_t entry = table[slot];
            if (entry == 0) {
                table[slot] = (uint16_t)(distinct + 1);
                g_distinct_at[distinct] = (uint16_t)i;
                g_distinct_face[distinct] = faces[i];
                g_normal_stamp[distinct] = 0;
                g_normal_id[i] = (uint16_t)distinct++;
                break;
            }
            if (std::memcmp(&g_face_normal[g_distinct_at[entry - 1]], &g_face_normal[i], sizeof(WideNormal)) == 0) {
                g_normal_id[i] = (uint16_t)(entry - 1);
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

void BoxNormals(uint32_t distinct)
{
    g_boxed = false;
    if (distinct < kBoxedNormals)
        return;
    const uint32_t blocks = (distinct + kNormalBlock - 1) / kNormalBlock;
    double widest_sum = 0.0;
    for (uint32_t block = 0; block < blocks; ++block) {
        NormalBox& box = g_normal_boxes[block];
        const uint32_t end = std::min(distinct, (block + 1) * kNormalBlock);
        const WideNormal& first = g_face_normal[g_distinct_at[block * kNormalBlock]];
        box = {{first.x, first.y, first.z}, {first.x, first.y, first.z}};
        for (uint32_t i = block * kNormalBlock + 1; i < end; ++i) {
            const WideNormal& n = g_face_normal[g_distinct_at[i]];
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
    g_boxed = widest_sum < kNarrowBoxes * blocks;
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
[[gnu::always_inline]] inline void RaiseOverNormals(uint32_t begin, uint32_t end, Side side, uint32_t side_count,
                                                    float cap, float& curvature, uint32_t& first, uint32_t& best)
{
    const WideNormal* normals = g_face_normal.data();
    const uint16_t* at = g_distinct_at.data();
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
[[gnu::always_inline]] inline void ForRaisingBlocks(uint32_t distinct, const WideNormal& a, const WideNormal& b,
                                                    double cap, const float& curvature, Raise raise)
{
    if (!g_boxed) {
        raise(0, distinct);
        return;
    }
    const uint32_t blocks = (distinct + kNormalBlock - 1) / kNormalBlock;
    float* upper = g_block_upper.data();
    uint32_t top = 0;
    for (uint32_t block = 0; block < blocks; ++block) {
        const NormalBox& box = g_normal_boxes[block];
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
float DistinctCurvature(uint32_t distinct, const uint16_t* sides, uint32_t side_count, float start, MoveTerms& terms)
{
    if (++g_stamp == 0) {
        std::fill_n(g_normal_stamp.data(), distinct, (uint16_t)0);
        g_stamp = 1;
    }
    uint16_t* ids = g_side_ids.data();
    uint32_t id_count = 0;
    for (uint32_t s = 0; s < side_count; ++s) {
        const uint32_t id = g_normal_id[sides[s]];
        if (g_normal_stamp[id] != g_stamp) {
            g_normal_stamp[id] = g_stamp;
            ids[id_count++] = (uint16_t)id;
        }
    }
    assert(id_count >= 1);    // a neighbour shares a triangle
    float curvature = start;  // the floor, or a term of one of u's triangles
    uint32_t first = 0;
    uint32_t best = kNone;
    const WideNormal* normals = g_face_normal.data();
    const uint16_t* at = g_distinct_at.data();
    const auto side = [&](uint32_t k) -> const WideNormal& { return normals[at[ids[k]]]; };
    ForRaisingBlocks(distinct, side(0), side(id_count - 1), 1.0, curvature, [&](uint32_t begin, uint32_t end) {
        RaiseOverNormals(begin, end, side, id_count, 1.0f, curvature, first, best);
    });
    if (best != kNone)
        SetWitness(terms, g_distinct_face[best]);
    return curvature;
}

// T and L of moving u onto v, or their powers when those are stored (see MoveTerms).
struct MoveFactors {
    float texture;
    float length;
};

MoveFactors ComputeMoveTerms(uint32_t u, uint32_t v)
{
    const float* data_u = &g_cost_data[(size_t)u * g_cost_stride];
    const float* data_v = &g_cost_data[(size_t)v * g_cost_stride];
    const Vector3f delta = {(float)((double)data_v[0] - (double)data_u[0]),
                            (float)((double)data_v[1] - (double)data_u[1]),
                            (float)((double)data_v[2] - (double)data_u[2])};
    const float edge_length = (float)Length(delta);

    // Mean distance of the selected texture pairs; 1 when none is selected.
    float texture = 1.0f;
    if (g_pair_count != 0) {
        double sum = 0.0;
        for (uint32_t i = 0; i < g_pair_count; ++i) {
            P_UV a = {data_u[3 + 2 * i], data_u[4 + 2 * i]};
            P_UV b = {data_v[3 + 2 * i], data_v[4 + 2 * i]};
            sum += (double)a.dist(b);
        }
        texture = (float)(sum / (double)g_pair_count);
    }
    if (g_factors_stored)
        return {(float)Power(texture, g_params.uv_power), (float)Power(edge_length, g_params.length_power)};
    return {texture, edge_length};
}

// The smallest face term of a normal against a move's sides, starting from 1; or, once it
// is below `bound`, any term below it.
float LeastTerm(const WideNormal& a, const uint16_t* sides, uint32_t side_count, float bound)
{
    float least = 1.0f;
    for (uint32_t s = 0; s < side_count && !(least < bound); ++s) {
        const WideNormal& b = g_face_normal[sides[s]];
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

// Cost of a move from its cached terms and its curvature: T^uv_power x K^curvature_power x
// L^length_power, multiplied in this order. Moving a border vertex inward, or a locked
// vertex at all, is penalised.
// `terms` is an entry of the neighbour pool, whose texture term stands at the same place.
double TextureFactor(const MoveTerms& terms)
{
    if (!g_neighbours.has_texture)
        return 1.0;  // T is 1 without pairs, and 1 to any power is 1
    const size_t entry = (size_t)(&terms - g_neighbours.payload.data());
    assert(entry < g_neighbours.texture.size());
    const float texture = g_neighbours.texture[entry];
    return g_factors_stored ? (double)texture : Power(texture, g_params.uv_power);
}

double LengthFactor(const MoveTerms& terms)
{
    return g_factors_stored ? (double)terms.length : Power(terms.length, g_params.length_power);
}

// The curvature a move's cost reads: raised when the move takes u off a border or u is
// locked. Picked by index: a select of floats would be compiled as a branch, and which moves
// are penalised follows no pattern on a border.
[[gnu::always_inline]] inline float PenalisedCurvature(bool penalised, float curvature)
{
    const float choices[2] = {curvature, (float)(((double)curvature + (double)kPenaltyBias) * (double)kPenaltyFactor)};
    return choices[penalised];
}

[[gnu::always_inline]] inline double MoveCost(bool u_border, bool u_locked, uint32_t v, const MoveTerms& terms,
                                              float curvature)
{
    curvature = PenalisedCurvature((u_border & !g_border[v]) | u_locked, curvature);
    return TextureFactor(terms) * Power(curvature, g_params.curvature_power) * LengthFactor(terms);
}

// Whether a move's cost is its curvature times its stored length factor, as MoveCost forms
// it: no texture term (1, and 1 x K is K), the length's power taken, and K to the power 1.
bool HasPlainCost()
{
    return !g_neighbours.has_texture && g_factors_stored && g_params.curvature_power == 1.0f;
}

// Whether the cost grows with the curvature: positive finite texture and length factors.
bool HasMonotoneCost(const MoveTerms& terms)
{
    const double texture = TextureFactor(terms);
    const double length = LengthFactor(terms);
    return texture > 0.0 && length > 0.0 && std::isfinite(texture) && std::isfinite(length);
}

bool HasNaNFactor(const MoveTerms& terms)
{
    return std::isnan(TextureFactor(terms)) || std::isnan(LengthFactor(terms));
}

// The factors of a new link (AppendNeighbour), computed once per neighbour entry.
void FillMoveTerms(uint32_t u, uint32_t v, MoveTerms& terms)
{
    const MoveFactors fresh = ComputeMoveTerms(u, v);
    if (g_neighbours.has_texture)
        g_neighbours.texture[(size_t)(&terms - g_neighbours.payload.data())] = fresh.texture;
    terms.length = fresh.length;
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
// g_least for more than two sides.)
[[gnu::noinline]] void KeepTableCurvature(const TableRows& rows, MoveTerms& terms, uint32_t face_count,
                                          const uint16_t* sides, uint32_t side_count, float curvature)
{
    uint32_t at = kNone;
    if (curvature > kCurvatureFloor) {
        if (side_count == 1) {
            at = rows.largest_at[sides[0]];
        } else if (side_count == 2) {
            const float* first = &g_face_terms[sides[0] * kTermRowStride];
            const float* second = &g_face_terms[sides[1] * kTermRowStride];
            for (uint32_t i = 0; i < face_count && at == kNone; ++i)
                at = (second[i] < first[i] ? second[i] : first[i]) >= curvature ? i : kNone;
        } else {
            for (uint32_t i = 0; i < face_count && at == kNone; ++i)
                at = g_least[i] >= curvature ? i : kNone;
        }
        assert(at != kNone);
    }
    terms.curvature = curvature;
    SetWitness(terms, at == kNone ? kNone : rows.faces[at]);
}

// The curvature of a move whose edge has two of u's triangles (the common case) or one (a
// border), from the table: the rows of its sides, a single one given twice, from the floor;
// no face term tops the start of 1.
[[gnu::always_inline]] inline float RowsCurvature(const uint16_t* sides, uint32_t side_count, uint32_t face_count)
{
    assert(side_count == 1 || side_count == 2);                     // a link stands for a shared triangle
    const float* first = &g_face_terms[sides[0] * kTermRowStride];  // symmetric: row j
    const float* second = &g_face_terms[sides[side_count - 1] * kTermRowStride];
    const float curvature = LargestLeast(first, second, face_count, kCurvatureFloor);
    return curvature < 1.0f ? curvature : 1.0f;
}

// Cost of moving u onto its neighbour v, unrounded, for a vertex with at most kTermTableSide
// triangles or one with a non-finite normal. u's triangles are gathered, `sides` are the
// positions of those on the edge u-v, in u's face order, and the face terms are in
// g_face_terms when `table` is set. `terms` caches the first and last factor; `u_border`
// and `u_locked` are u's flags, read once per vertex by the caller. `rows`, when given,
// holds each row's largest term, and the move's curvature and witness are kept.
double CollapseCost(uint32_t v, bool u_border, bool u_locked, MoveTerms& terms, uint32_t face_count,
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
        curvature = LiteralCurvature(face_count, sides, side_count);
    } else if (table && side_count == 1 && rows != nullptr) {  // a soup's edge of one triangle
        // The largest term of the triangle's row, known, then no more than 1: the same as the
        // largest of the terms each held to 1, since holding to 1 keeps the order.
        const float largest = rows->largest[sides[0]];
        curvature = curvature < largest ? largest : curvature;
        curvature = curvature < 1.0f ? curvature : 1.0f;
    } else if (table && side_count <= 2) {
        curvature = RowsCurvature(sides, side_count, face_count);
    } else {
        float* least = g_least.data();
        std::fill_n(least, face_count, 1.0f);
        for (uint32_t s = 0; s < side_count; ++s) {
            const uint32_t j = sides[s];
            for (uint32_t i = 0; i < face_count; ++i) {
                const float term = table ? g_face_terms[j * kTermRowStride + i] : FaceTerm(i, j);
                least[i] = term < least[i] ? term : least[i];
            }
        }
        for (uint32_t i = 0; i < face_count; ++i)
            curvature = curvature < least[i] ? least[i] : curvature;
    }
    if (rows != nullptr)
        KeepTableCurvature(*rows, terms, face_count, sides, side_count, curvature);
    return MoveCost(u_border, u_locked, v, terms, curvature);
}

// The scan's choice among a vertex's moves, in list order: the stored cost is the running
// minimum rounded to float, so a later move wins only when its double cost is below that float
// (which decides ties). With no move below kNoMoveCost the vertex falls back to its first
// least-cost move that is not NaN, or to its first neighbour when every cost is NaN; that is
// rare, and found from the moves' costs only then.
struct MoveChoice {
    float cost = kNoMoveCost;
    uint32_t target = kNone;

    // Selects rather than branches: which move is the cheapest follows no pattern. Rounding
    // is monotone, so the lesser of the float and k rounded is k rounded exactly when k is
    // below the float, or the same float.
    void Offer(uint32_t n, double k)
    {
        const bool lower = k < (double)cost;
        target = lower ? n : target;
        const float rounded = (float)k;
        cost = rounded < cost ? rounded : cost;
    }

    // Stores the choice as u's cost and target; `costs` are the costs of u's moves, in the
    // order of its neighbours.
    void Store(uint32_t u, const uint16_t* neighbours, const double* costs, uint32_t neighbour_count)
    {
        if (target == kNone) {
            target = neighbours[0];
            double fallback_cost = NAN;
            for (uint32_t i = 0; i < neighbour_count; ++i) {
                if (!std::isnan(costs[i]) && (std::isnan(fallback_cost) || costs[i] < fallback_cost)) {
                    target = neighbours[i];
                    fallback_cost = costs[i];
                }
            }
            if (!std::isnan(fallback_cost))
                cost = (float)fallback_cost;
        }
        g_cost[u] = cost;
        g_target[u] = target;
    }
};

// The same for a vertex with more triangles than the table, all with finite normals, whose
// distinct normals are grouped. `changes`, when given, are what the last collapse did to
// u's triangles, none of them a side of this move, and the kept curvature is the one from
// before it. The curvature is a maximum over u's triangles (and the floor), so a triangle
// gained raises it to its own term at most, and one lost changes it only when its term was
// the maximum: then, and without `changes`, it is priced afresh over the distinct normals.
double ManyFaceCost(uint32_t u, uint32_t v, bool u_border, bool u_locked, MoveTerms& terms, const uint16_t* sides,
                    uint32_t side_count, uint32_t distinct, const NormalChanges* changes, float floor)
{
    float curvature = terms.curvature;
    bool still = changes != nullptr && curvature > 0.0f;  // known, not a bound (see below)
    for (uint32_t k = 0; still && k < changes->lost_count; ++k) {
        const Vector3f& n = changes->lost[k];
        const float least = LeastTerm({n.x, n.y, n.z}, sides, side_count, curvature);
        assert(!(curvature < least));
        still = least != curvature || curvature == kCurvatureFloor;
    }
    if (still) {
        for (uint32_t k = 0; k < changes->found_count; ++k) {
            const Vector3f& n = changes->found[k];
            const float least = LeastTerm({n.x, n.y, n.z}, sides, side_count, curvature);
            if (curvature < least) {
                curvature = least;
                SetWitness(terms, changes->found_triangles[k]);
            }
        }
    } else {
        // The remembered triangle, if still u's, gives a term that the maximum reaches at
        // least: starting from it lets most normals be ruled out at their first side.
        curvature = floor;
        if (WitnessOf(terms) != kNone && HasCorner(WitnessOf(terms), u)) {
            const Vector3f& n = triangles[WitnessOf(terms)].normal;
            const float least = LeastTerm({n.x, n.y, n.z}, sides, side_count, -INFINITY);
            curvature = curvature < least ? least : curvature;
        } else {
            SetWitness(terms, kNone);
        }
        curvature = DistinctCurvature(distinct, sides, side_count, curvature, terms);
    }
    terms.curvature = curvature;
    return MoveCost(u_border, u_locked, v, terms, curvature);
}

// A lower bound of the cost of a move whose curvature is not known, or -infinity. The
// curvature is at least the floor, and at least the term of the triangle that decided it
// last, if that is still u's; with a positive curvature power and positive finite texture
// and length factors the cost grows with the curvature (rounding is monotone, and the
// margin covers a last-bit wobble of pow).
// Besides that triangle, two of u's distinct normals picked by the move's slot are tried,
// and the best of the three is remembered for the next bound.
double BoundOf(bool u_border, bool u_locked, uint32_t v, const MoveTerms& terms, float curvature)
{
    // A NaN texture or length factor (a NaN coordinate) makes the cost NaN whatever the
    // curvature, and a NaN cost is never taken while some move costs less than 1000000; the
    // callers hold their bounds to that (see PutOffPricing).
    if (!HasMonotoneCost(terms))
        return HasNaNFactor(terms) ? INFINITY : -INFINITY;
    const double cost = MoveCost(u_border, u_locked, v, terms, curvature) * (1.0 - 1e-12);
    return std::isnan(cost) ? -INFINITY : cost;
}

double CostBelow(uint32_t u, uint32_t v, bool u_border, bool u_locked, MoveTerms& terms, const uint16_t* sides,
                 uint32_t side_count, uint32_t distinct, uint32_t slot, float floor, float& bound)
{
    bound = floor;
    if (!HasMonotoneCost(terms))
        return -INFINITY;
    float curvature = floor;
    uint32_t best = kNone;
    const uint32_t witness = WitnessOf(terms);
    if (witness != kNone && HasCorner(witness, u)) {
        const Vector3f& n = triangles[witness].normal;
        curvature = std::max(curvature, LeastTerm({n.x, n.y, n.z}, sides, side_count, -INFINITY));
        best = curvature > floor ? witness : kNone;
    }
    // The distinct normals are u's own, read from the grouped copy.
    const uint32_t ids[2] = {(slot * 2654435761u) % distinct, (slot * 2654435761u + distinct / 2) % distinct};
    for (const uint32_t id : ids) {
        const float least = LeastTerm(g_face_normal[g_distinct_at[id]], sides, side_count, -INFINITY);
        if (curvature < least) {
            curvature = least;
            best = g_distinct_face[id];
        }
    }
    if (best != kNone)
        SetWitness(terms, best);
    bound = curvature;
    return BoundOf(u_border, u_locked, v, terms, curvature);
}

// The cheapest move of u. A vertex that has neighbours but no move below 1000000 takes its
// cheapest move anyway (NaN moves skipped, the first neighbour when all are NaN), so that no
// vertex with triangles is ever removed without a target.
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
    // Per neighbour slot, when given: the move's cost is already known (in g_fixed_cost).
    const uint8_t* fixed;

    const uint16_t* SidesOf(uint32_t slot) const { return crowded ? &sides[side_start[slot]] : &side_pair[2 * slot]; }
};

// The moves of a vertex with a non-finite normal that have a side up to its last non-finite
// triangle (see PriceNonFiniteHub): over the grouped distinct normals after it, against the
// sides kept aside, with no floor; each keeps its curvature and a witness.
void PriceFixedMoves(const GatheredVertex& g, uint32_t distinct)
{
    MoveTerms* move_terms = g_neighbours.payload.data() + g_neighbours.lists[g.u].offset;
    const bool u_border = g_border[g.u] != 0;
    const bool u_locked = g_locked[g.u] != 0;
    for (uint32_t i = 0; i < g.neighbour_count; ++i) {
        if (g.fixed[i] != kFixedCapped && g.fixed[i] != kFixedUncapped)
            continue;
        const WideNormal* sides = &g_fixed_sides[g_fixed_side_start[i]];
        const uint32_t side_count = g_fixed_side_count[i];
        const float cap = g.fixed[i] == kFixedCapped ? 1.0f : INFINITY;
        float curvature = -INFINITY;
        uint32_t first = 0;
        uint32_t best = kNone;
        const auto side = [&](uint32_t k) -> const WideNormal& { return sides[k]; };
        ForRaisingBlocks(distinct, sides[0], sides[side_count - 1], cap, curvature, [&](uint32_t begin, uint32_t end) {
            RaiseOverNormals(begin, end, side, side_count, cap, curvature, first, best);
        });
        assert(best != kNone);  // there are triangles after the non-finite one
        MoveTerms& terms = move_terms[i];
        terms.curvature = curvature;
        SetWitness(terms, g_distinct_face[best]);
        g_fixed_cost[i] = MoveCost(u_border, u_locked, g.neighbours[i], terms, curvature);
    }
}

// The moves of a vertex with more triangles than the table, all with finite normals: over
// its distinct normals, with what the last collapse changed (`collapse`, when given), and priced
// only where they could decide; starting from the kept bounds when its pricing was put off
// (`from_bounds`). The gathered triangles and sides are the caller's.
void PriceManyFaceMoves(const GatheredVertex& g, const CollapseRecord* collapse, bool from_bounds)
{
    const uint32_t u = g.u;
    const uint16_t* neighbours = g.neighbours;
    const uint32_t neighbour_count = g.neighbour_count;
    const uint16_t* faces = g.faces;
    const uint32_t face_count = g.face_count;
    const uint32_t* neighbour_slot = g_neighbour_slot.data();
    MoveTerms* move_terms = g_neighbours.payload.data() + g_neighbours.lists[u].offset;
    const bool u_border = g_border[u] != 0;
    const bool u_locked = g_locked[u] != 0;
    ReserveManyFaceScratch(face_count, neighbour_count);
    const uint32_t distinct = GroupNormals(faces, face_count);
    BoxNormals(distinct);
    if (g.fixed != nullptr)
        PriceFixedMoves(g, distinct);

    // What the last collapse did to u's triangles, read off its list of changes; the moves
    // whose sides it touched are priced afresh. When u lost or gained many triangles (u is
    // the target, or a hub lost the normal every move's curvature stands on), pricing every
    // move afresh is no dearer.
    NormalChanges normal_changes = {g_lost_normals.data(), 0, g_found_normals.data(), g_found_triangles.data(), 0};
    // The kept curvatures are this path's own: after a pricing by the table they are stale.
    bool use_changes = collapse != nullptr && collapse->changes != nullptr && PricedMany(u);
    // A kept curvature may stand on the old normal of a triangle that another triangle still
    // has: such a witness hands over to that one (`stand_in`), so that every witness names a
    // triangle of u with the normal its curvature stands on.
    constexpr uint32_t kStandIns = 64;
    TriangleSet<kStandIns> stand_in_from;
    uint16_t stand_in[kStandIns];
    bool loose_witness = false;
    uint8_t* changed_sides = g_changed_sides.data();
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
            if (had && has && std::memcmp(&change.before_normal, &AfterNormal(change), sizeof(Vector3f)) == 0)
                return;  // a moved corner that left the normal as it was
            // A normal that another of u's triangles still has leaves the maximum as it was.
            const uint32_t same = had ? GroupedNormalFace(change.before_normal) : kNone;
            if (had && same == kNone) {
                const Vector3f& n = change.before_normal;
                g_lost_normals[normal_changes.lost_count++] = n;
            } else if (had && !stand_in_from.Full()) {
                stand_in[stand_in_from.count] = (uint16_t)same;
                stand_in_from.Add(change.triangle);
            } else if (had) {
                loose_witness = true;
            }
            if (has) {
                const Vector3f& n = AfterNormal(change);
                g_found_triangles[normal_changes.found_count] = change.triangle;
                g_found_normals[normal_changes.found_count++] = n;
            }
            // Too many to be worth it (below).
            too_many = 4 * (normal_changes.lost_count + normal_changes.found_count) >= face_count;
        });
        use_changes = 4 * (normal_changes.lost_count + normal_changes.found_count) < face_count;
    }
    g_priced_many[u] = use_changes && loose_witness ? kPricedManyNow : kPricedMany;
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
    const bool bounded = g_params.curvature_power > 0.0f;
    double* move_cost = g_move_cost.data();
    uint8_t* pending = g_pending.data();
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        if (g.fixed != nullptr && g.fixed[i]) {
            move_cost[i] = g_fixed_cost[i];
            pending[i] = 0;
            continue;
        }
        const bool incremental = use_changes && !changed_sides[i] && move_terms[i].curvature > 0.0f;
        pending[i] = bounded && !incremental;
        if (pending[i])
            continue;
        const uint16_t* its_sides = g.SidesOf(i);
        move_cost[i] = ManyFaceCost(u, neighbours[i], u_border, u_locked, move_terms[i], its_sides, g.side_count[i],
                                    distinct, incremental ? &normal_changes : nullptr, g.floor);
    }
    // The waiting move with the least lower bound is priced at once: its cost is usually
    // close to the vertex's cheapest, so that the scan can skip most of the others.
    double* lower = g_lower.data();
    float* bounds = g_bounds.data();
    // Per waiting move: its probes were tried (in the storage of the changed sides, read above).
    uint8_t* refined = g_changed_sides.data();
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
                lower[i] = BoundOf(u_border, u_locked, neighbours[i], terms, bounds[i]);
            } else if (use_changes && !changed_sides[i] && terms.curvature < 0.0f && normal_changes.lost_count == 0) {
                bounds[i] = -terms.curvature;
                lower[i] = BoundOf(u_border, u_locked, neighbours[i], terms, bounds[i]);
            } else {
                lower[i] = CostBelow(u, neighbours[i], u_border, u_locked, terms, g.SidesOf(i), g.side_count[i],
                                     distinct, i, g.floor, bounds[i]);
            }
            refined[i] = !from_bounds;
            if (first == kNone || lower[i] < lower[first])
                first = i;
        }
        if (first != kNone) {
            move_cost[first] = ManyFaceCost(u, neighbours[first], u_border, u_locked, move_terms[first],
                                            g.SidesOf(first), g.side_count[first], distinct, nullptr, g.floor);
            pending[first] = 0;
        }
    }
    double* later_least = g_later_least.data();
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
                const double below = CostBelow(u, n, u_border, u_locked, move_terms[i], its_sides, g.side_count[i],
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
            move_cost[i] = ManyFaceCost(u, n, u_border, u_locked, move_terms[i], its_sides, g.side_count[i], distinct,
                                        nullptr, g.floor);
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
                move_cost[i] = ManyFaceCost(u, neighbours[i], u_border, u_locked, move_terms[i], its_sides,
                                            g.side_count[i], distinct, nullptr, g.floor);
            }
            choice.Offer(neighbours[i], move_cost[i]);
        }
    }
    choice.Store(u, neighbours, move_cost, neighbour_count);
}

// What GatherFaces found.
struct GatherResult {
    bool finite;   // every normal is finite
    bool crowded;  // some edge has more than two of the triangles (sides grouped in g_sides)
};

// Gathers `face_count` of u's triangles from `faces` (their normals widened, by position) and
// groups them by the neighbours they are sides for (every other corner of a triangle of u is
// a neighbour of u), keeping their order in each group. The scratch holds `face_count`.
[[gnu::always_inline]] inline GatherResult GatherFaces(uint32_t u, const uint16_t* neighbours, uint32_t neighbour_count,
                                                       const uint16_t* faces, uint32_t face_count, bool note_slots)
{
    // Plain pointers: through the vectors, every store to one of these integer arrays would
    // make the compiler reload every vector's start and every list's offset.
    uint32_t* neighbour_slot = g_neighbour_slot.data();
    uint32_t* side_count = g_side_count.data();
    uint16_t* side_pair = g_side_pair.data();
    uint32_t* side_start = g_side_start.data();
    uint32_t* side_end = g_side_end.data();
    uint16_t* sides = g_sides.data();
    WideNormal* face_normal = g_face_normal.data();
    const Triangle* all_triangles = triangles.data();
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        neighbour_slot[neighbours[i]] = i;
        side_count[i] = 0;
    }
    // An edge has at most two triangles on a manifold, so the sides of each neighbour go to
    // two places of its own; only when some edge has more are they grouped in g_sides.
    bool finite = true;
    uint32_t most_sides = 0;
    // The slots of each face's two other corners are noted where there are many, so that
    // grouping the sides of a crowded vertex reads them in order instead of the triangles
    // again. (16-bit slots: a store of another type does not make the compiler reload the
    // counts it just wrote.)
    SlotPair* face_slots = g_face_slots.data();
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
        // Finite components (at most 1 in size) give finite dot products and face terms.
        finite &= IsFiniteNormal(tri.normal);
    }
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

// A vertex with more triangles than the table and a non-finite normal. Its terms against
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
void PriceNonFiniteHub(uint32_t u, const uint16_t* neighbours, uint32_t neighbour_count, const uint16_t* faces,
                       uint32_t face_count, bool crowded, uint32_t put_off_from)
{
    const WideNormal* face_normal = g_face_normal.data();
    uint32_t last = 0;
    for (uint32_t i = 0; i < face_count; ++i)
        if (!IsFiniteNormal(face_normal[i]))
            last = i;
    Reserve(g_fixed_cost, neighbour_count);
    Reserve(g_fixed, neighbour_count);
    uint8_t* fixed = g_fixed.data();
    const bool all_fixed = last + 1 == face_count;
    std::fill_n(fixed, neighbour_count, all_fixed ? kFixedKnown : (uint8_t)0);
    const uint32_t* neighbour_slot = g_neighbour_slot.data();
    for (uint32_t f = 0; f <= last && !all_fixed; ++f)
        for (const uint32_t corner : triangles[faces[f]].corners)
            if (corner != u)
                fixed[neighbour_slot[corner]] = kFixedKnown;
    MoveTerms* move_terms = g_neighbours.payload.data() + g_neighbours.lists[u].offset;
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
    const bool u_border = g_border[u] != 0;
    const bool u_locked = g_locked[u] != 0;
    const uint32_t* side_count = g_side_count.data();
    Reserve(g_fixed_sides, 2 * (size_t)face_count);
    Reserve(g_fixed_side_start, neighbour_count);
    Reserve(g_fixed_side_count, neighbour_count);
    uint32_t kept_sides = 0;
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        if (!fixed[i])
            continue;
        MoveTerms& terms = move_terms[i];
        const uint16_t* its_sides = crowded ? &g_sides[g_side_start[i]] : &g_side_pair[2 * i];
        uint32_t from = 0;
        for (uint32_t k = 0; k < side_count[i]; ++k)
            from = IsFiniteNormal(face_normal[its_sides[k]]) ? from : k + 1;
        if (all_fixed || from == side_count[i]) {
            terms.curvature = NAN;
            SetWitness(terms, kNone);
            g_fixed_cost[i] = MoveCost(u_border, u_locked, neighbours[i], terms, NAN);
            continue;
        }
        fixed[i] = from == 0 ? kFixedCapped : kFixedUncapped;
        g_fixed_side_start[i] = kept_sides;
        g_fixed_side_count[i] = side_count[i] - from;
        for (uint32_t k = from; k < side_count[i]; ++k)
            g_fixed_sides[kept_sides++] = face_normal[its_sides[k]];
    }
    g_priced_many[u] = kPricedNonFinite;
    g_nonfinite_from[u] = faces[last];
    if (all_fixed) {
        MoveChoice choice;
        for (uint32_t i = 0; i < neighbour_count; ++i)
            choice.Offer(neighbours[i], g_fixed_cost[i]);
        choice.Store(u, neighbours, g_fixed_cost.data(), neighbour_count);
        return;
    }
    const uint16_t* after = faces + last + 1;
    const uint32_t after_count = face_count - last - 1;
    const GatherResult gathered_after = GatherFaces(u, neighbours, neighbour_count, after, after_count, true);
    assert(gathered_after.finite);
    const GatheredVertex gathered = {u,
                                     neighbours,
                                     neighbour_count,
                                     after,
                                     after_count,
                                     g_side_count.data(),
                                     g_side_pair.data(),
                                     g_side_start.data(),
                                     g_sides.data(),
                                     gathered_after.crowded,
                                     0.0f,
                                     fixed};
    PriceManyFaceMoves(gathered, nullptr, from_bounds);
    g_priced_many[u] = kPricedNonFinite;
}

// The cheapest move of u, which has `neighbour_count` neighbours and `face_count` triangles,
// after `collapse` when given. Inline, so that its caller can give the common triangle counts
// as constants.
[[gnu::always_inline]] inline void PriceVertex(uint32_t u, const CollapseRecord* collapse, bool from_bounds,
                                               uint32_t neighbour_count, uint32_t face_count)
{
    // Plain pointers: through the vectors, every store to one of these integer arrays would
    // make the compiler reload every vector's start and every list's offset.
    const uint16_t* neighbours = g_neighbours.data.data() + g_neighbours.lists[u].offset;
    const uint16_t* faces = g_faces.data.data() + g_faces.lists[u].offset;
    const uint32_t* side_count = g_side_count.data();
    const uint16_t* side_pair = g_side_pair.data();
    const uint32_t* side_start = g_side_start.data();
    const uint16_t* sides = g_sides.data();
    if (face_count > g_face_normal.size() || 2 * (size_t)face_count > g_sides.size() ||
        face_count > g_face_slots.size()) {
        Reserve(g_face_normal, face_count);
        Reserve(g_sides, 2 * (size_t)face_count);
        Reserve(g_face_slots, face_count);
        sides = g_sides.data();
    }
    const GatherResult gathered_faces =
        GatherFaces(u, neighbours, neighbour_count, faces, face_count, face_count > kTermTableSide);
    const bool finite = gathered_faces.finite;
    const bool crowded = gathered_faces.crowded;
    // Dot products are symmetric to the bit (the same products, summed in the same order),
    // so row j of the table serves as column j.
    const bool table = finite && face_count <= kTermTableSide;
    if (!finite && face_count > kTermTableSide) {
        PriceNonFiniteHub(u, neighbours, neighbour_count, faces, face_count, crowded,
                          from_bounds && g_priced_many[u] == kPricedNonFinite ? g_nonfinite_from[u] : kNone);
        return;
    }
    if (finite && !table) {
        const GatheredVertex gathered = {u,         neighbours, neighbour_count, faces,   face_count,      side_count,
                                         side_pair, side_start, sides,           crowded, kCurvatureFloor, nullptr};
        PriceManyFaceMoves(gathered, collapse, from_bounds);
        return;
    }
    {
        g_priced_many[u] = kPricedByTable;
        if (face_count > g_least.size())
            Reserve(g_least, face_count);  // only this path takes a minimum per triangle
        MoveTerms* move_terms = g_neighbours.payload.data() + g_neighbours.lists[u].offset;
        const bool u_border = g_border[u] != 0;
        const bool u_locked = g_locked[u] != 0;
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
                g_priced_many[u] = kPricedSoup;
                float* largest = soup_rows.largest;
                uint8_t* largest_at = soup_rows.largest_at;
                for (uint32_t i = 0; i < face_count; ++i) {
                    float largest_of_i = 0.0f;  // finite face terms are positive
                    uint32_t at = 0;
                    for (uint32_t j = 0; j < i; ++j) {
                        const float term = FaceTerm(i, j);
                        g_face_terms[i * kTermRowStride + j] = term;
                        g_face_terms[j * kTermRowStride + i] = term;
                        if (largest_of_i < term) {
                            largest_of_i = term;
                            at = j;
                        }
                        if (largest[j] < term) {
                            largest[j] = term;
                            largest_at[j] = (uint8_t)i;
                        }
                    }
                    const float term = FaceTerm(i, i);
                    g_face_terms[i * kTermRowStride + i] = term;
                    largest[i] = largest_of_i < term ? term : largest_of_i;
                    largest_at[i] = (uint8_t)(largest_of_i < term ? i : at);
                }
                PadFaceTerms(face_count);
            } else {
                FillFaceTerms(face_count);
            }
        }
        if (neighbour_count > g_move_cost.size())
            Reserve(g_move_cost, neighbour_count);
        double* move_cost = g_move_cost.data();
        MoveChoice choice;
        if (table && !crowded && rows == nullptr && HasPlainCost()) {
            // The common case, written out: every edge has one or two of the triangles, and
            // the cost is the curvature (penalised or not) times the stored length factor.
            const uint8_t* border = g_border.data();
            for (uint32_t i = 0; i < neighbour_count; ++i) {
                const uint32_t n = neighbours[i];
                float curvature = RowsCurvature(&side_pair[2 * i], side_count[i], face_count);
                if (u_border | u_locked)  // the same for all of u's moves
                    curvature = PenalisedCurvature((u_border & !border[n]) | u_locked, curvature);
                move_cost[i] = (double)curvature * (double)move_terms[i].length;
                choice.Offer(n, move_cost[i]);
            }
        } else {
            for (uint32_t i = 0; i < neighbour_count; ++i) {
                const uint32_t n = neighbours[i];
                const uint16_t* its_sides = crowded ? &sides[side_start[i]] : &side_pair[2 * i];
                move_cost[i] = CollapseCost(n, u_border, u_locked, move_terms[i], face_count, its_sides, side_count[i],
                                            table, rows, finite);
                choice.Offer(n, move_cost[i]);
            }
        }
        choice.Store(u, neighbours, move_cost, neighbour_count);
    }
}

// The cheapest move of u, after `collapse` when given (a collapse next to u).
void ComputeVertexCollapse(uint32_t u, const CollapseRecord* collapse)
{
    // A vertex whose pricing was put off, priced before another collapse, keeps a lower
    // bound of each move's curvature.
    const bool from_bounds = g_put_off[u] && collapse == nullptr;
    g_put_off[u] = 0;
    const uint32_t neighbour_count = ListSize(g_neighbours, u);
    if (neighbour_count == 0) {
        g_target[u] = kNone;
        g_cost[u] = kLonelyCost;
        return;
    }
    // Nearly every vertex of a real mesh has at most eight triangles, and how many varies
    // from one to the next: with the count a constant, the loops over the triangles are laid
    // out for it, and their ends are not mispredicted.
    const uint32_t face_count = ListSize(g_faces, u);
    switch (face_count) {
    case 1:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 1);
    case 2:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 2);
    case 3:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 3);
    case 4:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 4);
    case 5:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 5);
    case 6:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 6);
    case 7:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 7);
    case 8:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, 8);
    default:
        return PriceVertex(u, collapse, from_bounds, neighbour_count, face_count);
    }
}

void ComputeAllCollapses(uint32_t vertex_count)
{
    for (uint32_t v = 0; v < vertex_count; ++v)
        ComputeVertexCollapse(v, nullptr);
}

// ---- the removal order: an indexed heap on (stored cost, creation position) ----
// Stored costs are never NaN, so the order is total; -0 and +0 compare equal, as in a scan.
// Each entry carries its vertex's cost, so that a sift reads the heap array only.

// Lower cost first, then earlier position (as with costs that are not ordered). Bitwise, so
// that a sift compares without a branch on each of the two keys.
bool RemovedBefore(const HeapEntry& a, const HeapEntry& b)
{
    return (a.cost < b.cost) | (!(b.cost < a.cost) & (a.vertex < b.vertex));
}

void HeapPlace(uint32_t slot, const HeapEntry& entry)
{
    g_heap[slot] = entry;
    g_heap_slot[entry.vertex] = slot;
}

void HeapSiftUp(uint32_t slot)
{
    const HeapEntry entry = g_heap[slot];
    while (slot > 0) {
        const uint32_t parent = (slot - 1) / 2;
        if (!RemovedBefore(entry, g_heap[parent]))
            break;
        HeapPlace(slot, g_heap[parent]);
        slot = parent;
    }
    HeapPlace(slot, entry);
}

void HeapSiftDown(uint32_t slot)
{
    const uint32_t size = (uint32_t)g_heap.size();
    const HeapEntry entry = g_heap[slot];
    for (;;) {
        uint32_t child = 2 * slot + 1;
        if (child >= size)
            break;
        if (child + 1 < size)
            child += RemovedBefore(g_heap[child + 1], g_heap[child]);
        if (!RemovedBefore(g_heap[child], entry))
            break;
        HeapPlace(slot, g_heap[child]);
        slot = child;
    }
    HeapPlace(slot, entry);
}

void HeapBuild(uint32_t vertex_count)
{
    g_heap.resize(vertex_count);
    g_heap_slot.resize(vertex_count);
    for (uint32_t v = 0; v < vertex_count; ++v)
        HeapPlace(v, {g_cost[v], v});
    for (uint32_t slot = vertex_count / 2; slot-- > 0;)
        HeapSiftDown(slot);
}

uint32_t HeapPop()
{
    const uint32_t top = g_heap[0].vertex;
    const HeapEntry last = g_heap.back();
    g_heap.pop_back();  // keeps the storage
    g_heap_slot[top] = kNone;
    if (!g_heap.empty()) {
        HeapPlace(0, last);
        HeapSiftDown(0);
    }
    return top;
}

// Takes v's new stored cost. An entry moves only the way its key moved; an equal key
// (+0 for -0 included) leaves the heap as it is, which is still ordered.
void HeapUpdate(uint32_t v)
{
    const uint32_t slot = g_heap_slot[v];
    assert(slot != kNone && g_heap[slot].vertex == v);
    const float old_cost = g_heap[slot].cost;
    g_heap[slot].cost = g_cost[v];
    if (g_cost[v] < old_cost)
        HeapSiftUp(slot);
    else if (old_cost < g_cost[v])
        HeapSiftDown(slot);
}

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
uint32_t GatherSideNormals(uint32_t a, uint32_t x)
{
    const uint32_t owner = ListSize(g_faces, x) < ListSize(g_faces, a) ? x : a;
    const uint32_t other = owner == a ? x : a;
    const uint32_t count = ListSize(g_faces, owner);
    const uint16_t* faces = g_faces.data.data() + g_faces.lists[owner].offset;
    WideNormal* normals = g_face_normal.data();
    uint32_t side_count = 0;
    for (uint32_t f = 0; f < count; ++f) {
        const Triangle& tri = triangles[faces[f]];
        if (tri.corners[0] == other || tri.corners[1] == other || tri.corners[2] == other) {  // listed: not removed
            assert(side_count < g_face_normal.size());
            normals[side_count++] = {tri.normal.x, tri.normal.y, tri.normal.z};
        }
    }
    return side_count;
}

// A lower bound of the curvature of a's move onto w, from that move's sides alone (each side
// is a triangle of a, so its least term against the sides is one the maximum reaches), read
// off w's face list when it is short; the floor otherwise.
constexpr uint32_t kShortFaceList = 64;

float SideCurvatureBound(uint32_t a, uint32_t w)
{
    if (ListSize(g_faces, w) > kShortFaceList)
        return kCurvatureFloor;
    const uint32_t side_count = GatherSideNormals(a, w);
    const WideNormal* sides = g_face_normal.data();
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
bool RoundsAbove(uint32_t a, uint32_t w, float least, bool kept)
{
    const uint32_t slot = Find(g_neighbours, a, w);
    if (slot == ListSize(g_neighbours, a))
        return false;
    MoveTerms& terms = g_neighbours.payload[g_neighbours.lists[a].offset + slot];
    const bool a_border = g_border[a] != 0;
    const bool a_locked = g_locked[a] != 0;
    if (kept && terms.curvature > 0.0f)
        return (float)MoveCost(a_border, a_locked, w, terms, terms.curvature) > least;
    float bound = SideCurvatureBound(a, w);
    if (kept && terms.curvature < 0.0f)
        bound = std::max(bound, -terms.curvature);
    return (float)BoundOf(a_border, a_locked, w, terms, bound) > least;
}

// Before the collapse of u onto v: whether neighbour a may keep its result, as far as the
// moves the collapse removes or re-sides go (their costs before it).
bool MayKeepResult(uint32_t u, uint32_t v, uint32_t a)
{
    if (!PricedMany(a) || a == v || !(g_cost[a] < kNoMoveCost) || !(g_params.curvature_power > 0.0f))
        return false;
    const uint32_t u_faces = ListSize(g_faces, u);
    if (u_faces > kTermTableSide || ListSize(g_faces, a) <= kTermTableSide + u_faces)
        return false;
    for (uint32_t f = 0; f < u_faces; ++f) {
        const uint32_t t = ListAt(g_faces, u, f);
        if (!HasCorner(t, a))
            continue;
        for (const uint32_t w : triangles[t].corners)
            if (w != a && !RoundsAbove(a, w, g_cost[a], true))
                return false;
    }
    return true;
}

// Equal components give equal face terms, whatever the signs of their zeros (a flat fan's
// normals differ only there), so normals equal in value count as one.
bool SameValue(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// After the collapse: whether a keeps its result. Every normal the collapse took from or gave
// to a's triangles must be that of a triangle of a it left alone, and the re-sided or added
// moves must cost more than F. Those moves' kept curvatures become the floor's bound, which
// holds for any move.
bool KeepsResult(uint32_t a, const CollapseRecord& collapse)
{
    assert(collapse.changes != nullptr);
    const uint32_t face_count = ListSize(g_faces, a);
    if (face_count <= kTermTableSide)
        return false;
    // a is never the target here (MayKeepResult), so only the changes of its own triangles,
    // which it had before the collapse, are read.
    assert(a != collapse.v);
    const uint32_t first = ListAt(g_faces, a, 0);
    const Vector3f& normal = triangles[first].normal;
    bool keeps = IsFiniteNormal(normal);
    collapse.ForChangesOf(a, [&](const Change& change) {
        const bool has = collapse.HasAfter(change, a);
        keeps = keeps && change.triangle != first && SameValue(change.before_normal, normal) &&
            (!has || SameValue(AfterNormal(change), normal));
    });
    collapse.ForChangesOf(a, [&](const Change& change) {
        if (!keeps || change.removed)
            return;
        for (uint32_t k = 0; k < 3 && keeps; ++k) {
            const uint32_t w = collapse.AfterCorner(change, k);
            keeps = w == a || RoundsAbove(a, w, g_cost[a], false);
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
            const uint32_t slot = w == a ? kNone : Find(g_neighbours, a, w);
            if (slot < ListSize(g_neighbours, a))
                g_neighbours.payload[g_neighbours.lists[a].offset + slot].curvature = -kCurvatureFloor;
        }
    });
    return true;
}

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
float LeastTermOfGathered(const WideNormal& n, uint32_t side_count, float bound)
{
    float least = 1.0f;
    for (uint32_t s = 0; s < side_count && bound < least; ++s) {
        const float term = NormalTerm(n, g_face_normal[s]);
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

float ProbeCurvature(uint32_t a, uint32_t x, uint32_t slot, uint32_t first, MoveTerms& terms, float curvature)
{
    const uint32_t side_count = GatherSideNormals(a, x);
    assert(side_count > 0);  // a neighbour shares a triangle
    const uint32_t face_count = ListSize(g_faces, a) - first;
    const uint16_t* faces = g_faces.data.data() + g_faces.lists[a].offset + first;
    for (uint32_t k = 0; k < kReboundProbes && face_count != 0; ++k) {
        const uint32_t t = faces[(slot * 2654435761u + k * face_count / kReboundProbes) % face_count];
        const Vector3f& n = triangles[t].normal;
        const float least = LeastTermOfGathered({n.x, n.y, n.z}, side_count, curvature);
        if (curvature < least) {
            curvature = least;
            SetWitness(terms, t);
        }
    }
    return curvature;
}

// After `collapse`: puts off pricing a, a neighbour of the collapsed vertex, when its result
// can be bounded (see above). False when a must be priced now. Every triangle of a put-off
// vertex has a finite normal: it had when the vertex was last priced (over its distinct
// normals, or by the table of a soup's vertex), and a collapse that gives one of them
// another normal is checked here. A vertex priced by PriceNonFiniteHub is the exception:
// its curvatures count from its last non-finite triangle on, with no floor, and they stay
// bounds while no collapse touches one of its non-finite triangles or makes another.
uint32_t g_put_off_stamp = 0;  // marks in g_neighbour_slot, above every slot number

bool PutOffPricing(uint32_t a, const CollapseRecord& collapse)
{
    if (collapse.changes == nullptr || !(g_params.curvature_power > 0.0f))
        return false;
    const uint8_t priced = g_priced_many[a];
    const bool nonfinite = priced == kPricedNonFinite;
    if (!(priced == kPricedMany || priced == kPricedSoup || g_put_off[a] || nonfinite) || !(g_cost[a] < kNoMoveCost))
        return false;
    const uint32_t face_count = ListSize(g_faces, a);
    if (face_count > g_face_normal.size() || ListSize(g_neighbours, a) == 0)
        return false;  // larger than the pricing scratch, or left without a move (its cost is fixed)
    // Slot numbers are below 2^16, so marks from 2^16 up are never slots.
    if (++g_put_off_stamp < 0x10000)
        g_put_off_stamp = 0x10000;
    const uint32_t touched = g_put_off_stamp;
    uint32_t* mark = g_neighbour_slot.data();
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
            refused = gained_count == kPutOffGained || !IsFiniteNormal(AfterNormal(change));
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
    const uint32_t neighbour_count = ListSize(g_neighbours, a);
    const uint16_t* neighbours = g_neighbours.data.data() + g_neighbours.lists[a].offset;
    MoveTerms* move_terms = g_neighbours.payload.data() + g_neighbours.lists[a].offset;
    const bool u_border = g_border[a] != 0;
    const bool u_locked = g_locked[a] != 0;
    // g_target holds the move whose cost or bound is the stored cost, the least of all.
    float bound = g_cost[a];
    uint32_t least = g_target[a];
    assert(least != kNone);  // a vertex with neighbours always has a target
    const bool least_stands = mark[least] != touched;
    // From here on a's kept curvatures are bounds only: its next pricing starts afresh.
    g_priced_many[a] = nonfinite ? kPricedNonFinite : kPricedByTable;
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
        const uint32_t slot = Find(g_neighbours, a, corners[k]);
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
        if (!HasMonotoneCost(terms)) {
            if (!HasNaNFactor(terms))
                return false;
            terms.curvature = -floor;  // never taken while a move costs less (see BoundOf)
            continue;
        }
        // A move that kept its witness and gained or re-sided triangles: the witness's least
        // term over the sides is at least the smaller of the kept bound (over the sides it had)
        // and its terms against those gained (sides lost only raise a minimum).
        float curvature = floor;
        if (witness_stands && kept >= floor && HasCorner(witness, a)) {
            const Vector3f& n = triangles[witness].normal;
            const WideNormal wide = {n.x, n.y, n.z};
            float least_term = kept;
            for (uint32_t g = 0; g < gained_count && floor < least_term; ++g) {
                if (HasCorner(gained[g], x)) {
                    const Vector3f& m = triangles[gained[g]].normal;
                    const float term = NormalTerm(wide, {m.x, m.y, m.z});
                    least_term = term < least_term ? term : least_term;
                }
            }
            curvature = std::max(curvature, least_term);
        } else {
            SetWitness(terms, kNone);
        }
        // Only a bound that would lower the vertex's is worth the probes.
        if ((float)BoundOf(u_border, u_locked, x, terms, curvature) < bound) {
            if (first == kNone) {
                first = Find(g_faces, a, g_nonfinite_from[a]) + 1;
                assert(first <= ListSize(g_faces, a));  // no collapse touched it (above)
            }
            curvature = ProbeCurvature(a, x, i, first, terms, curvature);
        }
        terms.curvature = -curvature;
        const double lower = BoundOf(u_border, u_locked, x, terms, curvature);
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
                BoundOf(u_border, u_locked, neighbours[i], move_terms[i], std::fabs(move_terms[i].curvature));
            if (!(lower > -INFINITY))
                return false;
            if ((float)lower < bound) {
                bound = (float)lower;
                least = neighbours[i];
            }
        }
    }
    // The stored cost is at least the least of the moves' that are not NaN, or 1000000.
    g_cost[a] = std::min(bound, kNoMoveCost);
    g_target[a] = least;
    g_put_off[a] = 1;
    return true;
}

// ---- collapse ----

void CollapseVertex(uint32_t u, uint32_t v)
{
    if (v == kNone) {
        // Only a vertex without neighbours has no target, and so it has no triangles.
        assert(ListSize(g_faces, u) == 0 && ListSize(g_neighbours, u) == 0);
        DetachVertex(u);
        return;
    }
    const uint32_t affected_count = ListSize(g_neighbours, u);
    for (uint32_t i = 0; i < affected_count; ++i)
        g_affected[i] = ListAt(g_neighbours, u, i);

    // Both walks go backwards, since each step takes the current triangle out of u's faces;
    // their order decides the order of v's faces and of the neighbour lists.
    // The changes serve the vertices priced by PriceManyFaceMoves and those whose pricing is
    // put off; none can be among u's neighbours when none would have more than
    // kTermTableSide triangles with all of u's.
    bool keep_changes = false;
    for (uint32_t i = 0; i < affected_count && !keep_changes; ++i)
        keep_changes = ListSize(g_faces, g_affected[i]) + ListSize(g_faces, u) > kTermTableSide;
    g_changes.clear();  // keeps its storage
    // One change per triangle of u; sized as the scratch above, rather than by doubling.
    const uint32_t u_faces = ListSize(g_faces, u);
    if (keep_changes && g_changes.capacity() < u_faces) {
        std::vector<Change>().swap(g_changes);
        g_changes.reserve(u_faces + u_faces / 8);
    }
    const CollapseRecord collapse = {u, v, keep_changes ? &g_changes : nullptr};
    Reserve(g_keeps_result, affected_count);
    for (uint32_t i = 0; i < affected_count; ++i)
        g_keeps_result[i] = keep_changes && MayKeepResult(u, v, g_affected[i]);
    for (uint32_t i = ListSize(g_faces, u); i-- > 0;) {
        const uint32_t t = ListAt(g_faces, u, i);
        if (HasCorner(t, v)) {
            if (keep_changes)
                g_changes.push_back(ChangeOf(t, true));
            RemoveTriangle(t, u, i);
        }
    }
    for (uint32_t i = ListSize(g_faces, u); i-- > 0;) {
        const uint32_t t = ListAt(g_faces, u, i);
        if (keep_changes)
            g_changes.push_back(ChangeOf(t, false));
        ReplaceCorner(t, u, v);
    }
    assert(ListSize(g_faces, u) == 0);
    DetachVertex(u);
    if (keep_changes) {
        g_change_refs.clear();  // keeps its storage
        if (g_change_refs.capacity() < 2 * (size_t)u_faces) {
            std::vector<uint32_t>().swap(g_change_refs);
            g_change_refs.reserve(2 * (size_t)u_faces + u_faces / 4);
        }
        for (uint32_t c = 0; c < (uint32_t)g_changes.size(); ++c)
            for (const uint32_t corner : g_changes[c].before)
                if (corner != u && corner != v)
                    g_change_refs.push_back(corner << 16 | c);
        std::sort(g_change_refs.begin(), g_change_refs.end());
    }

    for (uint32_t i = 0; i < affected_count; ++i) {
        if (g_keeps_result[i] && KeepsResult(g_affected[i], collapse))
            continue;
        if (keep_changes && PutOffPricing(g_affected[i], collapse)) {
            HeapUpdate(g_affected[i]);
            continue;
        }
        ComputeVertexCollapse(g_affected[i], &collapse);
        HeapUpdate(g_affected[i]);
    }
}

void ReleaseLoopScratch()
{
    ReleaseIfLarge(g_face_normal);
    ReleaseIfLarge(g_least);
    ReleaseIfLarge(g_sides);
    ReleaseIfLarge(g_face_slots);
    ReleaseIfLarge(g_normal_id);
    ReleaseIfLarge(g_distinct_at);
    ReleaseIfLarge(g_distinct_face);
    ReleaseIfLarge(g_normal_hash);
    ReleaseIfLarge(g_normal_stamp);
    ReleaseIfLarge(g_side_ids);
    ReleaseIfLarge(g_normal_boxes);
    ReleaseIfLarge(g_block_upper);
    ReleaseIfLarge(g_lost_normals);
    ReleaseIfLarge(g_found_normals);
    ReleaseIfLarge(g_found_triangles);
    ReleaseIfLarge(g_move_cost);
    ReleaseIfLarge(g_fixed_cost);
    ReleaseIfLarge(g_fixed);
    ReleaseIfLarge(g_fixed_sides);
    ReleaseIfLarge(g_fixed_side_start);
    ReleaseIfLarge(g_fixed_side_count);
    ReleaseIfLarge(g_pending);
    ReleaseIfLarge(g_later_least);
    ReleaseIfLarge(g_lower);
    ReleaseIfLarge(g_bounds);
    ReleaseIfLarge(g_changed_sides);
    ReleaseIfLarge(g_keeps_result);
    ReleaseIfLarge(g_changes);
    ReleaseIfLarge(g_change_refs);
}

// Fills g_vertex_permutation (new number of every vertex) and g_parent_map (per new number,
// the new number of the vertex it collapsed onto, 0 for none). The vertex removed first
// takes the last number.
void BuildCollapseOrder(uint32_t vertex_count, std::vector<int32_t>& vertex_permutation,
                        std::vector<int32_t>& parent_map)
{
    g_cost.resize(vertex_count);
    g_target.resize(vertex_count);
    ComputeAllCollapses(vertex_count);
    HeapBuild(vertex_count);
    vertex_permutation.assign(vertex_count, 0);
    parent_map.assign(vertex_count, 0);
    for (uint32_t remaining = vertex_count; remaining > 0; --remaining) {
        while (g_put_off[g_heap[0].vertex]) {
            // A lower bound came to the top: the vertex's cost is needed now.
            const uint32_t put_off = g_heap[0].vertex;
            ComputeVertexCollapse(put_off, nullptr);
            HeapUpdate(put_off);
        }
        const uint32_t u = HeapPop();
        const uint32_t target = g_target[u];
        assert(vertices[u]->index == (int32_t)u);
        vertex_permutation[u] = (int32_t)(remaining - 1);
        parent_map[remaining - 1] = target == kNone ? -1 : (int32_t)target;
        CollapseVertex(u, target);
    }
    ReleaseLoopScratch();
    for (uint32_t p = 0; p < vertex_count; ++p) {
        const int32_t target = parent_map[p];
        parent_map[p] = target < 0 ? 0 : vertex_permutation[(uint32_t)target];
        assert(p == 0 ? parent_map[p] == 0 : parent_map[p] < (int32_t)p);
    }
}

// ---- conversion ----

// Links every triangle whose three corners differ. A triangle that names one vertex twice
// would make that vertex its own neighbour; it stays in the index buffer only, where it is
// degenerate from the start.
void BuildMesh(const uint16_t* indices, uint32_t triangle_count, uint32_t vertex_count)
{
    g_position.resize(vertex_count);
    for (uint32_t v = 0; v < vertex_count; ++v)
        g_position[v] = vertices[v]->position;

    // Face lists get exactly their initial size, neighbour lists theirs and two more (the
    // room a collapse onto a manifold vertex needs); a list that outgrows it moves once.
    std::vector<uint32_t>& face_capacity = g_list_capacity;
    face_capacity.assign(vertex_count, 0);
    triangles.clear();
    triangles.reserve(triangle_count);
    for (uint32_t t = 0; t < triangle_count; ++t) {
        const uint16_t* c = indices + 3 * t;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        triangles.push_back({{c[0], c[1], c[2]}, 0, {0.0f, 0.0f, 0.0f}});
        for (uint32_t i = 0; i < 3; ++i)
            ++face_capacity[c[i]];
    }
    ResetPool(g_faces, vertex_count, face_capacity.data(), false, false);
    for (uint32_t t = 0; t < (uint32_t)triangles.size(); ++t)
        AddTriangle(t);
    std::vector<uint32_t>& neighbour_capacity = g_list_capacity;
    g_neighbour_slot.assign(vertex_count, kNone);
    uint32_t* counted_for = g_neighbour_slot.data();  // the last vertex that counted it
    for (uint32_t v = 0; v < vertex_count; ++v) {
        uint32_t count = 0;
        for (uint32_t f = 0; f < ListSize(g_faces, v); ++f) {
            for (const uint32_t corner : triangles[ListAt(g_faces, v, f)].corners) {
                // Without a branch: which corner is v follows no pattern. v marks
                // itself, which no other vertex reads.
                count += (corner != v) & (counted_for[corner] != v);
                counted_for[corner] = v;
            }
        }
        neighbour_capacity[v] = count + 2;
    }
    g_pair_count = g_selected_pairs;
    ResetPool(g_neighbours, vertex_count, neighbour_capacity.data(), true, g_pair_count != 0);

    g_cost_stride = 3 + 2 * g_pair_count;
    g_cost_data.resize((size_t)vertex_count * g_cost_stride);
    for (uint32_t v = 0; v < vertex_count; ++v) {
        float* data = &g_cost_data[(size_t)v * g_cost_stride];
        *data++ = g_position[v].x;
        *data++ = g_position[v].y;
        *data++ = g_position[v].z;
        const P_UV* pairs = g_vertex_pairs.data() + (size_t)v * g_pair_count;
        for (uint32_t i = 0; i < g_pair_count; ++i) {
            *data++ = pairs[i].u;
            *data++ = pairs[i].v;
        }
    }

    // A vertex never has more triangles than the mesh, nor more neighbours than vertices.
    g_face_terms.resize((kTermTableSide + 1) * kTermRowStride);  // and a spare row (FillFaceTerms)
    g_neighbour_slot.resize(vertex_count);
    g_side_count.resize(vertex_count);
    // The links, vertex by vertex: its triangles in order and each one's other corners in
    // order, as linking the triangles in order would append them, each link counted once a
    // triangle. A neighbour is marked for the second pass as v + kMaxVertices, apart from
    // the first pass's marks, and its slot in v's list noted beside the mark.
    uint32_t* linked_at = g_side_count.data();  // scratch until the first pricing
    for (uint32_t v = 0; v < vertex_count; ++v) {
        const uint32_t mark = v + kMaxVertices;
        for (uint32_t f = 0; f < ListSize(g_faces, v); ++f) {
            const CornerPair others = OtherCorners(triangles[ListAt(g_faces, v, f)].corners, v);
            for (const uint32_t corner : others.corners) {
                if (counted_for[corner] != mark) {
                    counted_for[corner] = mark;
                    linked_at[corner] = ListSize(g_neighbours, v);
                    AppendNeighbour(v, corner);
                }
                MoveTerms& terms = g_neighbours.payload[g_neighbours.lists[v].offset + linked_at[corner]];
                assert(terms.shared < 0xFFFF);
                ++terms.shared;
            }
        }
    }
    g_side_pair.resize(2 * (size_t)vertex_count);
    g_side_start.resize(vertex_count);
    g_side_end.resize(vertex_count);
    g_affected.resize(vertex_count);
    g_priced_many.assign(vertex_count, kPricedByTable);
    g_put_off.assign(vertex_count, 0);
    g_nonfinite_from.resize(vertex_count);
}

// Sets every vertex's border flag, then its locked flag (which reads the neighbours' border
// flags, so after the border pass); returns the number of locked vertices.
uint32_t ClassifyVertices(uint32_t vertex_count)
{
    g_border.assign(vertex_count, 0);
    for (uint32_t v = 0; v < vertex_count; ++v)
        g_border[v] = IsBorderVertex(v) ? 1 : 0;
    g_locked.assign(vertex_count, 0);
    uint32_t locked_count = 0;
    for (uint32_t v = 0; v < vertex_count; ++v) {
        ComputeLocked(v);
        locked_count += g_locked[v];
    }
    return locked_count;
}

void EmptyMesh()
{
    vertices.clear();
    g_vertex_pairs.clear();  // keeps its storage
    triangles.clear();
    g_unconvertible = false;
}

}  // namespace

extern "C" {

PM_API void PM_CALL PM_Init(uint32_t uv_count, uint32_t uv_mask, uint32_t min_vertex_count, float uv_power,
                            float length_power, float curvature_power, float border_angle, float border_tolerance,
                            float max_keep_ratio)
{
    g_params.uv_count = std::min(uv_count, kMaxPairs);
    g_params.uv_mask = uv_mask;
    g_params.min_vertex_count = min_vertex_count;
    g_params.uv_power = uv_power;
    g_params.length_power = length_power;
    g_params.curvature_power = curvature_power;
    g_params.border_cos = (float)std::cos((double)border_angle * (double)kDegreesToRadians);
    g_params.border_tolerance = border_tolerance;
    g_params.max_keep_ratio = max_keep_ratio;
    g_factors_stored = (uv_power == 0.0f || uv_power == 1.0f) && (length_power == 0.0f || length_power == 1.0f);
    g_selected_pairs = 0;
    for (uint32_t i = 0; i < g_params.uv_count; ++i)
        g_selected_pairs += (uv_mask >> i) & 1u;
    EmptyMesh();
    permutation.clear();
    splits.clear();
    fixes.clear();
}

// The index buffer names vertices by creation position and the permutation is indexed by
// `index`, so a vertex whose `index` is not its creation position would leave no valid
// permutation. Such a vertex, like one past the 16-bit limit, is not stored: the call
// returns null and the mesh stays unconvertible until the next PM_Init, so a caller never
// gets tables that silently disagree with its vertex buffer.
PM_API void* PM_CALL PM_CreateVertex(float x, float y, float z, int32_t index, const P_UV* uv)
{
    const uint32_t position = (uint32_t)vertices.size();
    if (g_unconvertible || position >= kMaxVertices || index != (int32_t)position) {
        g_unconvertible = true;
        return nullptr;
    }
    const uint32_t block = position / kVertexBlock;
    if (block == g_vertex_blocks.size())
        g_vertex_blocks.push_back(std::make_unique<Vertex[]>(kVertexBlock));
    Vertex* vertex = &g_vertex_blocks[block][position % kVertexBlock];
    vertex->position = {x, y, z};
    for (uint32_t i = 0; i < g_params.uv_count; ++i)
        if ((g_params.uv_mask >> i) & 1u)
            g_vertex_pairs.push_back(uv != nullptr ? uv[i] : P_UV{0.0f, 0.0f});
    vertex->index = index;
    vertices.push_back(vertex);
    return vertex;
}

PM_API int32_t PM_CALL PM_Convert(uint16_t* indices, uint32_t index_count, PM_Result* result)
{
    if (result == nullptr)
        return -1;
    *result = PM_Result{};
    if (index_count < kMinIndices)
        return -1;

    // Refusals that leave everything as it was, the vertices included.
    const uint32_t vertex_count = (uint32_t)vertices.size();
    if (indices == nullptr || g_unconvertible || index_count > kMaxIndices)
        return -1;
    const uint32_t triangle_count = index_count / 3;  // spare entries are ignored
    const uint32_t used = 3 * triangle_count;
    for (uint32_t i = 0; i < used; ++i)
        if (indices[i] >= vertex_count)
            return -1;

    BuildMesh(indices, triangle_count, vertex_count);
    const uint32_t locked_count = ClassifyVertices(vertex_count);
    const uint32_t min_vertices = std::max(g_params.min_vertex_count, locked_count);
    if ((double)min_vertices / (double)vertex_count > (double)g_params.max_keep_ratio) {
        EmptyMesh();
        return -1;
    }

    BuildCollapseOrder(vertex_count, g_vertex_permutation, g_parent_map);

    permutation.resize(vertex_count);
    for (uint32_t v = 0; v < vertex_count; ++v)
        permutation[v] = (uint16_t)g_vertex_permutation[v];
    g_renumbered.resize(used);
    for (uint32_t i = 0; i < used; ++i)
        g_renumbered[i] = permutation[indices[i]];

    // Built aside and copied out only on success, so a refusal leaves the caller's buffer.
    g_buffer.resize(used);
    const int32_t coarsest = BuildOutputTables(g_renumbered.data(), used, g_parent_map.data(), vertex_count,
                                               min_vertices, g_output_scratch, g_buffer.data(), splits, fixes);
    EmptyMesh();
    if (coarsest < 0) {
        permutation.clear();
        splits.clear();
        fixes.clear();
        return -1;
    }
    std::copy(g_buffer.begin(), g_buffer.end(), indices);

    result->permutation = permutation.data();
    result->permutation_count = (int32_t)permutation.size();
    result->splits = splits.data();
    result->split_count = (int32_t)splits.size();
    result->fixes = fixes.data();
    result->fix_count = (int32_t)fixes.size();
    // A count of 2^31 or more does not fit the signed field, where it would read as a
    // negative number of vertices; the coarsest level then holds every vertex.
    result->min_vertices = min_vertices > (uint32_t)INT32_MAX ? (int32_t)vertex_count : (int32_t)min_vertices;
    return coarsest;
}

}  // extern "C"
