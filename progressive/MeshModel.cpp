// The mesh model's out-of-line parts: the list pools' growth, building the mesh from the
// index buffer, and the classification of border and locked vertices.
#include "MeshModel.h"

#include "CostRules.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// The room a pool gets for lists of `total` entries in all. Face entries are narrow, so the
// face pool keeps room enough that it hardly ever packs; the neighbour pool, six times wider
// an entry, packs now and then instead.
size_t PoolRoom(uint64_t total, uint32_t vertex_count, bool with_payload)
{
    const uint64_t slack = with_payload ? total / 8 : total / 2 + 2 * (uint64_t)vertex_count;
    return (size_t)(total + slack + 64);
}

void ResizePool(ListPool& pool, size_t room)
{
    pool.room = room;
    pool.data.resize(room + kSearchSlack);
    if (pool.has_payload)
        pool.payload.resize(room);
    if (pool.has_texture)
        pool.texture.resize(room);
}

// Lays the live lists out from the front, in offset order and without gaps, each with a few
// entries of spare: part of the room left. Without spare, every list that grows after a
// pack would move to the end and leave its old place empty, and the pool, sized a little
// above its lists, would soon pack again. Each list moves once, straight to its place: those
// whose place is below them first, in offset order, and then the others, from the last one
// down. A list's place is above every byte of the lists before it, old and new, and below
// every place of the lists after it, so no move overwrites a list that is still to move.
constexpr uint32_t kPackSpare = 4;

void PackPool(ListPool& pool)
{
    // Sorted as plain keys (offset, owner): an order through the list records would be
    // several times dearer, and a pool packs a few times in most conversions. The lists
    // below the place the first of them grew into still lie where the layout put them, in
    // vertex order, ahead of those that grew: only the latter need a sort, unless a pack
    // since broke that order (a check of the order, so that the keys come out sorted in any
    // case). Gathered without a branch: which vertices are gone follows no pattern.
    // The grown ones are gathered from the end of the scratch down, and moved after the
    // others.
    uint64_t* order = pool.pack_order.data();
    const uint32_t list_count = (uint32_t)pool.lists.size();
    const uint32_t grown_from = pool.grown_from;
    uint32_t laid_out = 0;
    uint32_t grown = 0;
    uint64_t last = 0;
    bool in_order = true;
    for (uint32_t v = 0; v < list_count; ++v) {
        const ListRef& list = pool.lists[v];
        const uint64_t key = (uint64_t)list.offset << 32 | v;
        const bool in_place = list.offset < grown_from;
        const bool is_live = list.capacity != 0;
        order[laid_out] = key;
        order[list_count - 1 - grown] = key;
        in_order &= !(is_live & in_place) | (key >= last);
        last = (is_live & in_place) ? key : last;
        laid_out += is_live & in_place;
        grown += is_live & !in_place;
    }
    std::memmove(order + laid_out, order + list_count - grown, grown * sizeof(uint64_t));
    const uint32_t live = laid_out + grown;
    std::sort(order + (in_order ? laid_out : 0), order + live);
    assert(std::is_sorted(order, order + live));
    pool.grown_from = 0;
    // A list keeps at least one entry of room: a capacity of 0 marks a released list.
    const auto packed_size = [](const ListRef& list) { return std::max<uint32_t>(list.size, 1); };
    size_t packed = 0;
    for (uint32_t k = 0; k < live; ++k)
        packed += packed_size(pool.lists[(uint32_t)order[k]]);
    // Half the room left goes to spare, so that the moves after the pack have room too.
    const uint32_t spare =
        live == 0 ? 0 : std::min<uint32_t>(kPackSpare, (uint32_t)((pool.room - packed) / (2 * (size_t)live)));
    uint32_t offset = 0;
    for (uint32_t k = 0; k < live; ++k) {
        ListRef& list = pool.lists[(uint32_t)order[k]];
        const uint32_t place = offset;
        offset += packed_size(list) + spare;
        if (place <= list.offset) {
            MoveEntries(pool, list.offset, place, list.size);
            list.offset = place;
            list.capacity = packed_size(list) + spare;
        }
    }
    pool.used = offset;
    for (uint32_t k = live; k-- > 0;) {
        ListRef& list = pool.lists[(uint32_t)order[k]];
        const uint32_t place = offset - (packed_size(list) + spare);
        offset = place;
        if (place > list.offset) {
            MoveEntries(pool, list.offset, place, list.size);
            list.offset = place;
            list.capacity = packed_size(list) + spare;
        }
        assert(list.offset == place && list.capacity == packed_size(list) + spare);
    }
}

}  // namespace

