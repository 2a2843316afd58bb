// The mesh model: vertices and triangles in flat arrays indexed by creation position, each
// vertex's neighbours and triangles in list pools, and the operations that keep the links
// consistent while the collapse removes triangles and moves their corners. Every list grows
// at its end and keeps its order on removal, since list order decides the ties.
#pragma once

#include "Simd.h"
#include "Vector3f.h"
#include "qxProgressive.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qx {

constexpr uint32_t kMaxVertices = 65536;  // vertex numbers are 16-bit
constexpr uint32_t kMaxIndices = 65536;   // fix positions are 16-bit
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct CostRules;

// The record PM_CreateVertex makes. Records sit in blocks that never move, so the handle
// returned to the caller stays a pointer to its record while the vertex is listed. Its
// texture pairs are kept apart by the library, only those the cost reads, so that a record
// does not carry room for every pair a vertex could have.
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
// the factors are filled when the link is made (BuildMesh, AppendLink).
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

inline uint32_t WitnessOf(const MoveTerms& terms)
{
    return terms.witness == kNoWitness ? kNone : terms.witness;
}

// A new link's terms: its length factor, counted for `shared` triangles, not yet priced.
inline MoveTerms UnpricedMove(float length, uint16_t shared)
{
    return {length, NAN, kNoWitness, shared};
}

inline void SetWitness(MoveTerms& terms, uint32_t triangle)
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
    // The lowest place a list grew into since the pool was laid out in vertex order (kNone
    // if none did, 0 once a pack laid it out anew): the lists below it lie in vertex order.
    uint32_t grown_from = kNone;
    uint32_t used;
    size_t room;  // entries the lists may take; data holds kSearchSlack more (see Find)
};

// Find reads a short list as sixteen entries, and a longer one eight entries a step, and so
// up to fifteen entries past its end.
constexpr size_t kSearchSlack = 16;

// Lays out one list per vertex with the given room, the pool sized a little above their
// total; keeps the storage of earlier conversions.
void ResetPool(ListPool& pool, uint32_t vertex_count, const uint32_t* initial_capacity, bool with_payload,
               bool with_texture);
// Gives a full list twice the room (see ListRef); out of line, so that the appends that call
// it stay small enough to inline.
[[gnu::noinline]] void GrowList(ListPool& pool, uint32_t owner);

// Moves a list's entries from one place to another that may overlap it.
inline void MoveEntries(ListPool& pool, uint32_t from, uint32_t to, uint32_t count)
{
    std::memmove(pool.data.data() + to, pool.data.data() + from, count * sizeof(uint16_t));
    if (pool.has_payload)
        std::memmove(pool.payload.data() + to, pool.payload.data() + from, count * sizeof(MoveTerms));
    if (pool.has_texture)
        std::memmove(pool.texture.data() + to, pool.texture.data() + from, count * sizeof(float));
}

inline uint32_t ListSize(const ListPool& pool, uint32_t owner)
{
    return pool.lists[owner].size;
}

inline uint32_t ListAt(const ListPool& pool, uint32_t owner, uint32_t i)
{
    assert(i < pool.lists[owner].size);
    return pool.data[pool.lists[owner].offset + i];
}

// Appends to a list without payload (a face list); a neighbour entry comes with its move's
// terms (AppendWithFactors, or the build's own fill).
inline void Append(ListPool& pool, uint32_t owner, uint32_t value)
{
    assert(!pool.has_payload);
    if (pool.lists[owner].size == pool.lists[owner].capacity)
        GrowList(pool, owner);
    ListRef& list = pool.lists[owner];
    assert(value < 0x10000);
    pool.data[list.offset + list.size++] = (uint16_t)value;
}

[[maybe_unused]] inline bool Contains(const ListPool& pool, uint32_t owner, uint32_t value)
{
    const ListRef& list = pool.lists[owner];
    const uint16_t* items = pool.data.data() + list.offset;
    return std::find(items, items + list.size, value) != items + list.size;
}

