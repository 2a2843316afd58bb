// PM_Convert through the exported functions: refusals and what they leave, the limits of
// the tables, classification seen through min_vertices, the order of vertices without
// triangles and of degenerate triangles, texture pairs, spare entries, repeated conversions.
#include "TableInvariants.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

void CreateVertices(const TestMesh& mesh)
{
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
        const P_UV* uv = mesh.uv_pairs != 0 ? &mesh.uv[(size_t)v * mesh.uv_pairs] : nullptr;
        ASSERT_NE(PM_CreateVertex(mesh.xyz[3 * v], mesh.xyz[3 * v + 1], mesh.xyz[3 * v + 2], (int32_t)v, uv), nullptr);
    }
}

// A result block full of garbage, to see that a call zeroes it.
PM_Result GarbageResult()
{
    PM_Result r;
    std::memset(&r, 0xAB, sizeof r);
    return r;
}

bool IsZero(const PM_Result& r)
{
    return r.permutation == nullptr && r.permutation_count == 0 && r.splits == nullptr && r.split_count == 0 &&
        r.fixes == nullptr && r.fix_count == 0 && r.min_vertices == 0;
}

TestMesh SmallGrid()
{
    return Grid(6, 6, 0, 1, 0.0f, 0.0f, false);  // 49 vertices, 72 triangles
}

// Refusals before anything changes: the result is zero, the buffer as it was, and the
// created vertices stay, so the same vertices convert once the buffer is put right.
TEST(Refusals, LeaveTheBufferAndTheVertices)
{
    const TestMesh mesh = SmallGrid();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint16_t>&, uint32_t&)> spoil;
    };
    const Case cases[] = {
        {"95 indices", [](std::vector<uint16_t>&, uint32_t& count) { count = 95; }},
        {"an index equal to the vertex count",
         [&](std::vector<uint16_t>& b, uint32_t&) { b[100] = (uint16_t)mesh.VertexCount(); }},
        {"an index far above the vertex count", [](std::vector<uint16_t>& b, uint32_t&) { b[215] = 65535; }},
        {"more than 65536 indices",
         [](std::vector<uint16_t>& b, uint32_t& count) {
             const std::vector<uint16_t> triangles(b);
             while (b.size() <= 65536)
                 b.insert(b.end(), triangles.begin(), triangles.end());
             count = (uint32_t)b.size();
         }},
    };
    for (const Case& c : cases) {
        PM_Init(0, 0, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f);
        CreateVertices(mesh);
        std::vector<uint16_t> buffer = mesh.indices;
        uint32_t count = (uint32_t)buffer.size();
        c.spoil(buffer, count);
        const std::vector<uint16_t> before = buffer;
        PM_Result result = GarbageResult();
        EXPECT_EQ(PM_Convert(buffer.data(), count, &result), -1) << c.name;
        EXPECT_TRUE(IsZero(result)) << c.name;
        EXPECT_EQ(buffer, before) << c.name;

        buffer = mesh.indices;
        EXPECT_GE(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), 0) << c.name;
        EXPECT_EQ(result.permutation_count, (int32_t)mesh.VertexCount()) << c.name;
    }
    std::vector<uint16_t> buffer = mesh.indices;
    EXPECT_EQ(PM_Convert(buffer.data(), (uint32_t)buffer.size(), nullptr), -1);
    PM_Result result = GarbageResult();
    EXPECT_EQ(PM_Convert(nullptr, 300, &result), -1);
    EXPECT_TRUE(IsZero(result));
}

TEST(Refusals, NinetySixIndicesAreEnough)
{
    const TestMesh mesh = Grid(4, 4, 0, 1, 0.0f, 0.0f, false);
    ASSERT_EQ(mesh.indices.size(), 96u);
    Parameters params;
    const Tables t = RunLibrary(mesh, params);
    EXPECT_GE(t.result, 0);
    EXPECT_TRUE(TablesAreConsistent(mesh, t));
}

