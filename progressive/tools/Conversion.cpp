// Running the library on one welded mesh, and saying why when it refuses.
//
// PM_Convert reports every refusal with the same -1. qxpm checks the limits it can check
// beforehand (16-bit counts, 32 triangles), and after a refusal converts once more with no
// keep-ratio limit: if that succeeds the ratio was the reason (and the second run tells how
// many vertices the coarsest level keeps), otherwise a split needs more than 255 entries.
#include "ProgressiveMesh.h"

#include "TriangleMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One full run of the library; `buffer` is rewritten in place.
int32_t RunLibrary(const IndexedMesh& mesh, const Parameters& p, std::vector<uint16_t>* buffer, PM_Result* result)
{
    // The parameters go in before any vertex is created. ConvertMesh may run this function twice,
    // so each run sets them and creates all the vertices again.
    InitLibrary(p);
    std::vector<P_UV> pairs(p.uv_count);
    // The stride follows the mesh's pair count, not the requested one, because the mesh may carry
    // more pairs than are converted. With three pairs in the mesh the stride is 6, and pair 1 of
    // vertex 4 is read from entries 26 and 27. The requested count must not exceed the mesh's.
    const uint32_t stride = 2 * mesh.uv_count;
    for (uint32_t i = 0; i < mesh.VertexCount(); ++i) {
        for (uint32_t c = 0; c < p.uv_count; ++c)
            pairs[c] = P_UV{mesh.uvs[stride * i + 2 * c], mesh.uvs[stride * i + 2 * c + 1]};
        const float* xyz = &mesh.positions[3 * i];
        if (!PM_CreateVertex(xyz[0], xyz[1], xyz[2], (int32_t)i, pairs.data()))
            return -1;
    }
    // Refilled from the mesh on each run, since PM_Convert overwrites the buffer. The narrowing to
    // 16 bits relies on ConvertMesh having checked the vertex count first.
    buffer->assign(mesh.indices.begin(), mesh.indices.end());
    return PM_Convert(buffer->data(), (uint32_t)buffer->size(), result);
}

// All arguments are doubles, so counts are printed with %.0f; arguments the format doesn't use are
// ignored. Text beyond 255 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

}  // namespace

// Returns false with the reason in *error. *out stays untouched while the conversion itself can
// still be refused, but is already filled if attaching the source attributes fails at the end.
bool ConvertMesh(const IndexedMesh& mesh, const Parameters& parameters, ProgressiveMesh* out, std::string* error)
{
    const uint32_t n = mesh.VertexCount();
    const size_t entries = mesh.indices.size();
    if (n > kMaxVertices || entries > kMaxIndexEntries) {
        *error = Format("%.0f vertices and %.0f index entries (%.0f triangles) after welding; "
                        "a progressive mesh holds at most %.0f of each (16-bit vertex numbers "
                        "and fix positions)",
                        n, (double)entries, entries / 3.0, kMaxVertices);
        return false;
    }
    if (entries < kMinIndexEntries) {
        *error = Format("only %.0f triangles; the library converts meshes of %.0f triangles or more", entries / 3.0,
                        kMinIndexEntries / 3);
        return false;
    }

    std::vector<uint16_t> buffer;
    PM_Result result;
    const int32_t coarse = RunLibrary(mesh, parameters, &buffer, &result);
    if (coarse < 0) {
        Parameters unlimited = parameters;
        unlimited.max_keep_ratio = INFINITY;
        // This run overwrites result, so min_vertices in the message is the count the unlimited
        // conversion reached. Its tables are not kept: the function still fails.
        if (RunLibrary(mesh, unlimited, &buffer, &result) >= 0) {
            *error = Format("refused by the keep ratio: the coarsest level would keep %.0f of %.0f "
                            "vertices (%.3g of them; the locked border vertices or "
                            "--min-vertex-count), more than --max-keep-ratio %g",
                            result.min_vertices, n, (double)result.min_vertices / n, parameters.max_keep_ratio);
        } else {
            // Counts index entries per input vertex, so a triangle naming a vertex twice counts
            // twice. On a tie max_element returns the first, hence the lowest vertex number.
            std::vector<uint32_t> corners(n, 0);
            for (uint32_t v : mesh.indices)
                ++corners[v];
            const auto top = std::max_element(corners.begin(), corners.end());
            *error = Format("refused: a vertex split would need more than 255 new triangles or "
                            "fix entries (the format's 8-bit counts); the most triangles at one "
                            "vertex are %.0f, at vertex %.0f",
                            *top, (double)(top - corners.begin()));
        }
        return false;
    }

    ProgressiveMesh& pm = *out;
    pm = ProgressiveMesh();
    pm.parameters = parameters;
    pm.uv_count = parameters.uv_count;
    pm.min_vertices = (uint32_t)result.min_vertices;
    pm.coarse_index_count = (uint32_t)coarse;
    pm.indices = buffer;
    pm.splits.assign(result.splits, result.splits + result.split_count);
    pm.fixes.assign(result.fixes, result.fixes + result.fix_count);
    pm.permutation.assign(result.permutation, result.permutation + result.permutation_count);
    pm.positions.resize(3 * (size_t)n);
    pm.uvs.resize(2 * (size_t)pm.uv_count * n);
    for (uint32_t i = 0; i < n; ++i) {
        // permutation[i] is the new number of input vertex i. If permutation[5] is 2, floats 15 to
        // 17 of the input positions move to 6 to 8.
        const uint32_t to = pm.permutation[i];
        std::copy_n(&mesh.positions[3 * i], 3, &pm.positions[3 * to]);
        // Source and target have different strides when the mesh carries more pairs than were
        // converted. With three pairs in the mesh and two kept, pair 1 of vertex 4 moving to
        // vertex 1 goes from offset 26 to offset 6.
        for (uint32_t c = 0; c < pm.uv_count; ++c)
            std::copy_n(&mesh.uvs[2 * (mesh.uv_count * i + c)], 2, &pm.uvs[2 * (pm.uv_count * to + c)]);
    }
    // Normals and materials never pass through the library, so they are carried over afterwards by
    // way of the finished tables.
    return AttachSourceAttributes(mesh, &pm, error);
}

bool AttachSourceAttributes(const IndexedMesh& mesh, ProgressiveMesh* pm, std::string* error)
{
    const uint32_t n = mesh.VertexCount();
    // The loops below index the permutation by input vertex, so its size must match before
    // anything is copied.
    if (pm->permutation.size() != n || pm->indices.size() != mesh.indices.size()) {
        *error = "the progressive mesh was not made from this mesh";
        return false;
    }
    pm->materials = mesh.materials;
    // Cleared first, so that normals from an earlier call don't survive when this mesh has none.
    pm->normals.clear();
    if (!mesh.normals.empty()) {
        pm->normals.resize(3 * (size_t)n);
        for (uint32_t i = 0; i < n; ++i)
            std::copy_n(&mesh.normals[3 * i], 3, &pm->normals[3 * pm->permutation[i]]);
    }
    pm->triangle_materials.clear();
    if (mesh.triangle_materials.empty())
        return true;  // one material throughout
    // Conversion reorders the triangles, so their materials can't be copied by position. The level
    // with all vertices is extracted and its triangles are matched to the input's through the
    // permutation, which requires the splits, fixes and indices to be in place already.
    if (!FollowTriangleMaterials(mesh.indices, mesh.triangle_materials, pm->permutation,
                                 ExtractLevel(*pm, pm->VertexCount()).indices, &pm->triangle_materials)) {
        *error = "a triangle of the progressive mesh is none of the input's";
        return false;
    }
    return true;
}
