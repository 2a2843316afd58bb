// The collapse order (see CollapseOrder.h): the heap of vertices by stored cost, the
// collapse of one vertex onto its target, and the loop that removes them all.
#include "CollapseOrder.h"

#include "Conversion.h"

#include <cmath>
#include <cstring>

namespace qx {
namespace {

// An indexed heap on (stored cost, creation position). Stored costs are never NaN, so the
// order is total; -0 and +0 compare equal, as in a scan. Each entry is its vertex's key, so
// that a sift reads the heap array only and orders two vertices by one compare.

// The key of a vertex with stored cost `cost`: a float's bits read as unsigned order the
// positive floats, and reversed the negative ones, so the sign bit is flipped for the former
// and every bit for the latter; -0 is taken as +0 first (adding +0 does that and changes no
// other value).
HeapEntry HeapKey(float cost, uint32_t vertex)
{
    assert(!std::isnan(cost));
    uint32_t bits;
    const float value = cost + 0.0f;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t flip = (uint32_t)((int32_t)bits >> 31) | 0x80000000u;
    return (uint64_t)(bits ^ flip) << 32 | vertex;
}

uint32_t VertexOf(HeapEntry entry)
{
    return (uint32_t)entry;
}

void HeapPlace(RemovalHeap& heap, uint32_t slot, HeapEntry entry)
{
    heap.entries[slot] = entry;
    heap.slot[VertexOf(entry)] = (uint16_t)slot;
}

// Four children a node: half the depth of a binary heap, for two compares more a level, which
// the sift down makes in two pairs.
constexpr uint32_t kHeapArity = 4;

void HeapSiftUp(RemovalHeap& heap, uint32_t slot)
{
    const HeapEntry entry = heap.entries[slot];
    while (slot > 0) {
        const uint32_t parent = (slot - 1) / kHeapArity;
        if (!(entry < heap.entries[parent]))
            break;
        HeapPlace(heap, slot, heap.entries[parent]);
        slot = parent;
    }
    HeapPlace(heap, slot, entry);
}

// The least of the children of a node whose first child is `first`, below `size`.
uint32_t LeastChild(const HeapEntry* entries, uint32_t first, uint32_t size)
{
    if (first + 3 < size) {
        const uint32_t a = first + (entries[first + 1] < entries[first]);
        const uint32_t b = first + 2 + (entries[first + 3] < entries[first + 2]);
        return entries[b] < entries[a] ? b : a;
    }
    uint32_t child = first;
    for (uint32_t c = first + 1; c < size; ++c)
        child = entries[c] < entries[child] ? c : child;
    return child;
}

void HeapSiftDown(RemovalHeap& heap, uint32_t slot)
{
    const uint32_t size = (uint32_t)heap.entries.size();
    const HeapEntry* entries = heap.entries.data();
    const HeapEntry entry = entries[slot];
    for (;;) {
        const uint32_t first = kHeapArity * slot + 1;
        if (first >= size)
            break;
        const uint32_t child = LeastChild(entries, first, size);
        if (!(entries[child] < entry))
            break;
        HeapPlace(heap, slot, entries[child]);
        slot = child;
    }
    HeapPlace(heap, slot, entry);
}

void HeapBuild(RemovalHeap& heap, const float* costs, uint32_t vertex_count)
{
    heap.entries.resize(vertex_count);
    heap.slot.resize(vertex_count);
    for (uint32_t v = 0; v < vertex_count; ++v)
        HeapPlace(heap, v, HeapKey(costs[v], v));
    if (vertex_count < 2)
        return;
    for (uint32_t slot = (vertex_count - 2) / kHeapArity + 1; slot-- > 0;)
        HeapSiftDown(heap, slot);
}

// Takes the top out. The last entry, which fills its place, mostly belongs near the bottom:
// rather than sift it down from the top, comparing it at every level, the hole goes down
// along the least children to a leaf, and the last entry is put there and sifted up.
uint32_t HeapPop(RemovalHeap& heap)
{
    const uint32_t top = VertexOf(heap.entries[0]);
    const HeapEntry last = heap.entries.back();
    heap.entries.pop_back();  // keeps the storage
    const uint32_t size = (uint32_t)heap.entries.size();
    if (size == 0)
        return top;
    const HeapEntry* entries = heap.entries.data();
    uint32_t hole = 0;
    for (uint32_t first = 1; first < size; first = kHeapArity * hole + 1) {
        const uint32_t child = LeastChild(entries, first, size);
        HeapPlace(heap, hole, entries[child]);
        hole = child;
    }
    heap.entries[hole] = last;
    HeapSiftUp(heap, hole);
    return top;
}

// Gives back the storage of an emptied heap: the collapse loop is its only user, and held
// through the output stage it would add to a conversion's peak. Building it again costs
// two allocations a conversion.
void HeapRelease(RemovalHeap& heap)
{
    assert(heap.entries.empty());
    std::vector<HeapEntry>().swap(heap.entries);
    std::vector<uint16_t>().swap(heap.slot);
}

// Takes v's new stored cost. An entry moves only the way its key moved; an equal key
// (+0 for -0 included) leaves the heap as it is, which is still ordered.
void HeapUpdate(RemovalHeap& heap, uint32_t v, float cost)
{
    const uint32_t slot = heap.slot[v];
    assert(slot < heap.entries.size() && VertexOf(heap.entries[slot]) == v);
    const HeapEntry old_key = heap.entries[slot];
    const HeapEntry key = HeapKey(cost, v);
    heap.entries[slot] = key;
    if (key < old_key)
        HeapSiftUp(heap, slot);
    else if (old_key < key)
        HeapSiftDown(heap, slot);
}

// A vertex with up to this many triangles has them sorted on the stack (see CollapseVertex).
constexpr uint32_t kSortedFaces = 32;

void CollapseVertex(Conversion& c, uint32_t u, uint32_t v)
{
    if (v == kNone) {
        // Only a vertex without neighbours has no target, and so it has no triangles.
        assert(ListSize(c.mesh.faces, u) == 0 && ListSize(c.mesh.neighbours, u) == 0);
        DetachVertex(c.mesh, u);
        ReleaseList(c.mesh.faces, u);
        return;
    }
    // The changes serve the vertices priced by PriceManyFaceMoves and those whose pricing is
    // put off; none can be among u's neighbours when none would have more than
    // kTermTableSide triangles with all of u's.
    const uint32_t affected_count = ListSize(c.mesh.neighbours, u);
    const uint32_t u_faces = ListSize(c.mesh.faces, u);
    bool keep_changes = false;
    const uint16_t* u_neighbours = c.mesh.neighbours.data.data() + c.mesh.neighbours.lists[u].offset;
    const ListRef* face_lists = c.mesh.faces.lists.data();
    uint32_t* affected = c.affected.data();
    for (uint32_t i = 0; i < affected_count; ++i) {
        const uint32_t a = u_neighbours[i];
        affected[i] = a;
        keep_changes |= face_lists[a].size + u_faces > kTermTableSide;
    }

    // Both walks go backwards (as when each step took the current triangle out of u's faces):
    // their order decides the order of v's faces and of the neighbour lists.
    c.many.changes.clear();  // keeps its storage
    // One change per triangle of u; sized as the scratch above, rather than by doubling.
    if (keep_changes && c.many.changes.capacity() < u_faces) {
        std::vector<Change>().swap(c.many.changes);
        c.many.changes.reserve(u_faces + u_faces / 8);
    }
    const CollapseRecord collapse = {u, v, keep_changes ? &c.many.changes : nullptr, &c.many.change_refs};
    if (keep_changes) {
        Reserve(c.many.keeps_result, affected_count);
        for (uint32_t i = 0; i < affected_count; ++i)
            c.many.keeps_result[i] = MayKeepResult(c, u, v, c.affected[i]);
    }
    DetachVertex(c.mesh, u);
    // The positions of v's neighbours in its list, for both walks, kept true by them; the
    // pricing's per-vertex slots are free until the pricing after the collapse.
    uint32_t* slot_in_v = c.scratch.neighbour_slot.data();
    NoteSlots(c.mesh, v, slot_in_v);
    if (u_faces <= kSortedFaces) {
        // u's triangles sorted once, without a branch, into those with v, which go, and the
        // others, which move, each kept in walk order: which of them have v follows no
        // pattern, and testing each in a walk of its own would mispredict twice a triangle.
        uint16_t going[kSortedFaces];
        uint16_t moving[kSortedFaces];
        uint32_t going_count = 0;
        uint32_t moving_count = 0;
        const uint16_t* u_triangles = c.mesh.faces.data.data() + c.mesh.faces.lists[u].offset;
        for (uint32_t i = u_faces; i-- > 0;) {
            const uint32_t t = u_triangles[i];
            const uint16_t* corners = c.mesh.triangles[t].corners;
            assert(!c.mesh.triangles[t].removed);
            const bool has_v = (corners[0] == v) | (corners[1] == v) | (corners[2] == v);
            going[going_count] = (uint16_t)t;
            moving[moving_count] = (uint16_t)t;
            going_count += has_v;
            moving_count += !has_v;
        }
        // A triangle's record reads that triangle only, which no other step changes: the
        // records are taken first, in the steps' order, and the steps test nothing.
        if (keep_changes) {
            for (uint32_t k = 0; k < going_count; ++k)
                c.many.changes.push_back(ChangeOf(c.mesh, going[k], true));
            for (uint32_t k = 0; k < moving_count; ++k)
                c.many.changes.push_back(ChangeOf(c.mesh, moving[k], false));
        }
        for (uint32_t k = 0; k < going_count; ++k)
            RemoveTriangle(c.mesh, going[k], u, v, slot_in_v);
        for (uint32_t k = 0; k < moving_count; ++k)
            ReplaceCorner(c.mesh, c.rules, moving[k], u, v, slot_in_v);
    } else {
        // A hub's walks read u's list afresh: an append to v's faces may move it.
        for (uint32_t i = u_faces; i-- > 0;) {
            const uint32_t t = ListAt(c.mesh.faces, u, i);
            if (HasCorner(c.mesh, t, v)) {
                if (keep_changes)
                    c.many.changes.push_back(ChangeOf(c.mesh, t, true));
                RemoveTriangle(c.mesh, t, u, v, slot_in_v);
            }
        }
        for (uint32_t i = u_faces; i-- > 0;) {
            const uint32_t t = ListAt(c.mesh.faces, u, i);
            if (c.mesh.triangles[t].removed)
                continue;  // by the walk above
            if (keep_changes)
                c.many.changes.push_back(ChangeOf(c.mesh, t, false));
            ReplaceCorner(c.mesh, c.rules, t, u, v, slot_in_v);
        }
    }
    ReleaseList(c.mesh.faces, u);
    if (keep_changes)
        IndexChanges(c.many, u, v);

    for (uint32_t i = 0; i < affected_count; ++i) {
        const uint32_t a = c.affected[i];
        if (keep_changes && c.many.keeps_result[i] && KeepsResult(c, a, collapse))
            continue;
        // A vertex whose pricing is put off takes its lower bound into the heap.
        if (!(keep_changes && PutOffPricing(c, a, collapse)))
            ComputeVertexCollapse(c, a, &collapse);
        HeapUpdate(c.heap, a, c.mesh.cost[a]);
    }
}

}  // namespace

void BuildCollapseOrder(Conversion& c, std::vector<uint16_t>& permutation, std::vector<int32_t>& parent_map)
{
    const uint32_t vertex_count = (uint32_t)c.mesh.position.size();
    ComputeAllCollapses(c);
    HeapBuild(c.heap, c.mesh.cost.data(), vertex_count);
    // Every vertex is removed once, so every entry of both is written below.
    permutation.resize(vertex_count);
    parent_map.resize(vertex_count);
    for (uint32_t remaining = vertex_count; remaining > 0; --remaining) {
        while (c.many.put_off[VertexOf(c.heap.entries[0])]) {
            // A lower bound came to the top: the vertex's cost is needed now.
            const uint32_t put_off = VertexOf(c.heap.entries[0]);
            ComputeVertexCollapse(c, put_off, nullptr);
            HeapUpdate(c.heap, put_off, c.mesh.cost[put_off]);
        }
        const uint32_t u = HeapPop(c.heap);
        const uint32_t target = c.mesh.target[u];
        permutation[u] = (uint16_t)(remaining - 1);
        parent_map[remaining - 1] = target == kNone ? -1 : (int32_t)target;
        CollapseVertex(c, u, target);
    }
    // The scratch of the many-triangle pricing and the change list serve the collapse loop
    // only: when a hub made them large they go now, so that a conversion's peak is not the
    // loop's storage and the output stage's together.
    ReleaseLargePricingScratch(c.scratch);
    ReleaseLargeManyFaceScratch(c.many);
    HeapRelease(c.heap);
    std::vector<uint32_t>().swap(c.affected);
    for (uint32_t p = 0; p < vertex_count; ++p) {
        const int32_t target = parent_map[p];
        parent_map[p] = target < 0 ? 0 : permutation[(uint32_t)target];
        assert(p == 0 ? parent_map[p] == 0 : parent_map[p] < (int32_t)p);
    }
}

}  // namespace qx