// An index that is not the creation position, or a vertex past 65536, gets a null handle
// and the mesh cannot be converted until PM_Init starts over.
TEST(Refusals, VertexNumberingMustFollowCreationOrder)
{
    const TestMesh mesh = SmallGrid();
    struct Case {
        const char* name;
        uint32_t at;    // creation position of the offending vertex
        int32_t index;  // the index it is given
    };
    const Case cases[] = {
        {"index one too high", 10, 11},
        {"index given twice", 10, 9},
        {"negative index", 0, -1},
    };
    for (const Case& c : cases) {
        PM_Init(0, 0, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f);
        for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
            const int32_t index = v == c.at ? c.index : (int32_t)v;
            void* handle = PM_CreateVertex(mesh.xyz[3 * v], mesh.xyz[3 * v + 1], mesh.xyz[3 * v + 2], index, nullptr);
            EXPECT_EQ(handle == nullptr, v >= c.at) << c.name << " vertex " << v;
        }
        std::vector<uint16_t> buffer = mesh.indices;
        PM_Result result = GarbageResult();
        EXPECT_EQ(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), -1) << c.name;
        EXPECT_TRUE(IsZero(result)) << c.name;
        EXPECT_EQ(buffer, mesh.indices) << c.name;
    }
    // PM_Init starts over.
    Parameters params;
    EXPECT_GE(RunLibrary(mesh, params).result, 0);
}

TEST(Refusals, AtMost65536Vertices)
{
    TestMesh mesh = SmallGrid();
    AddUnusedVertices(mesh, 65536 - mesh.VertexCount(), 3);
    ASSERT_EQ(mesh.VertexCount(), 65536u);
    Parameters params;
    const Tables t = RunLibrary(mesh, params);  // the largest numbers fit 16 bits
    ASSERT_GE(t.result, 0);
    EXPECT_TRUE(TablesAreConsistent(mesh, t));

    PM_Init(0, 0, 0, 1.0f, 1.0f, 1.0f, 90.0f, 1.0f, 1.0f);
    CreateVertices(mesh);
    EXPECT_EQ(PM_CreateVertex(0.0f, 0.0f, 0.0f, 65536, nullptr), nullptr);
    std::vector<uint16_t> buffer = mesh.indices;
    PM_Result result = GarbageResult();
    EXPECT_EQ(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), -1);
    EXPECT_TRUE(IsZero(result));
}

// The keep ratio: equal is accepted; above refuses and empties the vertices, so the next
// mesh starts at creation position 0 without PM_Init.
TEST(Refusals, KeepRatioAboveTheLimit)
{
    const TestMesh mesh = Grid(7, 7, 0, 1, 0.0f, 0.0f, false);  // 64 vertices
    ASSERT_EQ(mesh.VertexCount(), 64u);
    Parameters params;
    params.min_vertex_count = 16;
    params.max_keep_ratio = 0.25f;
    const Tables equal = RunLibrary(mesh, params);
    EXPECT_GE(equal.result, 0);
    EXPECT_EQ(equal.min_vertices, 16);

    params.max_keep_ratio = std::nextafter(0.25f, 0.0f);
    InitLibrary(params);
    CreateVertices(mesh);
    std::vector<uint16_t> buffer = mesh.indices;
    PM_Result result = GarbageResult();
    EXPECT_EQ(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), -1);
    EXPECT_TRUE(IsZero(result));
    EXPECT_EQ(buffer, mesh.indices);
    // No vertices are left: the same buffer now names vertices that do not exist.
    EXPECT_EQ(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), -1);
    EXPECT_NE(PM_CreateVertex(0.0f, 0.0f, 0.0f, 0, nullptr), nullptr);
}

// The fan's centre sits on a rim vertex, goes first and rewrites every one of its corners:
// 255 fix entries fit a split, 256 do not.
TEST(SplitLimits, FixEntries)
{
    Parameters params;
    const TestMesh fits = Fan(255);
    const Tables t = RunLibrary(fits, params);
    ASSERT_GE(t.result, 0);
    EXPECT_TRUE(TablesAreConsistent(fits, t));
    EXPECT_EQ(t.permutation[0], fits.VertexCount() - 1);
    EXPECT_EQ(t.splits.back().fix_entries, 255);

    const TestMesh too_many = Fan(256);
    PM_Result result = GarbageResult();
    InitLibrary(params);
    CreateVertices(too_many);
    std::vector<uint16_t> buffer = too_many.indices;
    EXPECT_EQ(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), -1);
    EXPECT_TRUE(IsZero(result));
    EXPECT_EQ(buffer, too_many.indices);
    EXPECT_EQ(PM_CreateVertex(0.0f, 0.0f, 0.0f, 0, nullptr) != nullptr, true);  // vertices emptied
}