void ResetPool(ListPool& pool, uint32_t vertex_count, const uint32_t* initial_capacity, bool with_payload,
               bool with_texture)
{
    uint64_t total = 0;
    for (uint32_t v = 0; v < vertex_count; ++v)
        total += initial_capacity[v];
    pool.has_payload = with_payload;
    pool.has_texture = with_texture;
    const size_t room = PoolRoom(total, vertex_count, with_payload);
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
    pool.grown_from = kNone;
}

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
#if defined(QX_SSE2)
    if (!pool.has_payload && list.size <= 16) {
        // A short face list moves as sixteen entries, in two words rather than a call: its
        // place at the end is above it, the entries read past it lie in the room or its
        // slack, and those written past it in room no list holds.
        assert(list.offset + (size_t)16 <= pool.data.size() && pool.used + (size_t)16 <= pool.data.size());
        const __m128i* from = reinterpret_cast<const __m128i*>(pool.data.data() + list.offset);
        const __m128i low = _mm_loadu_si128(from);
        const __m128i high = _mm_loadu_si128(from + 1);
        __m128i* to = reinterpret_cast<__m128i*>(pool.data.data() + pool.used);
        _mm_storeu_si128(to, low);
        _mm_storeu_si128(to + 1, high);
    } else {
        MoveEntries(pool, list.offset, pool.used, list.size);
    }
#else
    MoveEntries(pool, list.offset, pool.used, list.size);
#endif
    pool.grown_from = std::min(pool.grown_from, pool.used);
    list.offset = pool.used;
    list.capacity = capacity;
    pool.used += capacity;
}

namespace {

// An edge's factors are the same numbers from either end: each difference only changes its
// sign, and the squares and the sums do not. Not so for a NaN, whose bits can follow the
// order of the operands; a NaN factor is computed from each end.
bool IsMirrorOf(const MoveFactors& factors)
{
    return !std::isnan(factors.length) && !std::isnan(factors.texture);
}

// Appends n to self's neighbours with the factors given, counted for `shared` triangles and
// not yet priced (see MoveTerms).
[[gnu::always_inline]] inline void AppendWithFactors(Mesh& mesh, uint32_t self, uint32_t n, const MoveFactors& factors,
                                                     uint16_t shared, bool may_have_texture = true)
{
    ListPool& pool = mesh.neighbours;
    if (pool.lists[self].size == pool.lists[self].capacity)
        GrowList(pool, self);
    ListRef& list = pool.lists[self];
    const size_t entry = list.offset + list.size++;
    assert(n < 0x10000);
    pool.data[entry] = (uint16_t)n;
    pool.payload[entry] = UnpricedMove(factors.length, shared);
    if (may_have_texture && pool.has_texture)
        pool.texture[entry] = factors.texture;
}

// The length factor of a link from `from` to `to` where it is bare (HasBareLengthFactor):
// the edge's length, with ComputeMoveTerms' roundings. For the build's fill and the
// collapse's new links alike.
float BareLength(const Vector3f& from, const Vector3f& to)
{
    const Vector3f edge = Difference(to, from);
    return (float)RootOfSquares(Dot(edge, edge));
}

}  // namespace

// With a bare length factor the factors are taken without the general rule's tests and, as a
// bare length means a conversion without texture pairs, without texture terms: apart from
// the general case, whose calls keep more registers.
[[gnu::noinline]] void AppendBareLink(Mesh& mesh, uint32_t a, uint32_t b)
{
    assert(mesh.pair_count == 0 && !mesh.neighbours.has_texture);
    const Vector3f& at_a = mesh.position[a];
    const Vector3f& at_b = mesh.position[b];
    const MoveFactors there = {1.0f, BareLength(at_a, at_b)};
    const MoveFactors back = IsMirrorOf(there) ? there : MoveFactors{1.0f, BareLength(at_b, at_a)};
    AppendWithFactors(mesh, a, b, there, 1, false);
    AppendWithFactors(mesh, b, a, back, 1, false);
}

