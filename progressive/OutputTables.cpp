// The progressive index buffer, the vertex splits and the fix positions.
//
// Defined as a replay: for j = n-1 down to 0 every entry holding vertex j is rewritten to its
// parent, a triangle joins group j when that step first makes it degenerate, the buffer is
// ordered by descending group (triangles of one group in descending input order), and a
// second replay over the shrinking active range records each split's rewritten positions
// and its trailing degenerate triangles. Replaying over the whole buffer once per vertex
// costs n x index_count; the passes below give the same tables by following each triangle's
// own values, which change only at the steps that name them:
//   - a triangle's group is found by repeatedly replacing its largest value by that value's
//     parent (parent[j] < j, so the largest value is always the next one a step rewrites);
//   - when split j is replayed, the active range holds exactly the triangles of groups <= j
//     with every earlier step applied, so its trailing degenerate triangles are group j;
//   - an entry is rewritten by split j exactly when j lies on the parent chain of its value
//     at or above max(min_vertices, its triangle's group).
#include "OutputTables.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr uint32_t kMaxPerSplit = 255;  // new_triangles and fix_entries are 8-bit

bool IsDegenerate(uint32_t a, uint32_t b, uint32_t c)
{
    return a == b || b == c || a == c;
}

// The step that first leaves triangle (a, b, c) degenerate; n - 1 for one that already is.
// Each step rewrites the largest corner to its parent, which is below it; the corners are
// kept sorted (high > middle > low) so that the largest is known and the parent is put in
// its place by minima and maxima, without a branch on which corner it was: that follows no
// pattern. The triangle degenerates when the parent meets one of the other two.
uint32_t DegenerationStep(uint32_t a, uint32_t b, uint32_t c, const int32_t* parent_map, uint32_t vertex_count)
{
    if (IsDegenerate(a, b, c))
        return vertex_count - 1;
    uint32_t high = std::max(a, std::max(b, c));
    uint32_t low = std::min(a, std::min(b, c));
    uint32_t middle = a ^ b ^ c ^ high ^ low;
    for (;;) {
        const uint32_t step = high;
        const uint32_t parent = (uint32_t)parent_map[step];
        assert(parent < step);
        if ((parent == middle) | (parent == low))
            return step;
        high = std::max(parent, middle);
        middle = std::max(std::min(parent, middle), low);
        low = std::min(parent, low);
    }
}

}  // namespace

int32_t BuildOutputTables(const uint16_t* renumbered, uint32_t index_count, const int32_t* parent_map,
                          uint32_t vertex_count, uint32_t min_vertices, OutputScratch& scratch, uint16_t* buffer,
                          std::vector<Vsplit>& splits, std::vector<uint16_t>& fixes)
{
    assert(index_count % 3 == 0 && index_count <= 65536);
    assert(vertex_count >= 1 && vertex_count <= 65536 && parent_map[0] == 0);
    const uint32_t triangle_count = index_count / 3;
    const uint32_t n = vertex_count;
    const uint32_t first_split = std::min(min_vertices, n);  // steps first_split..n-1 are splits

    // Degeneration groups and each split's fixes, counted per step in one pass: how many fixes
    // a triangle's entries take does not depend on where the triangle goes. An entry's walk
    // goes down its value's parent chain while at or above the bound; every value above 0 has
    // its parent below it, so a bound of at least 1 ends the walk without a test for the
    // chain's end. The bound is 0 only for a mesh of one vertex kept whole (min_vertices 0),
    // whose entries are all 0 and each take one fix of step 0.
    std::vector<uint16_t>& group = scratch.group;
    std::vector<uint16_t>& group_start = scratch.group_start;
    std::vector<uint32_t>& fix_start = scratch.fix_start;
    group.resize(triangle_count);
    group_start.assign(n + 1, 0);
    fix_start.assign(n + 1, 0);
    for (uint32_t t = 0; t < triangle_count; ++t) {
        const uint16_t* tri = renumbered + 3 * t;
        const uint32_t step = DegenerationStep(tri[0], tri[1], tri[2], parent_map, n);
        group[t] = (uint16_t)step;
        ++group_start[step + 1];
        const uint32_t bound = std::max(min_vertices, step);
        for (uint32_t corner = 0; corner < 3; ++corner) {
            uint32_t value = tri[corner];
            for (; value >= std::max(bound, 1u); value = (uint32_t)parent_map[value])
                ++fix_start[value + 1];
            if (bound == 0)
                ++fix_start[value + 1];
        }
    }
    for (uint32_t step = 0; step < n; ++step)
        group_start[step + 1] = (uint16_t)(group_start[step + 1] + group_start[step]);
    const uint32_t coarsest_triangles = group_start[first_split];

    splits.resize(n - first_split);
    for (uint32_t step = first_split; step < n; ++step) {
        const uint32_t added = group_start[step + 1] - group_start[step];
        if (added > kMaxPerSplit)
            return -1;
        Vsplit& split = splits[step - first_split];
        split.parent = (uint16_t)parent_map[step];
        split.new_triangles = (uint8_t)added;
        split.fix_entries = 0;
    }

    // Reorder: ascending group, descending input order within a group.
    std::vector<uint16_t>& order = scratch.order;
    order.resize(triangle_count);
    for (uint32_t t = triangle_count; t-- > 0;)
        order[group_start[group[t]]++] = (uint16_t)t;

    // The fixes are laid out split by split, positions ascending.
    for (uint32_t step = first_split; step < n; ++step) {
        const uint32_t count = fix_start[step + 1];
        if (count > kMaxPerSplit)
            return -1;
        splits[step - first_split].fix_entries = (uint8_t)count;
    }
    for (uint32_t step = 0; step < n; ++step)
        fix_start[step + 1] += fix_start[step];
    fixes.resize(fix_start[n]);

    // Every check has passed: write the buffer and the fix positions.
    for (uint32_t slot = 0; slot < triangle_count; ++slot) {
        const uint32_t t = order[slot];
        const uint32_t bound = std::max<uint32_t>(min_vertices, group[t]);
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const uint32_t position = 3 * slot + corner;
            uint32_t value = renumbered[3 * t + corner];
            for (; value >= std::max(bound, 1u); value = (uint32_t)parent_map[value])
                fixes[fix_start[value]++] = (uint16_t)position;
            if (bound == 0)
                fixes[fix_start[value]++] = (uint16_t)position;
            buffer[position] = (uint16_t)value;
        }
    }
    return (int32_t)(3 * coarsest_triangles);
}
