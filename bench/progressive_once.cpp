// One conversion of the benchmark's real mesh at the format's limit (polygon_mesh.off cropped
// to 65535 indices), with the benchmark's parameters written out, so that an instruction
// count of PM_Convert (bench/instructions) measures the same work from one build to the
// next. `progressive_once N [mesh]` converts N times (the first conversion grows the
// library's storage, the later ones reuse it) and prints the tables' checksum; the mesh is
// the real one, or one of the benchmark's high-degree meshes: soup (2,000 vertices, 20,000
// triangles), cone or fan (21,845 triangles around one vertex), cone-nan (the cone with one
// corner that is not a number).
#include "TestMeshes.h"

#include <cinttypes>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1;
    const char* which = argc > 2 ? argv[2] : "real";
    TestMesh mesh;
    if (std::strcmp(which, "soup") == 0) {
        mesh = Soup(2000, 20000, 0, 5);
    } else if (std::strcmp(which, "cone") == 0 || std::strcmp(which, "cone-nan") == 0) {
        mesh = Hub(21846, 0.5f, false, 0);
        if (std::strcmp(which, "cone-nan") == 0)
            mesh.xyz[3 * 10000 + 1] = NAN;
    } else if (std::strcmp(which, "fan") == 0) {
        mesh = Hub(21846, 0.0f, false, 0);
    } else {
        TestMesh full;
        if (!LoadOff(MeshPath("polygon_mesh.off"), full)) {
            std::fprintf(stderr, "progressive_once: cannot read %s\n", MeshPath("polygon_mesh.off").c_str());
            return 1;
        }
        mesh = Crop(full, 16344, 65536 / 3);
    }
    Parameters params;
    params.uv_count = 0;
    params.uv_mask = 0xFFFFFFFFu;
    params.min_vertex_count = 0;
    params.uv_power = 1.0f;
    params.length_power = 1.0f;
    params.curvature_power = 1.0f;
    params.border_angle = 90.0f;
    params.border_tolerance = 1.0f;
    params.max_keep_ratio = 1.0f;
    Tables tables;
    for (int run = 0; run < runs; ++run)
        tables = RunLibrary(mesh, params);
    std::printf("%u indices, result %d, checksum %016" PRIx64 "\n", (unsigned)mesh.indices.size(), tables.result,
                Checksum(tables));
    return tables.result < 0 ? 1 : 0;
}