// A new link gets its move's factors at once: its owner is priced next, after the build or
// after the collapse that linked it, so they are computed as often as on first use, and the
// pricing does not branch on whether each move has them. Out of line, so that a link that
// is only counted again costs a search and an increment.
[[gnu::noinline]] void AppendLink(Mesh& mesh, const CostRules& rules, uint32_t a, uint32_t b)
{
    assert(!HasBareLengthFactor(rules, mesh));
    const MoveFactors there = ComputeMoveTerms(mesh, rules, a, b);
    const MoveFactors back = IsMirrorOf(there) ? there : ComputeMoveTerms(mesh, rules, b, a);
    AppendWithFactors(mesh, a, b, there, 1);
    AppendWithFactors(mesh, b, a, back, 1);
}

namespace {

// Linking a triangle is done in two passes, its normal and face entries first (AddTriangle)
// and the neighbour links second, vertex by vertex (LinkNeighbours), which reads each
// vertex's triangles from its face list. Each list still receives its entries in triangle
// order, and within a triangle in corner order, as one pass over the triangles would.
// The face lists were laid out with room for exactly their triangles (ResetPool).
void AddTriangle(Mesh& mesh, uint32_t t)
{
    ComputeNormal(mesh, t);
    const uint16_t* c = mesh.triangles[t].corners;
    uint16_t* entries = mesh.faces.data.data();
    for (uint32_t i = 0; i < 3; ++i) {
        ListRef& list = mesh.faces.lists[c[i]];
        assert(list.size < list.capacity);
        entries[list.offset + list.size++] = (uint16_t)t;
    }
}

// The number of distinct other corners of v's triangles: the size its neighbour list will
// have. Marks each corner counted with v in `counted_for`; v marks itself, which no other
// vertex reads.
uint32_t CountNeighbours(const Mesh& mesh, uint32_t v, uint32_t* counted_for)
{
    uint32_t count = 0;
    for (uint32_t f = 0; f < ListSize(mesh.faces, v); ++f) {
        for (const uint32_t corner : mesh.triangles[ListAt(mesh.faces, v, f)].corners) {
            // Without a branch: which corner is v follows no pattern.
            count += (corner != v) & (counted_for[corner] != v);
            counted_for[corner] = v;
        }
    }
    return count;
}

// Fills v's neighbour list at `at` in the neighbour pool (see LinkNeighbours) and returns
// its size. With a bare length factor (HasBareLengthFactor) the factor is the edge's length,
// taken without the general rule's tests.
template <bool kBareLength>
uint32_t FillNeighbours(Mesh& mesh, const CostRules& rules, uint32_t v, size_t at, uint32_t* mark, uint32_t* slot)
{
    ListPool& pool = mesh.neighbours;
    // Read through plain pointers: the entries written are 16-bit like the face entries read,
    // and the compiler would otherwise load every array again after each write.
    const Triangle* triangles = mesh.triangles.data();
    const Vector3f* position = mesh.position.data();
    const uint16_t* faces = mesh.faces.data.data() + mesh.faces.lists[v].offset;
    const uint32_t face_count = mesh.faces.lists[v].size;
    uint16_t* items = pool.data.data() + at;
    MoveTerms* payload = pool.payload.data() + at;
    float* texture = pool.has_texture ? pool.texture.data() + at : nullptr;
    const uint32_t its_mark = v + kMaxVertices;
    uint32_t size = 0;
    for (uint32_t f = 0; f < face_count; ++f) {
        const CornerPair others = OtherCorners(triangles[faces[f]].corners, v);
        for (const uint32_t corner : others.corners) {
            if (mark[corner] != its_mark) {
                mark[corner] = its_mark;
                slot[corner] = size;
                items[size] = (uint16_t)corner;
                if (kBareLength) {
                    payload[size] = UnpricedMove(BareLength(position[v], position[corner]), 1);
                } else {
                    const MoveFactors factors = ComputeMoveTerms(mesh, rules, v, corner);
                    payload[size] = UnpricedMove(factors.length, 1);
                    if (texture != nullptr)
                        texture[size] = factors.texture;
                }
                ++size;
            } else {
                MoveTerms& terms = payload[slot[corner]];
                assert(terms.shared < 0xFFFF);
                ++terms.shared;
            }
        }
    }
    return size;
}

// Lays out the neighbour pool's lists one after another in vertex order, each with room for
// its entries and two more (the room a collapse onto a manifold vertex needs), and fills
// them vertex by vertex: its triangles in order and each one's other corners in order, as
// linking the triangles in order would append them, each link counted once a triangle.
//
// A list's size is known only once it is filled, but it is at most two entries a triangle;
// while that bound fits the room the pool kept from earlier conversions, the lists are
// filled in one pass. Once it may not fit, the rest of the lists are counted first
// (CountNeighbours) and the pool is sized to their total, as in a first conversion, which
// counts them all. Either way every list gets the same place.
//
// Each entry's factors are computed from its own end: taking them from the entry at the
// edge's other end (see IsMirrorOf) saves few instructions and, with a branch that follows
// no pattern, measured slower. In `mark` a neighbour is marked as v + kMaxVertices, apart
// from the counts' marks, and its slot in v's list noted in `slot`.
void LinkNeighbours(Mesh& mesh, const CostRules& rules, uint32_t* mark, uint32_t* slot)
{
    ListPool& pool = mesh.neighbours;
    const uint32_t vertex_count = (uint32_t)mesh.position.size();
    pool.has_payload = true;
    pool.has_texture = mesh.pair_count != 0;
    pool.lists.resize(vertex_count);
    pool.pack_order.resize(vertex_count);
    // Every array the pool uses is as long as its entries: a conversion without texture
    // pairs may have grown the entries and not the texture terms.
    if (pool.payload.size() < pool.room || (pool.has_texture && pool.texture.size() < pool.room))
        ResizePool(pool, pool.room);
    uint32_t* counted_for = mark;
    std::fill_n(counted_for, vertex_count, kNone);
    const bool bare_length = HasBareLengthFactor(rules, mesh);
    mesh.bare_length_factor = bare_length;
    bool sized = false;
    size_t used = 0;
    for (uint32_t v = 0; v < vertex_count; ++v) {
        const uint32_t face_count = ListSize(mesh.faces, v);
        if (!sized && used + 2 * (size_t)face_count + 2 > pool.room) {
            uint64_t total = used;
            for (uint32_t w = v; w < vertex_count; ++w)
                total += CountNeighbours(mesh, w, counted_for) + 2;
            const size_t room = PoolRoom(total, vertex_count, true);
            if (pool.room < room)
                ResizePool(pool, room);
            sized = true;
        }
        const uint32_t size = bare_length ? FillNeighbours<true>(mesh, rules, v, used, mark, slot)
                                          : FillNeighbours<false>(mesh, rules, v, used, mark, slot);
        pool.lists[v] = {(uint32_t)used, size, size + 2};
        used += size + 2;
    }
    // The collapse loop needs room a little above the lists' total (see ListRef).
    const size_t room = PoolRoom(used, vertex_count, true);
    if (pool.room < room)
        ResizePool(pool, room);
    pool.used = (uint32_t)used;
    pool.grown_from = kNone;  // laid out in vertex order (see PackPool)
}

// A vertex with an edge that only one of its triangles has.
bool IsBorderVertex(const Mesh& mesh, uint32_t v)
{
    const uint32_t neighbour_count = ListSize(mesh.neighbours, v);
    const MoveTerms* terms = mesh.neighbours.payload.data() + mesh.neighbours.lists[v].offset;
    for (uint32_t i = 0; i < neighbour_count; ++i)
        if (terms[i].shared == 1)
            return true;
    return false;
}

void ComputeLocked(Mesh& mesh, uint32_t v, float border_cos, float border_tolerance)
{
    if (!mesh.border[v])
        return;
    mesh.locked[v] = 1;
    uint32_t ends[2];
    uint32_t end_count = 0;
    const uint32_t neighbour_count = ListSize(mesh.neighbours, v);
    for (uint32_t i = 0; i < neighbour_count; ++i) {
        const uint32_t n = ListAt(mesh.neighbours, v, i);
        if (mesh.border[n]) {
            if (end_count == 2)
                return;  // three or more border neighbours
            ends[end_count++] = n;
        }
    }
    if (end_count != 2)
        return;
    const Vector3f& p = mesh.position[ends[0]];
    const Vector3f& q = mesh.position[ends[1]];
    const Vector3f A = Difference(mesh.position[v], p);
    const Vector3f B = Difference(mesh.position[v], q);
    if (Length(A) < (double)kLeastBorderDistance || Length(B) < (double)kLeastBorderDistance)
        return;
    // The cosine of the opening angle at v; a straight border gives -1.
    if (!(Dot(Normalize(A), Normalize(B)) < (double)border_cos))
        return;
    mesh.locked[v] = 0;
    // Distance of v from the line through p and q: h is the distance from p to the foot of
    // the perpendicular, e the squared distance from the line.
    const float a = (float)Length(A);
    const float b = (float)Length(B);
    const double g = Length(Difference(q, p));
    const double h = ((double)a * a - (double)b * b + g * g) / (2.0 * g);
    const double e = (double)a * a - h * h;
    if (e < 0.0)
        return;
    if (std::sqrt(e) > (double)border_tolerance)
        mesh.locked[v] = 1;
}

}  // namespace