// Moves `size` bytes from `from` down to `to`, which is below it and may overlap it, in
// words of eight: the last word is read before anything is written and written last, so
// that the words need not divide the size. A short list's tail moves in a few words where
// a loop would move its entries one by one.
inline void MoveDown(unsigned char* to, const unsigned char* from, size_t size)
{
    assert(to < from);
    if (size >= 8) {
        uint64_t last;
        std::memcpy(&last, from + size - 8, 8);
        // Each word read lies above every byte written before it.
        for (size_t k = 0; k + 8 < size; k += 8) {
            uint64_t word;
            std::memcpy(&word, from + k, 8);
            std::memcpy(to + k, &word, 8);
        }
        std::memcpy(to + size - 8, &last, 8);
    } else if (size >= 4) {
        uint32_t first, last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + size - 4, 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + size - 4, &last, 4);
    } else if (size >= 2) {
        uint16_t only;
        std::memcpy(&only, from, 2);
        std::memcpy(to, &only, 2);
    }
}

template <typename T> inline void MoveDownOne(T* at, uint32_t count)
{
    MoveDown(reinterpret_cast<unsigned char*>(at), reinterpret_cast<const unsigned char*>(at + 1),
             count * sizeof(T));
}

#if defined(QX_SSE2)
// 64 bytes set and 64 clear: the 16 read from 64 - n + k mark which of bytes k..k + 15 lie
// below n.
alignas(64) inline constexpr uint8_t kWindowMask[128] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Moves `bytes` bytes at `to + step` down by `step`, as one window of `kWindow` bytes from
// `to`, with no branch: every byte of the window past the moved ones is written back as it
// was read, so that the window may cover the room of another list. Which entry a removal
// takes follows no pattern, and a shift whose length decides its branches mispredicts
// about once a removal. Each 16 bytes are read before they are written, and above every
// byte written before them.
template <size_t kWindow> [[gnu::always_inline]] inline void ShiftDownInWindow(unsigned char* to, size_t step,
                                                                              uint32_t bytes)
{
    static_assert(kWindow % 16 == 0 && kWindow <= 64, "the mask covers 64 bytes");
    assert(bytes < kWindow);
    const uint8_t* mask = kWindowMask + 64 - bytes;
    for (size_t k = 0; k < kWindow; k += 16) {
        const __m128i moves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + k));
        const __m128i moved = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + step + k));
        const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                         _mm_xor_si128(kept, _mm_and_si128(moves, _mm_xor_si128(kept, moved))));
    }
}

template <size_t kWindow, typename T> [[gnu::always_inline]] inline void ShiftDownOneInWindow(T* at, uint32_t count)
{
    ShiftDownInWindow<kWindow>(reinterpret_cast<unsigned char*>(at), sizeof(T), count * (uint32_t)sizeof(T));
}
#endif

// Removes the element at i, keeping the order of the rest.
constexpr uint32_t kLongTail = 64;
// A tail up to this long moves in a fixed window (see ShiftDownInWindow): a vertex's degree
// is mostly below it.
constexpr uint32_t kWindowTail = 5;

// A face list (kNeighbours false) has its entries only; a neighbour list has their payload
// beside them, and texture terms where the cost reads pairs.
template <bool kNeighbours> inline void RemoveAt(ListPool& pool, uint32_t owner, uint32_t i)
{
    assert(pool.has_payload == kNeighbours && (kNeighbours || !pool.has_texture));
    const bool has_texture = kNeighbours && pool.has_texture;
    ListRef& list = pool.lists[owner];
    assert(i < list.size);
    const uint32_t size = list.size;
    const uint32_t tail = size - i - 1;
    const uint32_t at = list.offset + i;
    list.size = size - 1;
#if defined(QX_SSE2)
    // The windows reach nine entries from `at` (the texture terms' 32 bytes and the one
    // read past them), within the room but for the lists at its very end, which take the
    // path below.
    if (tail <= kWindowTail && at + 9 <= pool.room) {
        ShiftDownOneInWindow<16>(pool.data.data() + at, tail);
        if (kNeighbours)
            ShiftDownOneInWindow<64>(pool.payload.data() + at, tail);
        if (has_texture)
            ShiftDownOneInWindow<32>(pool.texture.data() + at, tail);
        return;
    }
#endif
    // Most lists are short (a vertex's degree), where a few words beat the call of a block
    // move; a hub's long tail is moved as a block.
    if (tail > kLongTail) {
        MoveEntries(pool, at + 1, at, tail);
    } else {
        MoveDownOne(pool.data.data() + at, tail);
        if (kNeighbours)
            MoveDownOne(pool.payload.data() + at, tail);
        if (has_texture)
            MoveDownOne(pool.texture.data() + at, tail);
    }
}