// A vertex without triangles goes first, so the last split brings back exactly the
// triangles that are degenerate in the input: 255 fit, 256 do not.
TEST(SplitLimits, NewTriangles)
{
    for (uint32_t degenerate : {255u, 256u}) {
        TestMesh mesh = SmallGrid();
        AddUnusedVertices(mesh, 1, 5);
        TestMesh with;
        with.xyz = mesh.xyz;
        for (uint32_t k = 0; k < degenerate; ++k)
            with.indices.insert(with.indices.end(), {(uint16_t)(k % 49), (uint16_t)(k % 49), 3});
        with.indices.insert(with.indices.end(), mesh.indices.begin(), mesh.indices.end());
        Parameters params;
        const Tables t = RunLibrary(with, params);
        if (degenerate == 255) {
            ASSERT_GE(t.result, 0);
            EXPECT_TRUE(TablesAreConsistent(with, t));
            EXPECT_EQ(t.splits.back().new_triangles, 255);
            EXPECT_EQ(t.splits.back().parent, 0);
        } else {
            EXPECT_EQ(t.result, -1);
            EXPECT_EQ(t.buffer, with.indices);
        }
    }
}

// Keeping every vertex: no splits, the whole buffer active, renumbered and reordered.
TEST(Conversion, KeepingEveryVertexLeavesNoSplits)
{
    TestMesh mesh = Sphere(4, 0, 2, 0.05f);
    Parameters params;
    params.min_vertex_count = mesh.VertexCount() + 2;
    params.max_keep_ratio = 2.0f;
    const Tables t = RunLibrary(mesh, params);
    ASSERT_EQ(t.result, (int32_t)mesh.indices.size());
    EXPECT_EQ(t.split_count, 0);
    EXPECT_EQ(t.fix_count, 0);
    EXPECT_EQ(t.min_vertices, (int32_t)mesh.VertexCount() + 2);
    EXPECT_TRUE(TablesAreConsistent(mesh, t));
    EXPECT_NE(t.buffer, mesh.indices);
}

// A keep count of 2^31 or more (let through by the keep ratio) would read as a negative
// min_vertices; it reads as every vertex, and the tables are those of keeping them all.
TEST(Conversion, HugeKeepCountReadsAsEveryVertex)
{
    const TestMesh mesh = Sphere(4, 0, 2, 0.05f);
    for (const uint32_t count : {0x80000000u, 0xFFFFFFFFu}) {
        Parameters params;
        params.min_vertex_count = count;
        params.max_keep_ratio = INFINITY;
        const Tables t = RunLibrary(mesh, params);
        ASSERT_EQ(t.result, (int32_t)mesh.indices.size()) << count;
        EXPECT_EQ(t.min_vertices, (int32_t)mesh.VertexCount()) << count;
        EXPECT_EQ(t.split_count, 0) << count;
        EXPECT_EQ(t.fix_count, 0) << count;
        EXPECT_TRUE(TablesAreConsistent(mesh, t)) << count;
        EXPECT_EQ(FirstDifference(t, RunLiteral(mesh, params)), "") << count;
    }
}

// Vertices without triangles cost -0.01 and go before all others, the earlier created one
// first (taking the higher number); with no degenerate input triangle their splits add
// nothing.
TEST(Conversion, UnusedVerticesTakeTheHighestNumbers)
{
    TestMesh mesh = SmallGrid();
    const uint32_t first = mesh.VertexCount();
    AddUnusedVertices(mesh, 2, 9);
    const uint32_t n = mesh.VertexCount();
    Parameters params;
    const Tables t = RunLibrary(mesh, params);
    ASSERT_GE(t.result, 0);
    EXPECT_EQ(t.permutation[first], n - 1);
    EXPECT_EQ(t.permutation[first + 1], n - 2);
    for (size_t s = t.splits.size() - 2; s < t.splits.size(); ++s) {
        EXPECT_EQ(t.splits[s].parent, 0);
        EXPECT_EQ(t.splits[s].new_triangles, 0);
        EXPECT_EQ(t.splits[s].fix_entries, 0);
    }
}

