/*
 * Halves a mesh's triangle list by triangle centre until each piece is within the vertex and index
 * limits, copies every piece out as a mesh of its own, and measures how well levels of such pieces
 * still meet. CutIntoParts computes the centres and drives Split, whose pieces MakePart turns into
 * meshes. FindCutSeams has to run on the full-detail levels before CutGapEdges can judge coarser
 * ones, because it gives vertices at equal positions one number across the parts. Both reduce
 * triangles to edge keys through CutEdges, where a key that stands alone is an open edge.
 */
#include "MeshParts.h"

#include "LevelFile.h"
#include "ProgressiveMesh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

// Rounded down, so that three indices per triangle never exceed the entry limit: 10 entries would
// allow 3 triangles.
constexpr uint32_t kMaxPartTriangles = kMaxIndexEntries / 3;

// The vertices that `triangles` of `mesh` use, counted with a scratch mark per vertex.
uint32_t UsedVertices(const IndexedMesh& mesh, const std::vector<uint32_t>& triangles, std::vector<uint32_t>* mark,
                      uint32_t stamp)
{
    uint32_t used = 0;
    for (uint32_t t : triangles)
        for (int c = 0; c < 3; ++c) {
            // A vertex counts only the first time it is met under this stamp. Each call needs a
            // stamp not used before, which saves clearing `mark` between pieces; the marks start
            // at 0 and the first stamp is 1.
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
    // The triangle count is tested first, so a piece that is too long is cut without walking its
    // vertices. The recursion ends because both halves of two or more triangles are non-empty and
    // a single triangle uses at most three vertices.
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
    // The strict comparison keeps the earlier axis when two extents are equal, so the choice of
    // axis is repeatable too.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    // The median by centre, ties by triangle number, so that the cut is the same on every run.
    const size_t half = triangles.size() / 2;
    // This only partitions: the lower half ends up before position `half`, in no particular order.
    // Five triangles give two below and three above.
    std::nth_element(triangles.begin(), triangles.begin() + (long)half, triangles.end(), [&](uint32_t a, uint32_t b) {
        const float ca = centres[3 * a + axis], cb = centres[3 * b + axis];
        return ca < cb || (ca == cb && a < b);
    });
    std::vector<uint32_t> upper(triangles.begin() + (long)half, triangles.end());
    triangles.resize(half);
    // Back to ascending triangle numbers, which the partition disturbed; MakePart emits triangles
    // in the order it is given.
    std::sort(triangles.begin(), triangles.end());
    std::sort(upper.begin(), upper.end());
    Split(mesh, centres, std::move(triangles), mark, stamp, parts);
    Split(mesh, centres, std::move(upper), mark, stamp, parts);
}

// Copies one piece into a mesh of its own. A vertex on a cut is copied into every part that uses
// it, so equal positions are what still ties the parts together.
IndexedMesh MakePart(const IndexedMesh& mesh, const std::vector<uint32_t>& triangles)
{
    IndexedMesh part;
    part.uv_count = mesh.uv_count;
    part.planar_uvs = mesh.planar_uvs;
    part.source_meshes = mesh.source_meshes;
    // The whole list goes along, even materials this part does not use, so that the material
    // numbers of its triangles stay valid.
    part.materials = mesh.materials;
    // The vertices the triangles use, in the mesh's order, numbered anew.
    std::vector<uint32_t> number(mesh.VertexCount(), UINT32_MAX), used;
    for (uint32_t t : triangles)
        for (int c = 0; c < 3; ++c)
            number[mesh.indices[3 * t + c]] = 0;
    // Here 0 means "used, not yet numbered". The first used vertex also gets number 0, which does
    // no harm since the loop visits each vertex once. If triangles use vertices 2, 5 and 9, these
    // become 0, 1 and 2.
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
        if (number[v] == 0) {
            number[v] = (uint32_t)used.size();
            used.push_back(v);
        }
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
            part.indices.push_back(number[mesh.indices[3 * t + c]]);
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
    // Three floats per triangle, indexed by the mesh's triangle number, so that they stay valid
    // however Split reorders its lists. The sums are taken in double, where three large floats
    // cannot overflow.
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

// The edges of the joined parts with both ends on a cut, as (smaller, larger position) keys,
// sorted: an edge that two triangles share appears twice.
std::vector<uint64_t> CutEdges(const CutSeams& seams, const std::vector<LevelPart>& parts)
{
    std::vector<uint64_t> edges;
    for (size_t p = 0; p < parts.size(); ++p) {
        const std::vector<uint16_t>& indices = parts[p].level->indices;
        const std::vector<uint32_t>& position = seams.position[p];
        for (size_t t = 0; t < indices.size(); t += 3)
            for (int c = 0; c < 3; ++c) {
                // Vertex numbers are local to a part; the position numbers are common to all, so
                // the two sides of a cut give the same edge the same key. The `% 3` closes the
                // triangle with the edge from its last corner to its first.
                const uint32_t a = position[indices[t + c]], b = position[indices[t + (c + 1) % 3]];
                // An edge whose ends share a position has no length and is skipped. The smaller
                // number goes in the upper half of the key, so 7 to 2 and 2 to 7 both become (2,
                // 7), whichever way the triangle winds.
                if (a != b && seams.on_cut[a] && seams.on_cut[b])
                    edges.push_back((uint64_t)std::min(a, b) << 32 | std::max(a, b));
            }
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

}  // namespace

CutSeams FindCutSeams(const std::vector<LevelPart>& full)
{
    // (position bits, part, vertex), sorted by position: equal positions stand together.
    struct Corner {
        uint32_t bits[3];
        uint32_t part, vertex;
    };
    std::vector<Corner> all;
    for (uint32_t p = 0; p < full.size(); ++p)
        for (uint32_t v = 0; v < full[p].level->vertex_count; ++v) {
            Corner c;
            std::memcpy(c.bits, &full[p].level->positions[3 * v], sizeof c.bits);
            c.part = p;
            c.vertex = v;
            all.push_back(c);
        }
    // Comparing bit patterns as integers gives no spatial order, but it is enough to bring
    // identical positions together for the grouping below.
    std::sort(all.begin(), all.end(), [](const Corner& a, const Corner& b) {
        return std::tie(a.bits[0], a.bits[1], a.bits[2], a.part) < std::tie(b.bits[0], b.bits[1], b.bits[2], b.part);
    });
    CutSeams seams;
    seams.position.resize(full.size());
    for (uint32_t p = 0; p < full.size(); ++p)
        seams.position[p].resize(full[p].level->vertex_count);
    // Each run of equal positions gets the next position number, which is the size of `on_cut`
    // before its entry is added. A run is on a cut when some vertex in it comes from another part
    // than the first; duplicates within one part, as at a texture seam, do not make it one.
    for (size_t i = 0; i < all.size();) {
        size_t end = i;
        bool shared = false;
        while (end < all.size() && std::memcmp(all[end].bits, all[i].bits, sizeof all[i].bits) == 0) {
            shared |= all[end].part != all[i].part;
            seams.position[all[end].part][all[end].vertex] = (uint32_t)seams.on_cut.size();
            ++end;
        }
        seams.on_cut.push_back(shared);
        i = end;
    }
    // CutEdges reads `position` and `on_cut`, so both must be complete by now.
    const std::vector<uint64_t> edges = CutEdges(seams, full);
    // A run of equal keys is counted at its first entry, and a key without a twin is a border.
    // Keys 5, 5, 9 give one cut edge and the border edge 9. Border edges are appended in ascending
    // order, which the binary search in CutGapEdges relies on.
    for (size_t i = 0; i < edges.size(); ++i) {
        const bool first = i == 0 || edges[i - 1] != edges[i];
        const bool last = i + 1 == edges.size() || edges[i + 1] != edges[i];
        if (first && !last)
            ++seams.cut_edges;
        else if (first && last)
            seams.border_edges.push_back(edges[i]);
    }
    return seams;
}

// `level` must list the parts in the order FindCutSeams saw them, since the position tables are
// looked up by part index. Keys 5, 5, 8, 9 with 9 a border edge at full detail give one gap, the
// 8.
uint32_t CutGapEdges(const CutSeams& seams, const std::vector<LevelPart>& level)
{
    const std::vector<uint64_t> edges = CutEdges(seams, level);
    uint32_t gaps = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        gaps += (i == 0 || edges[i - 1] != edges[i]) && (i + 1 == edges.size() || edges[i + 1] != edges[i]) &&
            !std::binary_search(seams.border_edges.begin(), seams.border_edges.end(), edges[i]);
    return gaps;
}
