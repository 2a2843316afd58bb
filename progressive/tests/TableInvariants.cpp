/*
 * Replays a conversion's tables against the mesh they came from and reports the first rule they
 * break. Counts and array sizes are checked first, because the replay loops walk the splits and
 * fixes by those counts. One working copy of the buffer, its active length and a cursor into the
 * fix list are then carried up through the splits and back down again. RefineFully does the upward
 * replay alone and checks nothing, so it needs tables whose counts and positions already hold.
 */
#include "TableInvariants.h"

#include <algorithm>
#include <array>

std::vector<uint16_t> RefineFully(const Tables& tables)
{
    // Split s adds vertex min_vertices + s, and its fixes follow those of split s - 1 in one
    // shared list, so next_fix is never reset. With buffer {0, 1, 1, 0, 2, 2}, min_vertices 2 and
    // fixes {2, 5}, one per split, position 2 becomes 2 and position 5 becomes 3: {0, 1, 2, 0, 2,
    // 3}.
    std::vector<uint16_t> buffer = tables.buffer;
    size_t next_fix = 0;
    for (size_t s = 0; s < tables.splits.size(); ++s)
        for (uint32_t k = 0; k < tables.splits[s].fix_entries; ++k)
            buffer[tables.fixes[next_fix++]] = (uint16_t)(tables.min_vertices + s);
    return buffer;
}

testing::AssertionResult TablesAreConsistent(const TestMesh& mesh, const Tables& t)
{
    const uint32_t n = mesh.VertexCount();
    // Only whole triangles count: of 7 indices 6 are used, and the seventh must come back
    // unchanged.
    const uint32_t used = (uint32_t)(mesh.indices.size() / 3 * 3);
    const uint32_t mv = (uint32_t)t.min_vertices;
    if (t.result < 0 || t.result % 3 != 0 || (uint32_t)t.result > used)
        return testing::AssertionFailure() << "return value " << t.result;
    if (t.permutation_count != (int32_t)n || t.permutation.size() != n)
        return testing::AssertionFailure() << "permutation_count " << t.permutation_count;
    std::vector<bool> seen(n, false);
    for (uint16_t p : t.permutation) {
        if (p >= n || seen[p])
            return testing::AssertionFailure() << "permutation is no bijection at " << p;
        seen[p] = true;
    }
    // Comparing before subtracting keeps the unsigned difference from wrapping when more vertices
    // are kept than exist.
    const uint32_t expected_splits = n > mv ? n - mv : 0;
    if (t.split_count != (int32_t)expected_splits || t.splits.size() != expected_splits)
        return testing::AssertionFailure() << "split_count " << t.split_count;
    uint32_t added = 0, fix_total = 0;
    for (size_t s = 0; s < t.splits.size(); ++s) {
        const uint32_t vertex = mv + (uint32_t)s;
        // Vertex 0 has nothing below it, so when min_vertices is 0 the first split must name 0 as
        // its own parent.
        if (vertex > 0 ? t.splits[s].parent >= vertex : t.splits[s].parent != 0)
            return testing::AssertionFailure() << "split " << s << " parent " << t.splits[s].parent;
        added += t.splits[s].new_triangles;
        fix_total += t.splits[s].fix_entries;
    }
    if ((uint32_t)t.result + 3 * added != used)
        return testing::AssertionFailure()
            << "R + 3 x new triangles = " << t.result + 3 * added << ", index count " << used;
    if (t.fix_count != (int32_t)fix_total || t.fixes.size() != fix_total)
        return testing::AssertionFailure() << "fix_count " << t.fix_count;
    if (t.buffer.size() != mesh.indices.size())
        return testing::AssertionFailure() << "buffer size";
    for (size_t i = used; i < mesh.indices.size(); ++i)
        if (t.buffer[i] != mesh.indices[i])
            return testing::AssertionFailure() << "spare entry " << i << " was written";
    // With min_vertices 0 no entry can pass, so the coarsest length must then be 0.
    for (int32_t i = 0; i < t.result; ++i)
        if (t.buffer[i] >= mv)
            return testing::AssertionFailure() << "coarsest entry " << i << " = " << t.buffer[i];

    // Refine split by split.
    std::vector<uint16_t> buffer = t.buffer;
    uint32_t active = (uint32_t)t.result;
    size_t next_fix = 0;
    for (size_t s = 0; s < t.splits.size(); ++s) {
        const uint32_t vertex = mv + (uint32_t)s;
        const uint32_t grown_from = active;
        active += 3 * t.splits[s].new_triangles;
        uint32_t previous = 0;
        for (uint32_t k = 0; k < t.splits[s].fix_entries; ++k) {
            const uint16_t position = t.fixes[next_fix++];
            // Strictly rising positions mean that no entry is fixed twice within one split.
            if (position >= active || (k > 0 && position <= previous))
                return testing::AssertionFailure() << "split " << s << " fix " << position;
            // Coarsening undoes a fix by writing the parent back, which restores the buffer only
            // if the parent stood there before.
            if (buffer[position] != t.splits[s].parent)
                return testing::AssertionFailure()
                    << "split " << s << " fix " << position << " holds " << buffer[position];
            buffer[position] = (uint16_t)vertex;
            previous = position;
        }
        // Older entries only change at fix positions, so the new triangles are the ones to check.
        for (uint32_t i = grown_from; i < active; ++i)
            if (buffer[i] > vertex)
                return testing::AssertionFailure() << "after split " << s << " entry " << i << " = " << buffer[i];
    }
    if (active != used)
        return testing::AssertionFailure() << "refined length " << active;

    // The refined buffer holds the input's triangles, renumbered, corners in input order.
    std::vector<std::array<uint16_t, 3>> refined, input;
    // Triangle order may change, so both lists are sorted before comparing. The corners inside a
    // triple are not sorted, so a rotated or flipped triangle counts as a difference.
    for (uint32_t tri = 0; tri < used / 3; ++tri) {
        refined.push_back({buffer[3 * tri], buffer[3 * tri + 1], buffer[3 * tri + 2]});
        input.push_back({t.permutation[mesh.indices[3 * tri]], t.permutation[mesh.indices[3 * tri + 1]],
                         t.permutation[mesh.indices[3 * tri + 2]]});
    }
    std::sort(refined.begin(), refined.end());
    std::sort(input.begin(), input.end());
    if (refined != input)
        return testing::AssertionFailure() << "refined triangles differ from the input";

    // Coarsen back.
    for (size_t s = t.splits.size(); s-- > 0;) {
        for (uint32_t k = 0; k < t.splits[s].fix_entries; ++k) {
            // The cursor stands at the end of the fix list after refining, so stepping it back
            // pairs each split with its own fixes.
            const uint16_t position = t.fixes[--next_fix];
            if (buffer[position] != mv + s)
                return testing::AssertionFailure() << "coarsening split " << s;
            buffer[position] = t.splits[s].parent;
        }
        active -= 3 * t.splits[s].new_triangles;
    }
    if (active != (uint32_t)t.result || buffer != t.buffer)
        return testing::AssertionFailure() << "coarsening does not return to the returned buffer";
    return testing::AssertionSuccess();
}
