// qxProgressive: progressive meshes by repeated half-edge collapse.
//
// PM_Convert reads top to bottom as the algorithm: link the triangles (BuildMesh), mark
// border and locked vertices (ClassifyVertices), price every vertex's cheapest collapse and
// remove the vertices one by one, cheapest first (BuildCollapseOrder), and turn the
// resulting order and collapse tree into the output tables (BuildOutputTables). Each stage
// takes the parts of the conversion's state it reads and writes (Conversion.h); the library
// keeps that state, and the records its exports fill, for as long as it is loaded.
//
// The tables are fixed to the bit by every tie and rounding rule. Their plain statement is
// the literal reading in progressive/reference/LiteralProgressive.cpp, with a table at its
// head of every rule and the test that pins it; the cost's roundings are written once, in
// CostRules.h. What the files add to that reading is speed, with the same results:
// - MeshModel.h: the mesh in flat arrays indexed by creation position, each vertex's
//   neighbour and face lists in two list pools sized before the collapse loop, so that the
//   loop allocates nothing; 16-bit entries, a short list searched whole in one SSE2 compare,
//   a hub's long lists searched many entries a step and moved as blocks.
// - VertexPricing.h: a vertex with at most 48 triangles (nearly every vertex of a real mesh)
//   priced whole from a table of its face terms, filled in SSE2 lanes.
// - ManyFacePricing.h: a vertex with more (a pole, a fan's centre, a cone's tip, a dense
//   soup's vertices) priced over the distinct values of its normals, updated from what each
//   collapse changed, and not priced at all while its result stands or a lower bound of its
//   cost stays above the next vertex to remove.
// - CollapseOrder.h: the next vertex to remove from an indexed heap on (stored cost, creation
//   position), which picks what the literal scan picks.
// - OutputTables.h: the tables in a few passes over the buffer instead of one per vertex.
// Every array keeps its storage between conversions and is released when the library is
// unloaded, but for the scratch that a vertex with thousands of triangles made large,
// released after the collapse loop.
//
// The SSE2 paths have whole scalar twins beside them, chosen by one switch (QX_SSE2, see
// CMakeLists.txt); the tests run both against the same golden checksums.
#include "qxProgressive.h"

#include "Conversion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qx {
namespace {

constexpr uint32_t kMaxPairs = 16;  // texture pairs a vertex holds
constexpr uint32_t kMinIndices = 96;
constexpr uint32_t kVertexBlock = 4096;

// What PM_Init stores.
struct Parameters {
    uint32_t uv_count;
    uint32_t uv_mask;
    uint32_t min_vertex_count;
    float uv_power;
    float length_power;
    float curvature_power;
    float border_cos;
    float border_tolerance;
    float max_keep_ratio;
};

// The library-global storage: one mesh, one caller at a time. It lives as long as the
// library, so that every array keeps its capacity from one conversion to the next.
struct Library {
    Parameters params = {};
    std::vector<std::unique_ptr<Vertex[]>> vertex_blocks;  // the records, which never move
    std::vector<Vertex*> vertices;                         // creation order
    std::vector<P_UV> vertex_pairs;                        // per vertex, the pairs that uv_mask selects, in order
    uint32_t selected_pairs = 0;                           // how many that is, per vertex
    bool unconvertible = false;                            // a vertex broke the numbering or the vertex limit
    std::vector<uint16_t> permutation;
    std::vector<Vsplit> splits;
    std::vector<uint16_t> fixes;
    Conversion conversion;
};

Library g_library;

void EmptyMesh(Library& library)
{
    library.vertices.clear();
    library.vertex_pairs.clear();  // keeps its storage
    library.conversion.mesh.triangles.clear();
    library.unconvertible = false;
}

}  // namespace
}  // namespace qx

using namespace qx;