// Position of value in the list, or its size when absent. A list of up to sixteen entries
// (a vertex's degree) is compared whole, with no branch: the entries past its end are in the
// pool's slack or another list, and a match there is not taken. A longer one is compared
// eight entries a step, and a hub's, as long as its degree and searched at every collapse
// next to it, 32 entries a step first.
inline uint32_t Find(const ListPool& pool, uint32_t owner, uint32_t value)
{
    const ListRef& list = pool.lists[owner];
    const uint16_t* items = pool.data.data() + list.offset;
    const uint32_t size = list.size;
    uint32_t i = 0;
#if defined(QX_SSE2)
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

inline void ReleaseList(ListPool& pool, uint32_t owner)
{
    pool.lists[owner] = {0, 0, 0};
}

// The vertex and triangle records of one conversion, as flat arrays: what Vertex and
// Triangle hold of the mesh, and each vertex's classification and cheapest move.
struct Mesh {
    std::vector<Vector3f> position;   // per vertex
    std::vector<Triangle> triangles;  // creation order; a removed triangle stays, unlisted
    ListPool neighbours;              // per vertex, each entry with its move's terms
    ListPool faces;                   // per vertex: its triangles, in the order linked
    std::vector<uint8_t> border;      // per vertex: on an open edge
    std::vector<uint8_t> locked;      // per vertex: may not move
    std::vector<float> cost;          // per vertex: its cheapest move's cost, as stored
    std::vector<uint32_t> target;     // per vertex: that move's neighbour, or kNone
    // What a move's cost reads of a vertex, together: position, then the pairs that the
    // texture term selects (only those).
    std::vector<float> cost_data;
    uint32_t pair_count = 0;              // selected pairs per vertex
    uint32_t cost_stride = 3;             // floats per vertex in cost_data
    // Some triangle got a normal that is not finite (a coordinate that is not a number, or
    // too large to square): only then does a pricing look for one. Never cleared.
    bool any_nonfinite_normal = false;
    // The conversion's links take a bare length factor (HasBareLengthFactor), set by the build.
    bool bare_length_factor = false;
};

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

inline bool HasCorner(const Mesh& mesh, uint32_t t, uint32_t v)
{
    const Triangle& tri = mesh.triangles[t];
    return !tri.removed && (tri.corners[0] == v || tri.corners[1] == v || tri.corners[2] == v);
}

// The square root of a sum of squares, which is never negative: under SSE2 the instruction
// alone, without the library call's test for a negative argument (to set errno); the same
// root either way.
inline double RootOfSquares(double squares)
{
#if defined(QX_SSE2)
    const __m128d value = _mm_set_sd(squares);
    return _mm_cvtsd_f64(_mm_sqrt_sd(value, value));
#else
    return std::sqrt(squares);
#endif
}

inline void ComputeNormal(Mesh& mesh, uint32_t t)
{
    Triangle& tri = mesh.triangles[t];
    const Vector3f e1 = Difference(mesh.position[tri.corners[1]], mesh.position[tri.corners[0]]);
    const Vector3f e2 = Difference(mesh.position[tri.corners[2]], mesh.position[tri.corners[1]]);
    const Vector3f n = Cross(e1, e2);
    // Normalize's own length, taken once: a zero normal stays zero.
    const double length = RootOfSquares(Dot(n, n));
    if (length != 0.0) {
        const double scale = 1.0 / length;
        tri.normal = {(float)(n.x * scale), (float)(n.y * scale), (float)(n.z * scale)};
    } else {
        tri.normal = n;
    }
    // The normal is finite exactly when its length is: a finite cross product of floats
    // has a finite square in double, and a NaN or an infinite component makes the length so
    // and the normal NaN (an infinite length scales by 0).
    assert(IsFiniteNormal(tri.normal) == std::isfinite(length));
    mesh.any_nonfinite_normal |= !std::isfinite(length);
}

// Appends b to a's neighbours and a to b's, each counted once, with the factors computed
// once for both (out of line, see the source).
[[gnu::noinline]] void AppendLink(Mesh& mesh, const CostRules& rules, uint32_t a, uint32_t b);
// The same where the mesh's links take a bare length factor (Mesh::bare_length_factor).
[[gnu::noinline]] void AppendBareLink(Mesh& mesh, uint32_t a, uint32_t b);

// Links a and b both ways for one more triangle of each: links are symmetric, so b is
// missing from a's list exactly when a is missing from b's, and a new edge's two entries
// share its factors. `slot_in_a` holds, for every vertex in a's list, its position there
// (see NoteSlots), and is kept so for the entry appended; the other entries are stale and
// tell nothing, so a slot is taken only where a's list holds b.
inline void LinkBothWays(Mesh& mesh, const CostRules& rules, uint32_t a, uint32_t b, uint32_t* slot_in_a)
{
    const ListRef& list = mesh.neighbours.lists[a];
    const uint32_t slot = slot_in_a[b];
    if (slot >= list.size || mesh.neighbours.data[list.offset + slot] != b) {
        assert(!Contains(mesh.neighbours, a, b) && !Contains(mesh.neighbours, b, a));
        slot_in_a[b] = list.size;
        if (mesh.bare_length_factor)
            AppendBareLink(mesh, a, b);
        else
            AppendLink(mesh, rules, a, b);
        return;
    }
    MoveTerms& there = mesh.neighbours.payload[list.offset + slot];
    assert(there.shared < 0xFFFF);
    ++there.shared;
    const uint32_t back = Find(mesh.neighbours, b, a);
    assert(back != ListSize(mesh.neighbours, b));
    MoveTerms& terms = mesh.neighbours.payload[mesh.neighbours.lists[b].offset + back];
    assert(terms.shared < 0xFFFF);
    ++terms.shared;
}

// Notes the position of every vertex in owner's neighbour list in `slot_of` (per vertex):
// while the list only grows (or is noted again when it loses an entry), a vertex's position
// tells whether it is listed without a search.
inline void NoteSlots(const Mesh& mesh, uint32_t owner, uint32_t* slot_of)
{
    const uint16_t* items = mesh.neighbours.data.data() + mesh.neighbours.lists[owner].offset;
    const uint32_t size = ListSize(mesh.neighbours, owner);
    for (uint32_t i = 0; i < size; ++i)
        slot_of[items[i]] = i;
}

// Self lost a triangle with the neighbour at `slot`; the link goes with the last such
// triangle. Returns whether it went.
inline bool DropNeighbourAt(Mesh& mesh, uint32_t self, uint32_t slot)
{
    MoveTerms& terms = mesh.neighbours.payload[mesh.neighbours.lists[self].offset + slot];
    assert(terms.shared > 0);
    if (--terms.shared != 0)
        return false;
    RemoveAt<true>(mesh.neighbours, self, slot);
    return true;
}

// The same for the neighbour n. A neighbour list holds each vertex at most once, so removing
// the one found is removing every occurrence.
inline void DropNeighbourIfUnshared(Mesh& mesh, uint32_t self, uint32_t n)
{
    const uint32_t slot = Find(mesh.neighbours, self, n);
    if (slot != ListSize(mesh.neighbours, self))
        DropNeighbourAt(mesh, self, slot);
}

// The collapse of u takes u out of its neighbours' lists first (DetachVertex) and then runs
// RemoveTriangle and ReplaceCorner on u's triangles. Neither reads or makes a link to u, and
// every list operation either appends or removes a value keeping the order of the rest, so
// taking u out first leaves the same lists as taking it out last; and a list that loses u
// before it gains v has room for v without growing. Both therefore leave the links of
// `leaving` (u) alone and drop only the others.
// u's own faces are left as they are: the collapse walks them and then releases them whole,
// passing over the removed ones. Each step of RemoveTriangle changes the list of one corner
// only, so their order does not matter.
// `staying` is the triangle's corner that `leaving` moves onto, and `slot_in_staying` holds
// the positions in its neighbour list (see NoteSlots), kept so.
inline void RemoveTriangle(Mesh& mesh, uint32_t t, uint32_t leaving, uint32_t staying, uint32_t* slot_in_staying)
{
    const CornerPair others = OtherCorners(mesh.triangles[t].corners, leaving);
    for (const uint32_t corner : others.corners) {
        const uint32_t slot = Find(mesh.faces, corner, t);
        assert(slot != ListSize(mesh.faces, corner));
        RemoveAt<false>(mesh.faces, corner, slot);
    }
    // The one edge without `leaving`, between `staying` and the third corner.
    assert(others.corners[0] == staying || others.corners[1] == staying);
    const uint32_t third = others.corners[0] == staying ? others.corners[1] : others.corners[0];
    const uint32_t slot = slot_in_staying[third];
    assert(ListAt(mesh.neighbours, staying, slot) == third);
    if (DropNeighbourAt(mesh, staying, slot))
        NoteSlots(mesh, staying, slot_in_staying);  // the entries after it moved down
    DropNeighbourIfUnshared(mesh, third, staying);
    // A removed triangle names no vertex, so that a move's remembered triangle (its witness)
    // is known to be gone.
    mesh.triangles[t].removed = 1;
}

// `slot_in_new` holds the positions in new_vertex's neighbour list (see LinkBothWays).
inline void ReplaceCorner(Mesh& mesh, const CostRules& rules, uint32_t t, uint32_t old_vertex, uint32_t new_vertex,
                          uint32_t* slot_in_new)
{
    uint16_t* c = mesh.triangles[t].corners;
    const uint32_t k = c[0] == old_vertex ? 0 : c[1] == old_vertex ? 1 : 2;
    assert(c[k] == old_vertex);
    c[k] = (uint16_t)new_vertex;
    // old_vertex's faces are the collapse's to release (see RemoveTriangle).
    Append(mesh.faces, new_vertex, t);
    // The links of old_vertex, which is leaving, are DetachVertex's (see RemoveTriangle).
    // Then every two corners are linked; the two that stay were linked already (they shared
    // this triangle, and a collapse drops no link between them), so only the links of
    // new_vertex can be missing. new_vertex's list receives the other two in corner order,
    // and each of theirs receives new_vertex, as linking every pair in order would (theirs
    // receive one entry at most, so taking the pairs one by one leaves the same lists).
    const CornerPair others = OtherCorners(c, new_vertex);
    const uint32_t first = others.corners[0];
    const uint32_t second = others.corners[1];
    assert(Contains(mesh.neighbours, first, second) && Contains(mesh.neighbours, second, first));
    LinkBothWays(mesh, rules, new_vertex, first, slot_in_new);
    LinkBothWays(mesh, rules, new_vertex, second, slot_in_new);
    ComputeNormal(mesh, t);
}

// Unlinks u from its neighbours and releases u's neighbour list (which holds each at most
// once). u's faces are the collapse's to walk and release; taking u out of the vertex order
// is the heap's part.
inline void DetachVertex(Mesh& mesh, uint32_t u)
{
    // A neighbour list holds u at most once, so taking out the one found is taking out every
    // occurrence. u's entries are read through one pointer: a removal from another list
    // moves no list and changes no entry of u's (a window writes back what it read).
    const uint16_t* neighbours = mesh.neighbours.data.data() + mesh.neighbours.lists[u].offset;
    const uint32_t neighbour_count = ListSize(mesh.neighbours, u);
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        const uint32_t n = neighbours[i];
        const uint32_t slot = Find(mesh.neighbours, n, u);
        if (slot != ListSize(mesh.neighbours, n))
            RemoveAt<true>(mesh.neighbours, n, slot);
    }
    ReleaseList(mesh.neighbours, u);
}

// ---- building and classifying ----

// Links every triangle of the index buffer whose three corners differ (`triangle_count`
// triangles, corners below `vertex_count`), with positions and texture pairs from the
// library's vertex records; `mark` and `slot` are per-vertex scratch of `vertex_count`
// entries each.
void BuildMesh(Mesh& mesh, const CostRules& rules, const Vertex* const* vertices, const P_UV* pairs,
               uint32_t pair_count, const uint16_t* indices, uint32_t triangle_count, uint32_t vertex_count,
               uint32_t* mark, uint32_t* slot);
// Sets every vertex's border flag, then its locked flag (which reads the neighbours' border
// flags, so after the border pass); returns the number of locked vertices.
uint32_t ClassifyVertices(Mesh& mesh, float border_cos, float border_tolerance);

}  // namespace qx
