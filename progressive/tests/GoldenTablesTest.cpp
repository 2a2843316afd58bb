// Checksums of the complete tables (return value, permutation, splits, fixes, rewritten
// buffer) for fixed meshes and parameters. The constants come from the Linux x86-64 build;
// the 32-bit Windows DLL, run under Wine, must reproduce every one of them bit for bit.
#include "TableInvariants.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>

namespace {

// Each case pairs a mesh builder and a parameter set with the checksum their tables must have. The
// loop in the first test builds the mesh, runs the library on it, replays the tables for
// consistency and only then compares the checksum, so a mismatch with consistent tables means
// different output rather than broken output.
struct GoldenCase {
    const char* name;
    std::function<bool(TestMesh&)> make;  // false: the mesh file is missing
    Parameters params;
    uint64_t checksum;
};

// The nine values are positional and six of them are floats, so two swapped arguments still
// compile and show up only as a wrong checksum. The noisy terrain case, for example, sets uv_power
// 0.5, length_power 1, curvature_power 0.25, border_angle 160, border_tolerance 0.01 and
// max_keep_ratio 0.5.
Parameters With(uint32_t uv_count, uint32_t uv_mask, uint32_t min_vertex_count, float uv_power, float length_power,
                float curvature_power, float border_angle, float border_tolerance, float max_keep_ratio)
{
    Parameters p;
    p.uv_count = uv_count;
    p.uv_mask = uv_mask;
    p.min_vertex_count = min_vertex_count;
    p.uv_power = uv_power;
    p.length_power = length_power;
    p.curvature_power = curvature_power;
    p.border_angle = border_angle;
    p.border_tolerance = border_tolerance;
    p.max_keep_ratio = max_keep_ratio;
    return p;
}

bool Everything(TestMesh& mesh)
{
    // Every call edits the same mesh, so later steps work on what earlier ones added. The shuffle
    // comes last so that it covers the added triangles as well as the grid's own. The expected
    // constant belongs to this exact sequence and these arguments.
    mesh = Grid(18, 15, 16, 31, 0.3f, 1.0f, true);
    AddDuplicates(mesh, 12, 32);
    AddDegenerateTriangles(mesh, 6, 33);
    AddZeroAreaTriangles(mesh, 6, 34);
    AddUnusedVertices(mesh, 5, 35);
    AddFins(mesh, 6, 36);
    ShuffleTriangles(mesh, 37);
    return true;
}

bool Homer(TestMesh& mesh)
{
    if (!LoadOff(MeshPath("homer.off"), mesh))
        return false;
    // The case's parameters ask for one pair, so the mesh is given its pairs after loading.
    SetPairs(mesh, 1, 1);
    return true;
}

bool PolygonMeshAtTheLimit(TestMesh& mesh)
{
    TestMesh full;
    if (!LoadOff(MeshPath("polygon_mesh.off"), full))
        return false;
    // The integer division gives 21845 triangles, which is 65535 indices, the largest multiple of
    // three below 65536.
    mesh = Crop(full, 16344, 65536 / 3);
    return true;
}

const GoldenCase kCases[] = {
    {"open grid, two pairs",
     [](TestMesh& m) {
         m = Grid(20, 20, 2, 1, 0.3f, 1.0f, false);
         return true;
     },
     With(2, 3, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f), 0x3e61c8a13b3fb5bbull},
    {"flat regular grid",
     [](TestMesh& m) {
         m = Grid(16, 16, 0, 2, 0.0f, 0.0f, false);
         return true;
     },
     With(0, 0, 0, 1.0f, 1.0f, 1.0f, 45.0f, 0.5f, 1.0f), 0x1509bef9c8a2a567ull},
    {"sphere, shaped powers",
     [](TestMesh& m) {
         m = Sphere(8, 1, 3, 0.05f);
         return true;
     },
     With(1, 1, 10, 1.0f, 0.5f, 2.0f, 90.0f, 1.0f, 1.0f), 0xbd9c806962d51561ull},
    {"torus, masked pairs",
     [](TestMesh& m) {
         // Mask 5 is binary 101: of the three pairs, bits 0 and 2 are set and bit 1 is clear.
         m = Torus(16, 10, 3, 4);
         return true;
     },
     With(3, 5, 0, 1.5f, 1.5f, 1.5f, 120.0f, 0.1f, 1.0f), 0x7cc7ca61d1a4ce39ull},
    {"noisy terrain",
     [](TestMesh& m) {
         // The one case with a keep ratio below 1. The test also demands a non-negative result, so
         // the coarsest level must stay within half of the vertices or the conversion is refused.
         m = Terrain(30, 30, 1, 5, 6.0f);
         return true;
     },
     With(1, 1, 50, 0.5f, 1.0f, 0.25f, 160.0f, 0.01f, 0.5f), 0x5f7d52777fb9a771ull},
    {"triangle soup, negative powers",
     [](TestMesh& m) {
         m = Soup(60, 200, 2, 6);
         return true;
     },
     With(2, 3, 0, -1.0f, 2.0f, -0.5f, 30.0f, 1e9f, 1.0f), 0x3c44dcc910a89852ull},
    {"coincident vertices",
     [](TestMesh& m) {
         m = SnappedGrid(14, 12, 2, 2, 7);
         return true;
     },
     With(2, 3, 0, -1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f), 0xbf6901e86a15740full},
    {"everything, 20 pairs asked", Everything, With(20, 0xFFFFFFFFu, 3, 1.0f, 1.0f, 1.0f, 179.0f, 0.05f, 1.0f),
     0x3f6bef58b0ccffc2ull},
    {"sphere at the limit",
     [](TestMesh& m) {
         m = Sphere(42, 0, 8, 0.0f);
         return true;
     },
     With(0, 0, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f), 0x60c907bc45377e51ull},
    {"terrain at the limit",
     [](TestMesh& m) {
         m = Terrain(104, 104, 2, 9, 10.0f);
         return true;
     },
     With(2, 3, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f), 0x3d98a70409e00fa6ull},
    {"cone tip in 600 triangles",
     [](TestMesh& m) {
         m = Hub(600, 0.3f, false, 1);
         return true;
     },
     With(1, 1, 0, 1.0f, 1.0f, 1.5f, 150.0f, 0.2f, 1.0f), 0x892e0e3baee6a148ull},
    {"dense soup",
     [](TestMesh& m) {
         m = Soup(40, 700, 1, 11);
         return true;
     },
     With(1, 1, 0, 0.5f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f), 0xd1c2726b774d631eull},
    {"homer.off", Homer, With(1, 1, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f), 0x5db427ba13ea58caull},
    {"polygon_mesh.off, cropped to 65535 indices", PolygonMeshAtTheLimit,
     With(0, 0, 0, 1.0f, 1.0f, 1.0f, 120.0f, 2.0f, 1.0f), 0xb4e8c60d040a3d8aull},
};

TEST(GoldenTables, MatchTheLinuxBuild)
{
    int checked = 0;
    for (const GoldenCase& c : kCases) {
        TestMesh mesh;
        if (!c.make(mesh))
            continue;  // a mesh file that is not here
        const Tables tables = RunLibrary(mesh, c.params);
        EXPECT_GE(tables.result, 0) << c.name;
        EXPECT_TRUE(TablesAreConsistent(mesh, tables)) << c.name;
        // Two characters of prefix, sixteen digits and the terminator fit easily. The text has the
        // form of the table's constants, so a failure message can be compared with them directly.
        char actual[32];
        std::snprintf(actual, sizeof actual, "0x%016" PRIx64, Checksum(tables));
        EXPECT_EQ(Checksum(tables), c.checksum) << c.name << ": " << actual;
        ++checked;
    }
    // Twelve of the fourteen cases are generated in memory and two need mesh files. The floor of
    // ten lets both files be absent, yet fails if the loop skips much more than that.
    EXPECT_GE(checked, 10);
}

// The whole polygon_mesh.off has more than 65536 indices and is refused.
TEST(GoldenTables, FullPolygonMeshIsRefused)
{
    TestMesh full;
    if (!LoadOff(MeshPath("polygon_mesh.off"), full))
        GTEST_SKIP() << "no " << MeshPath("polygon_mesh.off");
    // This must hold first, otherwise the -1 below could not be put down to the size of the mesh.
    ASSERT_GT(full.indices.size(), 65536u);
    Parameters params;
    const Tables t = RunLibrary(full, params);
    EXPECT_EQ(t.result, -1);
    // A refusal must leave the caller's indices as they were.
    EXPECT_EQ(t.buffer, full.indices);
}

}  // namespace