// Triangles that name a vertex twice belong to the first step's group: with an unused
// vertex removed first they are exactly what the last split brings back, at the very end of
// the buffer in descending input order.
TEST(Conversion, DegenerateInputTrianglesComeLast)
{
    TestMesh grid = SmallGrid();
    AddUnusedVertices(grid, 1, 4);
    TestMesh mesh;
    mesh.xyz = grid.xyz;
    const std::vector<uint16_t> degenerate = {5, 5, 6, 7, 8, 8, 9, 10, 9};
    mesh.indices = degenerate;
    mesh.indices.insert(mesh.indices.end(), grid.indices.begin(), grid.indices.end());
    Parameters params;
    const Tables t = RunLibrary(mesh, params);
    ASSERT_GE(t.result, 0);
    ASSERT_TRUE(TablesAreConsistent(mesh, t));
    EXPECT_EQ(t.splits.back().new_triangles, 3);
    const std::vector<uint16_t> refined = RefineFully(t);
    const size_t end = refined.size();
    for (size_t k = 0; k < 3; ++k)  // input triangle 2 - k sits k triangles before the end
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(refined[end - 9 + 3 * k + i], t.permutation[degenerate[3 * (2 - k) + i]]);
}

TEST(Conversion, SpareEntriesAreNeitherReadNorWritten)
{
    const TestMesh mesh = Terrain(8, 8, 1, 3, 4.0f);
    Parameters params;
    params.uv_count = 1;
    params.uv_mask = 1;
    const Tables plain = RunLibrary(mesh, params);
    ASSERT_GE(plain.result, 0);
    for (uint16_t spare_count : {1, 2}) {
        TestMesh spare = mesh;
        for (uint16_t k = 0; k < spare_count; ++k)
            spare.indices.push_back(60000);  // not even a vertex
        const Tables t = RunLibrary(spare, params);
        Tables expected = plain;
        expected.buffer.insert(expected.buffer.end(), spare.indices.end() - spare_count, spare.indices.end());
        EXPECT_EQ(FirstDifference(t, expected), "");
    }
}

// After a successful conversion the next mesh starts at creation position 0 and converts
// with the same parameters, as after a fresh PM_Init.
TEST(Conversion, SecondMeshWithoutInit)
{
    const TestMesh first = Grid(9, 7, 2, 11, 0.3f, 1.0f, true);
    const TestMesh second = Sphere(5, 2, 12, 0.05f);
    Parameters params;
    params.uv_count = 2;
    params.uv_mask = 3;
    params.curvature_power = 2.0f;
    const Tables expected = RunLibrary(second, params);

    InitLibrary(params);
    CreateVertices(first);
    std::vector<uint16_t> buffer = first.indices;
    PM_Result result;
    ASSERT_GE(PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result), 0);
    CreateVertices(second);
    buffer = second.indices;
    const int32_t r = PM_Convert(buffer.data(), (uint32_t)buffer.size(), &result);
    EXPECT_EQ(r, expected.result);
    EXPECT_EQ(buffer, expected.buffer);
    ASSERT_EQ(result.permutation_count, expected.permutation_count);
    EXPECT_TRUE(std::equal(expected.permutation.begin(), expected.permutation.end(), result.permutation));
    ASSERT_EQ(result.fix_count, expected.fix_count);
    EXPECT_TRUE(std::equal(expected.fixes.begin(), expected.fixes.end(), result.fixes));
}

// uv_count 0 never reads the pairs (null is passed); mask bits at or above uv_count change
// nothing; uv_count above 16 reads 16 pairs (the arrays hold exactly 16 here).
TEST(Conversion, TexturePairs)
{
    TestMesh mesh = Grid(10, 9, 16, 21, 0.2f, 0.5f, true);
    Parameters params;
    params.uv_count = 2;
    params.uv_mask = 3;
    const Tables two = RunLibrary(mesh, params);
    params.uv_mask = 0xFFFFFFF3u;
    EXPECT_EQ(FirstDifference(RunLibrary(mesh, params), two), "");

    params.uv_count = 16;
    params.uv_mask = 0xFFFFFFFFu;
    const Tables sixteen = RunLibrary(mesh, params);
    params.uv_count = 20;
    EXPECT_EQ(FirstDifference(RunLibrary(mesh, params), sixteen), "");
    EXPECT_NE(FirstDifference(sixteen, two), "");

    TestMesh bare = mesh;
    bare.uv_pairs = 0;
    bare.uv.clear();
    params.uv_count = 0;
    EXPECT_GE(RunLibrary(bare, params).result, 0);
}

