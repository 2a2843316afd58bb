/*
 * Finds the open edges of a surface after joining vertices at equal positions, and counts those of
 * a level that the input does not account for. FindInputBorders gathers the end positions of the
 * input's open edges once; MeasureGaps then looks up each open edge of a level in that set. Both
 * go through JoinedBorderEdges and KeyOf, so the two surfaces are joined and compared by the same
 * rule.
 */
#include "LevelGaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

PositionKey KeyOf(const float* xyz)
{
    PositionKey key;
    for (int a = 0; a < 3; ++a) {
        const float v = xyz[a] + 0.0f;  // -0 and +0 are one place
        std::memcpy(&key[a], &v, sizeof v);
    }
    return key;
}

// The border edges of `s` joined by position: pairs of vertices of `s` (one for each end)
// whose joined edge only one triangle has.
std::vector<std::array<uint32_t, 2>> JoinedBorderEdges(const Surface& s)
{
    std::unordered_map<PositionKey, uint32_t, PositionKeyHash> ids;
    std::vector<uint32_t> joined(s.VertexCount());
    std::vector<uint32_t> vertex_of;  // a vertex of `s` at each joined position
    for (size_t v = 0; v < s.VertexCount(); ++v) {
        // The id offered is the next free one; try_emplace keeps the earlier id when the position
        // is already known, so ids stay dense and index `vertex_of`.
        auto [it, fresh] = ids.try_emplace(KeyOf(&s.positions[3 * v]), (uint32_t)vertex_of.size());
        if (fresh)
            vertex_of.push_back((uint32_t)v);
        joined[v] = it->second;
    }
    std::vector<uint64_t> edges;
    edges.reserve(s.indices.size());
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        const uint32_t c[3] = {joined[s.indices[t]], joined[s.indices[t + 1]], joined[s.indices[t + 2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;  // no triangle once joined
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = c[e], b = c[(e + 1) % 3];
            // The smaller id goes in the high half, so both directions of an edge give one key: 7
            // to 3 and 3 to 7 are both 3 << 32 | 7.
            edges.push_back((uint64_t)std::min(a, b) << 32 | std::max(a, b));
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<std::array<uint32_t, 2>> border;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        // Sorting put equal keys side by side, so the run length is the number of triangles on the
        // edge. Two or more make it closed.
        if (j - i == 1)
            border.push_back({vertex_of[edges[i] >> 32], vertex_of[edges[i] & 0xffffffffu]});
        i = j;
    }
    return border;
}

}  // namespace

size_t PositionKeyHash::operator()(const PositionKey& key) const
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the words
    for (uint32_t w : key) {
        h ^= w;
        h *= 1099511628211ull;
    }
    return (size_t)h;
}

InputBorders FindInputBorders(const Surface& input)
{
    InputBorders borders;
    // Neighbouring border edges share an end; the set keeps it once.
    for (const auto& edge : JoinedBorderEdges(input))
        for (uint32_t v : edge)
            borders.positions.insert(KeyOf(&input.positions[3 * (size_t)v]));
    return borders;
}

LevelGaps MeasureGaps(const InputBorders& input, const Surface& level, double diagonal)
{
    LevelGaps gaps;
    double length = 0;
    for (const auto& edge : JoinedBorderEdges(level)) {
        const float* a = &level.positions[3 * (size_t)edge[0]];
        const float* b = &level.positions[3 * (size_t)edge[1]];
        // Both ends must match bit for bit, so a level vertex that is moved or rounded even
        // slightly would turn its border edges into gaps.
        if (input.positions.count(KeyOf(a)) && input.positions.count(KeyOf(b)))
            continue;
        ++gaps.edges;
        length += std::sqrt((double)(a[0] - b[0]) * (a[0] - b[0]) + (double)(a[1] - b[1]) * (a[1] - b[1]) +
                            (double)(a[2] - b[2]) * (a[2] - b[2]));
    }
    // A diagonal of 0 leaves the plain length, avoiding a division by zero.
    gaps.length = diagonal > 0 ? length / diagonal : length;
    return gaps;
}
