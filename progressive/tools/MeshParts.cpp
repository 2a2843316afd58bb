#include "MeshParts.h"

#include "LevelFile.h"
#include "ProgressiveMesh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr uint32_t kMaxPartTriangles = kMaxIndexEntries / 3;

// The vertices that `triangles` of `mesh` use, counted with a scratch mark per vertex.
uint32_t UsedVertices(const IndexedMesh& mesh, const std::vector<uint32_t>& triangles, std::vector<uint32_t>* mark,
                      uint32_t stamp)
{
    uint32_t used = 0;
    for (uint32_t t : triangles)
        for (int c = 0; c < 3; ++c) {
            uint32_t& m = (*mark)[mesh.indices[3 * t + c]];
            used += m != stamp;
            m = stamp;
        }
    return used;
}

// Splits `triangles` until each piece fits, appending the pieces to `parts` in order.
void Split(const IndexedMesh& mesh, const std::vector<float>& centres, std::vector<uint32_t> triangles,
           std::vector<uint32_t>* mark, uint32_t* stamp, std::vector<std::vector<uint32_t>>* parts)
{
    if (triangles.size() <= kMaxPartTriangles && UsedVertices(mesh, triangles, mark, ++*stamp) <= kMaxVertices) {
        parts->push_back(std::move(triangles));
        return;
    }
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t t : triangles)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], centres[3 * t + a]);
            hi[a] = std::max(hi[a], centres[3 * t + a]);
        }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    // The median by centre, ties by triangle number, so that the cut is the same on every run.
    const size_t half = triangles.size() / 2;
    std::nth_element(triangles.begin(), triangles.begin() + (long)half, triangles.end(), [&](uint32_t a, uint32_t b) {
        const float ca = centres[3 * a + axis], cb = centres[3 * b + axis];
        return ca < cb || (ca == cb && a < b);
    });
    std::vector<uint32_t> upper(triangles.begin() + (long)half, triangles.end());
    triangles.resize(half);
    std::sort(triangles.begin(), triangles.end());
    std::sort(upper.begin(), upper.end());
    Split(mesh, centres, std::move(triangles), mark, stamp, parts);
    Split(mesh, centres, std::move(upper), mark, stamp, parts);
}

IndexedMesh MakePart(const IndexedMesh& mesh, const std::vector<uint32_t>& triangles)
{
    IndexedMesh part;
    part.uv_count = mesh.uv_count;
    part.planar_uvs = mesh.planar_uvs;
    part.source_meshes = mesh.source_meshes;
    part.materials = mesh.materials;
    std::vector<uint32_t> used;
    for (uint32_t t : triangles)
        used.insert(used.end(), &mesh.indices[3 * t], &mesh.indices[3 * t] + 3);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const bool normals = !mesh.normals.empty();
    for (uint32_t v : used) {
        part.positions.insert(part.positions.end(), &mesh.positions[3 * v], &mesh.positions[3 * v] + 3);
        part.uvs.insert(part.uvs.end(), mesh.uvs.begin() + 2 * (size_t)mesh.uv_count * v,
                        mesh.uvs.begin() + 2 * (size_t)mesh.uv_count * (v + 1));
        if (normals)
            part.normals.insert(part.normals.end(), &mesh.normals[3 * v], &mesh.normals[3 * v] + 3);
    }
    for (uint32_t t : triangles) {
        for (int c = 0; c < 3; ++c)
            part.indices.push_back(
                (uint32_t)(std::lower_bound(used.begin(), used.end(), mesh.indices[3 * t + c]) - used.begin()));
        if (!mesh.triangle_materials.empty())
            part.triangle_materials.push_back(mesh.triangle_materials[t]);
    }
    return part;
}

}  // namespace

bool FitsOneProgressiveMesh(const IndexedMesh& mesh)
{
    return mesh.VertexCount() <= kMaxVertices && mesh.indices.size() <= kMaxIndexEntries;
}