extern "C" {

PM_API void PM_CALL PM_Init(uint32_t uv_count, uint32_t uv_mask, uint32_t min_vertex_count, float uv_power,
                            float length_power, float curvature_power, float border_angle, float border_tolerance,
                            float max_keep_ratio)
{
    Library& library = g_library;
    Parameters& params = library.params;
    params.uv_count = std::min(uv_count, kMaxPairs);
    params.uv_mask = uv_mask;
    params.min_vertex_count = min_vertex_count;
    params.uv_power = uv_power;
    params.length_power = length_power;
    params.curvature_power = curvature_power;
    params.border_cos = (float)std::cos((double)border_angle * (double)kDegreesToRadians);
    params.border_tolerance = border_tolerance;
    params.max_keep_ratio = max_keep_ratio;
    library.selected_pairs = 0;
    for (uint32_t i = 0; i < params.uv_count; ++i)
        library.selected_pairs += (uv_mask >> i) & 1u;
    EmptyMesh(library);
    library.permutation.clear();
    library.splits.clear();
    library.fixes.clear();
}

// The index buffer names vertices by creation position and the permutation is indexed by
// `index`, so a vertex whose `index` is not its creation position would leave no valid
// permutation. Such a vertex, like one past the 16-bit limit, is not stored: the call
// returns null and the mesh stays unconvertible until the next PM_Init, so a caller never
// gets tables that silently disagree with its vertex buffer.
PM_API void* PM_CALL PM_CreateVertex(float x, float y, float z, int32_t index, const P_UV* uv)
{
    Library& library = g_library;
    const uint32_t position = (uint32_t)library.vertices.size();
    if (library.unconvertible || position >= kMaxVertices || index != (int32_t)position) {
        library.unconvertible = true;
        return nullptr;
    }
    const uint32_t block = position / kVertexBlock;
    if (block == library.vertex_blocks.size())
        library.vertex_blocks.push_back(std::make_unique<Vertex[]>(kVertexBlock));
    Vertex* vertex = &library.vertex_blocks[block][position % kVertexBlock];
    vertex->position = {x, y, z};
    for (uint32_t i = 0; i < library.params.uv_count; ++i)
        if ((library.params.uv_mask >> i) & 1u)
            library.vertex_pairs.push_back(uv != nullptr ? uv[i] : P_UV{0.0f, 0.0f});
    vertex->index = index;
    library.vertices.push_back(vertex);
    return vertex;
}

PM_API int32_t PM_CALL PM_Convert(uint16_t* indices, uint32_t index_count, PM_Result* result)
{
    if (result == nullptr)
        return -1;
    *result = PM_Result{};
    if (index_count < kMinIndices)
        return -1;

    // Refusals that leave everything as it was, the vertices included.
    Library& library = g_library;
    const Parameters& params = library.params;
    const uint32_t vertex_count = (uint32_t)library.vertices.size();
    if (indices == nullptr || library.unconvertible || index_count > kMaxIndices)
        return -1;
    const uint32_t triangle_count = index_count / 3;  // spare entries are ignored
    const uint32_t used = 3 * triangle_count;
    for (uint32_t i = 0; i < used; ++i)
        if (indices[i] >= vertex_count)
            return -1;

    Conversion& c = library.conversion;
    // Neighbour entries hold T^uv_power and L^length_power when both powers are 0 or 1 (the
    // factor is then 1 or the float itself), else T and L, whose powers the cost takes.
    c.rules = {params.uv_power, params.length_power, params.curvature_power,
               (params.uv_power == 0.0f || params.uv_power == 1.0f) &&
                   (params.length_power == 0.0f || params.length_power == 1.0f)};
    PreparePricing(c.scratch, vertex_count);
    BuildMesh(c.mesh, c.rules, library.vertices.data(), library.vertex_pairs.data(), library.selected_pairs, indices,
              triangle_count, vertex_count, c.scratch.neighbour_slot.data(), c.scratch.side_count.data());
    PrepareManyFacePricing(c.many, vertex_count);
    c.affected.resize(vertex_count);
    const uint32_t locked_count = ClassifyVertices(c.mesh, params.border_cos, params.border_tolerance);
    const uint32_t min_vertices = std::max(params.min_vertex_count, locked_count);
    if ((double)min_vertices / (double)vertex_count > (double)params.max_keep_ratio) {
        EmptyMesh(library);
        return -1;
    }

    BuildCollapseOrder(c, library.permutation, c.parent_map);

    c.renumbered.resize(used);
    for (uint32_t i = 0; i < used; ++i)
        c.renumbered[i] = library.permutation[indices[i]];

    // The tables are built from the renumbered copy, and the caller's buffer is written only
    // once every check has passed, so that a refusal leaves it as it was.
    const int32_t coarsest = BuildOutputTables(c.renumbered.data(), used, c.parent_map.data(), vertex_count,
                                               min_vertices, c.output, indices, library.splits, library.fixes);
    EmptyMesh(library);
    if (coarsest < 0) {
        library.permutation.clear();
        library.splits.clear();
        library.fixes.clear();
        return -1;
    }

    result->permutation = library.permutation.data();
    result->permutation_count = (int32_t)library.permutation.size();
    result->splits = library.splits.data();
    result->split_count = (int32_t)library.splits.size();
    result->fixes = library.fixes.data();
    result->fix_count = (int32_t)library.fixes.size();
    // A count of 2^31 or more does not fit the signed field, where it would read as a
    // negative number of vertices; the coarsest level then holds every vertex.
    result->min_vertices = min_vertices > (uint32_t)INT32_MAX ? (int32_t)vertex_count : (int32_t)min_vertices;
    return coarsest;
}

}  // extern "C"
