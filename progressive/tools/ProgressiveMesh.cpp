// Moving through the levels of a progressive mesh, as a reader of the tables does: to refine
// by split s, grow the active range by 3 x new_triangles and write the split's vertex number
// into its fix positions; to coarsen, write the parent back and shrink the range.
#include "ProgressiveMesh.h"

#include <algorithm>

Level ExtractLevel(const ProgressiveMesh& pm, uint32_t vertex_count)
{
    const uint32_t coarsest = pm.CoarsestVertexCount();
    const uint32_t k = std::clamp(vertex_count, coarsest, pm.VertexCount());
    std::vector<uint16_t> buffer = pm.indices;
    size_t active = pm.coarse_index_count, next_fix = 0;
    for (uint32_t s = 0; s < k - coarsest; ++s) {
        const Vsplit& split = pm.splits[s];
        active += 3 * (size_t)split.new_triangles;
        for (uint32_t f = 0; f < split.fix_entries; ++f)
            buffer[pm.fixes[next_fix++]] = (uint16_t)(coarsest + s);
    }
    Level level;
    level.vertex_count = k;
    level.uv_count = pm.uv_count;
    level.positions.assign(pm.positions.begin(), pm.positions.begin() + 3 * (size_t)k);
    level.uvs.assign(pm.uvs.begin(), pm.uvs.begin() + 2 * (size_t)pm.uv_count * k);
    level.indices.assign(buffer.begin(), buffer.begin() + active);
    if (!pm.normals.empty())
        level.normals.assign(pm.normals.begin(), pm.normals.begin() + 3 * (size_t)k);
    if (!pm.triangle_materials.empty())
        level.triangle_materials.assign(pm.triangle_materials.begin(), pm.triangle_materials.begin() + active / 3);
    return level;
}

bool CheckRoundTrip(const ProgressiveMesh& pm, std::string* error)
{
    const uint32_t n = pm.VertexCount();
    const size_t entries = pm.indices.size();
    const uint32_t coarsest = pm.CoarsestVertexCount();
    if (pm.splits.size() != n - coarsest) {
        *error = "the split count does not match the vertex counts";
        return false;
    }
    if (pm.coarse_index_count > entries || pm.coarse_index_count % 3 || entries % 3) {
        *error = "the coarse index count does not fit the buffer";
        return false;
    }
    for (size_t i = 0; i < pm.coarse_index_count; ++i)
        if (pm.indices[i] >= coarsest) {
            *error = "the coarsest level uses a vertex beyond it";
            return false;
        }

    // Refine by every split. Inductively every active entry stays below the level's vertex
    // count: a split writes its own number and must activate only entries below it.
    std::vector<uint16_t> buffer = pm.indices;
    size_t active = pm.coarse_index_count, next_fix = 0;
    for (uint32_t s = 0; s < pm.splits.size(); ++s) {
        const Vsplit& split = pm.splits[s];
        const uint32_t vertex = coarsest + s;
        const size_t grown = active + 3 * (size_t)split.new_triangles;
        if (grown > entries || next_fix + split.fix_entries > pm.fixes.size()) {
            *error = "split " + std::to_string(s) + " reaches past the buffer or the fixes";
            return false;
        }
        active = grown;
        for (uint32_t f = 0; f < split.fix_entries; ++f) {
            const uint16_t at = pm.fixes[next_fix++];
            if (at >= active || buffer[at] != split.parent) {
                *error = "split " + std::to_string(s) + " fixes a position that does not hold its parent";
                return false;
            }
            buffer[at] = (uint16_t)vertex;
        }
        for (size_t i = active - 3 * (size_t)split.new_triangles; i < active; ++i)
            if (buffer[i] > vertex) {
                *error = "split " + std::to_string(s) + " brings back a triangle with a later vertex";
                return false;
            }
    }
    if (active != entries || next_fix != pm.fixes.size()) {
        *error = "refining by every split does not reach the whole buffer";
        return false;
    }
    // Coarsen by every split, last first, back to the coarse buffer.
    for (uint32_t s = (uint32_t)pm.splits.size(); s-- > 0;) {
        const Vsplit& split = pm.splits[s];
        for (uint32_t f = 0; f < split.fix_entries; ++f) {
            const uint16_t at = pm.fixes[--next_fix];
            if (buffer[at] != coarsest + s) {
                *error = "coarsening by split " + std::to_string(s) + " finds another vertex";
                return false;
            }
            buffer[at] = split.parent;
        }
        active -= 3 * (size_t)split.new_triangles;
    }
    if (active != pm.coarse_index_count || buffer != pm.indices) {
        *error = "coarsening by every split does not give the coarse buffer back";
        return false;
    }
    return true;
}