std::vector<IndexedMesh> CutIntoParts(const IndexedMesh& mesh)
{
    const uint32_t count = mesh.TriangleCount();
    std::vector<float> centres(3 * (size_t)count);
    for (uint32_t t = 0; t < count; ++t)
        for (int a = 0; a < 3; ++a)
            centres[3 * t + a] = (float)(((double)mesh.positions[3 * mesh.indices[3 * t] + a] +
                                          mesh.positions[3 * mesh.indices[3 * t + 1] + a] +
                                          mesh.positions[3 * mesh.indices[3 * t + 2] + a]) /
                                         3);
    std::vector<uint32_t> all(count);
    for (uint32_t t = 0; t < count; ++t)
        all[t] = t;
    std::vector<uint32_t> mark(mesh.VertexCount(), 0);
    uint32_t stamp = 0;
    std::vector<std::vector<uint32_t>> pieces;
    Split(mesh, centres, std::move(all), &mark, &stamp, &pieces);
    std::vector<IndexedMesh> parts;
    for (const std::vector<uint32_t>& piece : pieces)
        parts.push_back(MakePart(mesh, piece));
    return parts;
}

namespace {

using PositionBits = std::array<uint32_t, 3>;

struct PositionHash {
    size_t operator()(const PositionBits& p) const
    {
        return ((size_t)p[0] * 0x9E3779B97F4A7C15ull) ^ ((size_t)p[1] << 17) ^ p[2];
    }
};

PositionBits BitsOf(const float* p)
{
    PositionBits bits;
    std::memcpy(bits.data(), p, sizeof bits);
    return bits;
}

// Triangles at each edge of the joined parts, by position; positions numbered in `ids`.
std::unordered_map<uint64_t, uint32_t> EdgeUse(const std::vector<LevelPart>& parts,
                                               std::unordered_map<PositionBits, uint32_t, PositionHash>* ids)
{
    std::unordered_map<uint64_t, uint32_t> edges;  // smaller id << 32 | larger id -> triangles
    for (const LevelPart& part : parts) {
        const Level& level = *part.level;
        std::vector<uint32_t> id(level.vertex_count);
        for (uint32_t v = 0; v < level.vertex_count; ++v)
            id[v] = ids->try_emplace(BitsOf(&level.positions[3 * v]), (uint32_t)ids->size()).first->second;
        for (size_t t = 0; t < level.indices.size(); t += 3)
            for (int c = 0; c < 3; ++c) {
                const uint32_t a = id[level.indices[t + c]], b = id[level.indices[t + (c + 1) % 3]];
                if (a != b)
                    ++edges[(uint64_t)std::min(a, b) << 32 | std::max(a, b)];
            }
    }
    return edges;
}

}  // namespace

uint32_t CutGapEdges(const std::vector<LevelPart>& full, const std::vector<LevelPart>& level, uint32_t* cut_edges)
{
    // Positions on a cut: used by vertices of two parts or more at full detail.
    std::unordered_map<PositionBits, uint32_t, PositionHash> parts_at;
    for (const LevelPart& part : full) {
        std::unordered_map<PositionBits, bool, PositionHash> own;
        for (uint32_t v = 0; v < part.level->vertex_count; ++v)
            if (own.try_emplace(BitsOf(&part.level->positions[3 * v]), true).second)
                ++parts_at[BitsOf(&part.level->positions[3 * v])];
    }
    std::unordered_map<PositionBits, uint32_t, PositionHash> ids;
    const std::unordered_map<uint64_t, uint32_t> full_edges = EdgeUse(full, &ids);
    const std::unordered_map<uint64_t, uint32_t> level_edges = EdgeUse(level, &ids);
    std::vector<bool> on_cut(ids.size(), false);
    for (const auto& [bits, id] : ids) {
        const auto it = parts_at.find(bits);
        on_cut[id] = it != parts_at.end() && it->second > 1;
    }
    auto along_cut = [&](uint64_t edge) { return on_cut[edge >> 32] && on_cut[edge & 0xFFFFFFFFu]; };
    *cut_edges = 0;
    for (const auto& [edge, triangles] : full_edges)
        *cut_edges += along_cut(edge) && triangles > 1;
    uint32_t gaps = 0;
    for (const auto& [edge, triangles] : level_edges)
        gaps += along_cut(edge) && triangles == 1;
    return gaps;
}