// min_vertices shows the number of locked vertices when min_vertex_count is 0.
int32_t LockedCount(const TestMesh& mesh, float angle, float tolerance)
{
    Parameters params;
    params.border_angle = angle;
    params.border_tolerance = tolerance;
    return RunLibrary(mesh, params).min_vertices;
}

// An 8 x 8 flat grid: 28 border vertices on straight edges (opening angle 180 degrees,
// distance 0 from the line through their border neighbours) and 4 corners (90 degrees,
// distance 0.7071). The float degree factor lies just below pi/180, so border_angle 90
// leaves a right-angled corner movable and 91 locks it.
TEST(Classification, GridBorders)
{
    const TestMesh grid = Grid(8, 8, 0, 1, 0.0f, 0.0f, false);
    struct Case {
        float angle, tolerance;
        int32_t locked;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0},  {0.0f, 0.5f, 4},   {89.0f, 1.0f, 0},   {90.0f, 1.0f, 0},
        {91.0f, 1.0f, 4}, {179.0f, 0.0f, 4}, {180.0f, 1.0f, 32}, {0.0f, -1.0f, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockedCount(grid, c.angle, c.tolerance), c.locked)
            << "angle " << c.angle << " tolerance " << c.tolerance;
}

// Separate right triangles (0,0) (1,0) (0,1): every corner has two border neighbours; the
// right angle lies 0.7071 from its opposite side, the 45-degree corners 1.
TEST(Classification, SingleTriangles)
{
    TestMesh mesh;
    for (uint32_t k = 0; k < 32; ++k) {
        const float x = 3.0f * (float)k;
        mesh.xyz.insert(mesh.xyz.end(), {x, 0.0f, 0.0f, x + 1.0f, 0.0f, 0.0f, x, 1.0f, 0.0f});
        mesh.indices.insert(mesh.indices.end(), {(uint16_t)(3 * k), (uint16_t)(3 * k + 1), (uint16_t)(3 * k + 2)});
    }
    struct Case {
        float angle, tolerance;
        int32_t locked;
    };
    const Case cases[] = {
        {44.0f, 2.0f, 0}, {46.0f, 2.0f, 64}, {91.0f, 2.0f, 96}, {10.0f, 0.8f, 64}, {10.0f, 0.5f, 96},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockedCount(mesh, c.angle, c.tolerance), c.locked)
            << "angle " << c.angle << " tolerance " << c.tolerance;
}

TEST(Classification, ClosedMeshHasNoBorder)
{
    EXPECT_EQ(LockedCount(Sphere(5, 0, 1, 0.05f), 180.0f, 0.0f), 0);
    EXPECT_EQ(LockedCount(Torus(12, 8, 0, 1), 180.0f, 0.0f), 0);
}

// Two grids that share one corner vertex: it has four border neighbours and stays locked
// under the most lenient parameters, which free every other border vertex.
TEST(Classification, VertexWithFourBorderNeighboursIsLocked)
{
    TestMesh mesh = Grid(6, 6, 0, 1, 0.0f, 0.0f, false);
    const TestMesh second = Grid(6, 6, 0, 1, 0.0f, 0.0f, false);
    const uint32_t shared = mesh.VertexCount() - 1;  // the far corner (6, 6)
    std::vector<uint16_t> renumber(second.VertexCount());
    renumber[0] = (uint16_t)shared;  // the second grid's corner (0, 0)
    for (uint32_t v = 1; v < second.VertexCount(); ++v) {
        renumber[v] = (uint16_t)mesh.VertexCount();
        mesh.xyz.insert(mesh.xyz.end(), {second.xyz[3 * v] + 6.0f, second.xyz[3 * v + 1] + 6.0f, 0.0f});
    }
    for (uint16_t index : second.indices)
        mesh.indices.push_back(renumber[index]);
    EXPECT_EQ(LockedCount(mesh, 0.0f, 1e9f), 1);
}

// Zero-area triangles and coincident vertices never reach the normalisation of a zero
// vector, so the library prints nothing.
TEST(Conversion, PrintsNothingForZeroAreaTriangles)
{
    TestMesh mesh = SnappedGrid(12, 12, 1, 2, 4);
    AddZeroAreaTriangles(mesh, 20, 5);
    AddDuplicates(mesh, 10, 6);
    Parameters params;
    params.border_angle = 0.0f;
    testing::internal::CaptureStdout();
    const Tables t = RunLibrary(mesh, params);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(t.result, 0);
    EXPECT_EQ(printed, "");
}

}  // namespace
