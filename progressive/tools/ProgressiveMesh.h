// A converted mesh: everything PM_Convert hands back, with the vertices in the new order,
// copied out of the library so that it outlives the next conversion.
#pragma once

#include "IndexedMesh.h"
#include "Parameters.h"
#include "qxProgressive.h"

#include <cstdint>
#include <string>
#include <vector>

// The 16-bit vertex numbers and fix positions bound a mesh.
constexpr uint32_t kMaxVertices = 65536;
constexpr uint32_t kMaxIndexEntries = 65536;
constexpr uint32_t kMinIndexEntries = 96;  // the library converts 32 triangles or more

struct ProgressiveMesh {
    Parameters parameters;
    uint32_t uv_count = 0;
    uint32_t min_vertices = 0;        // as the library reports it; may exceed the vertex count
    uint32_t coarse_index_count = 0;  // the active length of the coarsest level
    std::vector<float> positions;     // x, y, z per vertex, in the new order
    std::vector<float> uvs;           // uv_count pairs per vertex, in the new order
    std::vector<uint16_t> indices;    // the whole rewritten buffer, left at the coarsest level
    std::vector<Vsplit> splits;
    std::vector<uint16_t> fixes;
    std::vector<uint16_t> permutation;  // new number of every vertex of the source mesh
    // From the source mesh, not from the library (a .qxpm file holds none of them):
    std::vector<float> normals;                // x, y, z per vertex in the new order; empty: none
    std::vector<Material> materials;           // empty: one plain material
    std::vector<uint32_t> triangle_materials;  // per triangle position of the buffer

    uint32_t VertexCount() const { return (uint32_t)(positions.size() / 3); }
    uint32_t TriangleCount() const { return (uint32_t)(indices.size() / 3); }
    // Vertex count of the coarsest level that the tables reach.
    uint32_t CoarsestVertexCount() const { return min_vertices < VertexCount() ? min_vertices : VertexCount(); }
};

// Runs the library on `mesh`. On refusal the message says why: beyond the 16-bit limits,
// too few triangles, the keep ratio, or a split of more than 255 entries.
bool ConvertMesh(const IndexedMesh& mesh, const Parameters& parameters, ProgressiveMesh* out, std::string* error);

// Gives `pm`, converted from `mesh` (by ConvertMesh or read back from its .qxpm file), the
// normals and materials of `mesh`, following each triangle to its position in the buffer.
// False with a message when the tables do not belong to `mesh`.
bool AttachSourceAttributes(const IndexedMesh& mesh, ProgressiveMesh* pm, std::string* error);

// One level: the first `vertex_count` vertices and the active range with the splits applied.
struct Level {
    uint32_t vertex_count = 0;
    uint32_t uv_count = 0;
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;
    std::vector<float> normals;                // per vertex, when the source has them
    std::vector<uint32_t> triangle_materials;  // per triangle, when the source has them
    uint32_t TriangleCount() const { return (uint32_t)(indices.size() / 3); }
};

// The level with `vertex_count` vertices, clamped between the coarsest and the whole mesh.
Level ExtractLevel(const ProgressiveMesh& pm, uint32_t vertex_count);

// Checks that the tables are consistent and that refining by every split and then
// coarsening by every split gives the coarse buffer back. False with a message when not.
bool CheckRoundTrip(const ProgressiveMesh& pm, std::string* error);