// Links every triangle whose three corners differ. A triangle that names one vertex twice
// would make that vertex its own neighbour; it stays in the index buffer only, where it is
// degenerate from the start.
void BuildMesh(Mesh& mesh, const CostRules& rules, const Vertex* const* vertices, const P_UV* pairs,
               uint32_t pair_count, const uint16_t* indices, uint32_t triangle_count, uint32_t vertex_count,
               uint32_t* mark, uint32_t* slot)
{
    mesh.position.resize(vertex_count);
    for (uint32_t v = 0; v < vertex_count; ++v)
        mesh.position[v] = vertices[v]->position;

    // Face lists get exactly their initial size, neighbour lists theirs and two more (the
    // room a collapse onto a manifold vertex needs); a list that outgrows it moves once.
    uint32_t* face_capacity = slot;  // scratch until the face lists are laid out
    std::fill_n(face_capacity, vertex_count, 0);
    mesh.triangles.clear();
    mesh.triangles.reserve(triangle_count);
    for (uint32_t t = 0; t < triangle_count; ++t) {
        const uint16_t* c = indices + 3 * t;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        mesh.triangles.push_back({{c[0], c[1], c[2]}, 0, {0.0f, 0.0f, 0.0f}});
        for (uint32_t i = 0; i < 3; ++i)
            ++face_capacity[c[i]];
    }
    ResetPool(mesh.faces, vertex_count, face_capacity, false, false);
    mesh.any_nonfinite_normal = false;
    for (uint32_t t = 0; t < (uint32_t)mesh.triangles.size(); ++t)
        AddTriangle(mesh, t);
    mesh.pair_count = pair_count;

    mesh.cost_stride = 3 + 2 * pair_count;
    mesh.cost_data.resize((size_t)vertex_count * mesh.cost_stride);
    for (uint32_t v = 0; v < vertex_count; ++v) {
        float* data = &mesh.cost_data[(size_t)v * mesh.cost_stride];
        *data++ = mesh.position[v].x;
        *data++ = mesh.position[v].y;
        *data++ = mesh.position[v].z;
        const P_UV* its_pairs = pairs + (size_t)v * pair_count;
        for (uint32_t i = 0; i < pair_count; ++i) {
            *data++ = its_pairs[i].u;
            *data++ = its_pairs[i].v;
        }
    }

    LinkNeighbours(mesh, rules, mark, slot);
    mesh.cost.resize(vertex_count);
    mesh.target.resize(vertex_count);
}

uint32_t ClassifyVertices(Mesh& mesh, float border_cos, float border_tolerance)
{
    const uint32_t vertex_count = (uint32_t)mesh.position.size();
    mesh.border.assign(vertex_count, 0);
    for (uint32_t v = 0; v < vertex_count; ++v)
        mesh.border[v] = IsBorderVertex(mesh, v) ? 1 : 0;
    mesh.locked.assign(vertex_count, 0);
    uint32_t locked_count = 0;
    for (uint32_t v = 0; v < vertex_count; ++v) {
        ComputeLocked(mesh, v, border_cos, border_tolerance);
        locked_count += mesh.locked[v];
    }
    return locked_count;
}

}  // namespace qx
