// The library against the literal reference: every table identical on many generated
// meshes with random parameters, and every invariant of the tables on each of them.
#include "TableInvariants.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>

namespace {

#if defined(_WIN32)
// Under Wine the whole program is one test, run on one core.
constexpr uint32_t kBatches = 2;
constexpr uint32_t kMeshesPerBatch = 8;
#else
constexpr uint32_t kBatches = 4;
constexpr uint32_t kMeshesPerBatch = 10;
#endif

uint32_t Pairs(Random& r)
{
    return r.Below(4);
}

TestMesh OpenGrid(Random& r)
{
    const uint32_t columns = 6 + r.Below(20), rows = 4 + r.Below(20);
    const uint32_t pairs = Pairs(r);
    const uint64_t seed = r.Next();
    const float jitter = r.Below(2) ? 0.3f : 0.0f;
    const float bump = r.Below(2) ? 1.5f : 0.0f;
    return Grid(columns, rows, pairs, seed, jitter, bump, r.Below(2) == 1);
}

// Every cost of a flat, regular grid has many exact twins: the tie rules decide everything.
TestMesh FlatGrid(Random& r)
{
    const uint32_t columns = 6 + r.Below(16), rows = 6 + r.Below(16);
    const uint32_t pairs = r.Below(2);
    return Grid(columns, rows, pairs, r.Next(), 0.0f, 0.0f, false);
}

// Coincident vertices: zero lengths and texture distances, so that negative powers meet
// zero and moves cost NaN or infinity.
TestMesh Coincident(Random& r)
{
    const uint32_t columns = 6 + r.Below(14), rows = 6 + r.Below(14);
    const uint32_t pairs = Pairs(r);
    const uint32_t snap = 2 + r.Below(2);
    TestMesh mesh = SnappedGrid(columns, rows, pairs, snap, r.Next());
    if (r.Below(2))
        ShuffleTriangles(mesh, r.Next());
    return mesh;
}

TestMesh ClosedSphere(Random& r)
{
    const uint32_t divisions = 3 + r.Below(8);
    const uint32_t pairs = Pairs(r);
    const uint64_t seed = r.Next();
    return Sphere(divisions, pairs, seed, r.Below(2) ? 0.05f : 0.0f);
}

TestMesh ClosedTorus(Random& r)
{
    const uint32_t rings = 6 + r.Below(14), segments = 5 + r.Below(8);
    const uint32_t pairs = Pairs(r);
    return Torus(rings, segments, pairs, r.Next());
}

TestMesh NoisyTerrain(Random& r)
{
    const uint32_t columns = 8 + r.Below(22), rows = 8 + r.Below(22);
    const uint32_t pairs = Pairs(r);
    const uint64_t seed = r.Next();
    return Terrain(columns, rows, pairs, seed, 2.0f + 8.0f * r.Unit());
}

TestMesh OpenOrClosed(Random& r)
{
    switch (r.Below(3)) {
    case 0:
        return OpenGrid(r);
    case 1:
        return ClosedSphere(r);
    default:
        return NoisyTerrain(r);
    }
}

TestMesh DuplicatePositions(Random& r)
{
    TestMesh mesh = OpenOrClosed(r);
    AddDuplicates(mesh, 3 + r.Below(20), r.Next());
    return mesh;
}

TestMesh DegenerateTriangles(Random& r)
{
    TestMesh mesh = OpenOrClosed(r);
    AddDegenerateTriangles(mesh, 1 + r.Below(12), r.Next());
    AddZeroAreaTriangles(mesh, 1 + r.Below(12), r.Next());
    return mesh;
}

TestMesh UnusedVertices(Random& r)
{
    TestMesh mesh = OpenOrClosed(r);
    AddUnusedVertices(mesh, 1 + r.Below(10), r.Next());
    return mesh;
}

TestMesh NonManifold(Random& r)
{
    TestMesh mesh = OpenOrClosed(r);
    AddFins(mesh, 2 + r.Below(15), r.Next());
    return mesh;
}

TestMesh TriangleSoup(Random& r)
{
    const uint32_t vertices = 15 + r.Below(60), triangles = 40 + r.Below(160);
    const uint32_t pairs = Pairs(r);
    return Soup(vertices, triangles, pairs, r.Next());
}

TestMesh Separate(Random& r)
{
    return SeparateTriangles(32 + r.Below(40), r.Next());
}

TestMesh ManyPairs(Random& r)
{
    TestMesh mesh = r.Below(2) ? OpenGrid(r) : NoisyTerrain(r);
    SetPairs(mesh, 16, r.Next());
    return mesh;
}

TestMesh Everything(Random& r)
{
    TestMesh mesh = OpenOrClosed(r);
    AddDuplicates(mesh, 1 + r.Below(10), r.Next());
    AddDegenerateTriangles(mesh, 1 + r.Below(6), r.Next());
    AddZeroAreaTriangles(mesh, 1 + r.Below(6), r.Next());
    AddUnusedVertices(mesh, 1 + r.Below(6), r.Next());
    AddFins(mesh, 1 + r.Below(6), r.Next());
    ShuffleTriangles(mesh, r.Next());
    // Sometimes a spare entry or two after the last triangle.
    const uint32_t spare = r.Below(3);
    for (uint32_t k = 0; k < spare; ++k)
        mesh.indices.push_back((uint16_t)r.Below(mesh.VertexCount()));
    return mesh;
}

// Positions and pairs that are not numbers or are infinite: normals, face terms and costs
// turn NaN, where the negated comparisons of the curvature decide what is kept.
void SpoilValues(TestMesh& mesh, Random& r)
{
    const float values[] = {NAN, INFINITY, -INFINITY};
    const uint32_t count = 1 + r.Below(4);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t v = r.Below(mesh.VertexCount());
        mesh.xyz[3 * v + r.Below(3)] = values[r.Below(3)];
        if (mesh.uv_pairs != 0 && r.Below(2))
            mesh.uv[v * mesh.uv_pairs].u = values[r.Below(3)];
    }
}

TestMesh NonFinite(Random& r)
{
    TestMesh mesh = OpenOrClosed(r);
    SpoilValues(mesh, r);
    return mesh;
}

// The same on vertices with more triangles than the library keeps face terms for in a table
// (a dense soup, a wide fan, a cone's tip), where a non-finite normal drops what came
// before it.
TestMesh NonFiniteHubs(Random& r)
{
    const uint32_t kind = r.Below(3);
    TestMesh mesh = kind == 0 ? Soup(10 + r.Below(6), 200 + r.Below(100), Pairs(r), r.Next())
        : kind == 1           ? Fan(50 + r.Below(40))
                              : Hub(50 + r.Below(60), r.Between(0.05f, 2.0f), r.Below(2) == 1, 0);
    SpoilValues(mesh, r);
    return mesh;
}

// One vertex in every triangle, with far more triangles than any table of the library:
// a flat fan (one normal) or a cone's tip (every normal different), open or closed.
TestMesh HighDegreeHub(Random& r)
{
    const uint32_t rim = 80 + r.Below(200);
    const float height = r.Below(2) ? 0.0f : r.Between(0.05f, 2.0f);
    return Hub(rim, height, r.Below(2) == 1, r.Below(2));
}

// Many triangles over few vertices: every edge has many sides, and the last vertices hold
// hundreds of triangles each, with normals met many times.
TestMesh DenseSoup(Random& r)
{
    const uint32_t vertices = 12 + r.Below(30), triangles = 300 + r.Below(500);
    const uint32_t pairs = Pairs(r);
    return Soup(vertices, triangles, pairs, r.Next());
}

// Between a triangle soup and a dense one: a few dozen triangles per vertex, sided mostly by
// one triangle per edge, so that the vertices are priced by the table and keep what they
// priced.
TestMesh MediumSoup(Random& r)
{
    const uint32_t vertices = 60 + r.Below(40);
    const uint32_t triangles = vertices * (5 + r.Below(3));
    return Soup(vertices, triangles, Pairs(r), r.Next());
}

// The same on one plane or two: the hubs' triangles share a few normals (and their signed
// zeros), so a collapse often moves or removes a triangle whose normal another still has.
TestMesh FlatSoup(Random& r)
{
    TestMesh mesh = DenseSoup(r);
    const bool two_planes = r.Below(2) == 1;
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
        mesh.xyz[3 * v + 2] = two_planes ? (float)(v & 1) : 0.0f;
    return mesh;
}

// A mesh without texture pairs, whose moves cost the curvature times the length, open or
// closed: the vertices whose triangles make one fan are priced in fan order.
TestMesh PlainOpenOrClosed(Random& r)
{
    const uint64_t seed = r.Next();
    switch (r.Below(3)) {
    case 0:
        return Grid(6 + r.Below(20), 4 + r.Below(20), 0, seed, r.Below(2) ? 0.3f : 0.0f, 1.5f, r.Below(2) == 1);
    case 1:
        return Sphere(3 + r.Below(8), 0, seed, r.Below(2) ? 0.05f : 0.0f);
    default:
        return Terrain(8 + r.Below(22), 8 + r.Below(22), 0, seed, 2.0f + 8.0f * r.Unit());
    }
}

// Some triangles turned the other way: around their corners the triangles no longer all
// turn alike, and make no fan, though the counts of triangles and neighbours still fit one.
TestMesh FlippedTriangles(Random& r)
{
    TestMesh mesh = PlainOpenOrClosed(r);
    const uint32_t count = 1 + r.Below(12);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t t = r.Below(mesh.TriangleCount());
        std::swap(mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
    }
    return mesh;
}

// Vertices far apart made one: a vertex with two fans around it, which as two closed fans
// has as many neighbours as triangles, as one fan has, or two borders.
TestMesh PinchedVertices(Random& r)
{
    TestMesh mesh = PlainOpenOrClosed(r);
    const uint32_t count = 1 + r.Below(6);
    for (uint32_t k = 0; k < count; ++k) {
        const uint16_t kept = (uint16_t)r.Below(mesh.VertexCount());
        const uint16_t merged = (uint16_t)r.Below(mesh.VertexCount());
        for (uint16_t& index : mesh.indices)
            index = index == merged ? kept : index;
    }
    return mesh;
}

struct Family {
    const char* name;
    TestMesh (*make)(Random&);
};

const Family kFamilies[] = {
    {"OpenGrid", OpenGrid},
    {"FlatGrid", FlatGrid},
    {"Coincident", Coincident},
    {"ClosedSphere", ClosedSphere},
    {"ClosedTorus", ClosedTorus},
    {"NoisyTerrain", NoisyTerrain},
    {"DuplicatePositions", DuplicatePositions},
    {"DegenerateTriangles", DegenerateTriangles},
    {"UnusedVertices", UnusedVertices},
    {"NonManifold", NonManifold},
    {"TriangleSoup", TriangleSoup},
    {"SeparateTriangles", Separate},
    {"ManyPairs", ManyPairs},
    {"Everything", Everything},
    {"NonFinite", NonFinite},
    {"NonFiniteHubs", NonFiniteHubs},
    {"HighDegreeHub", HighDegreeHub},
    {"DenseSoup", DenseSoup},
    {"FlatSoup", FlatSoup},
    {"MediumSoup", MediumSoup},
    {"FlippedTriangles", FlippedTriangles},
    {"PinchedVertices", PinchedVertices},
};

std::string Describe(const Parameters& p)
{
    return "uv_count " + std::to_string(p.uv_count) + " uv_mask " + std::to_string(p.uv_mask) + " min_vertex_count " +
        std::to_string(p.min_vertex_count) + " powers " + std::to_string(p.uv_power) + "/" +
        std::to_string(p.length_power) + "/" + std::to_string(p.curvature_power) + " angle " +
        std::to_string(p.border_angle) + " tolerance " + std::to_string(p.border_tolerance) + " ratio " +
        std::to_string(p.max_keep_ratio);
}

// Runs both implementations; true when the library's tables were accepted and checked.
bool ExpectSameTables(const TestMesh& mesh, const Parameters& params, const std::string& what)
{
    const Tables library = RunLibrary(mesh, params);
    const Tables reference = RunLiteral(mesh, params);
    EXPECT_EQ(FirstDifference(library, reference), "") << what << ", " << Describe(params);
    if (library.result < 0)
        return false;
    EXPECT_TRUE(TablesAreConsistent(mesh, library)) << what << ", " << Describe(params);
    return true;
}

class GeneratedMeshes : public testing::TestWithParam<std::tuple<uint32_t, uint32_t>> {};

TEST_P(GeneratedMeshes, MatchTheLiteralImplementation)
{
    const Family& family = kFamilies[std::get<0>(GetParam())];
    const uint32_t batch = std::get<1>(GetParam());
    uint32_t accepted = 0;
    for (uint32_t k = 0; k < kMeshesPerBatch; ++k) {
        const uint32_t number = batch * kMeshesPerBatch + k;
        Random random(0x5EED0000ull + 7919ull * std::get<0>(GetParam()) + number);
        const TestMesh mesh = family.make(random);
        const std::string what = std::string(family.name) + " mesh " + std::to_string(number) + " (" +
            std::to_string(mesh.VertexCount()) + " vertices, " + std::to_string(mesh.indices.size()) + " indices)";
        // The usual parameters, then random ones.
        Parameters usual;
        usual.uv_count = mesh.uv_pairs;
        usual.uv_mask = 0xFFFFFFFFu;
        accepted += ExpectSameTables(mesh, usual, what) ? 1 : 0;
        for (int round = 0; round < 2; ++round)
            accepted += ExpectSameTables(mesh, RandomParams(random, mesh.VertexCount(), mesh.uv_pairs), what) ? 1 : 0;
    }
    // The random parameters refuse some meshes, never most of them.
    EXPECT_GE(accepted, kMeshesPerBatch);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<uint32_t, uint32_t>>& info)
{
    return std::string(kFamilies[std::get<0>(info.param)].name) + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Families, GeneratedMeshes,
                         testing::Combine(testing::Range(0u, (uint32_t)std::size(kFamilies)),
                                          testing::Range(0u, kBatches)),
                         CaseName);

// Larger meshes, once each: the usual parameters and a texture-heavy set.
TEST(LargerMeshes, MatchTheLiteralImplementation)
{
    Parameters usual;
    usual.uv_count = 2;
    usual.uv_mask = 3;
    const TestMesh terrain = Terrain(56, 50, 2, 77, 8.0f);
    ExpectSameTables(terrain, usual, "terrain 56 x 50");
    Parameters shaped = usual;
    shaped.length_power = 0.5f;
    shaped.curvature_power = 2.0f;
    shaped.uv_power = 1.5f;
    shaped.border_angle = 150.0f;
    shaped.border_tolerance = 0.05f;
    ExpectSameTables(Sphere(22, 2, 78, 0.02f), shaped, "sphere 22");
}

// Each conversion starts from the storage the one before it kept. A mesh larger than the
// last fills its first neighbour lists in the room kept and counts the rest once the room
// may not hold them (at the hub's vertex, or part way through a larger grid); pairs after a
// mesh without them need texture terms the kept storage lacks; a smaller mesh fits whole.
TEST(KeptStorage, EveryConversionMatchesTheLiteralImplementation)
{
    const std::pair<const char*, TestMesh> meshes[] = {
        {"grid 8 x 8", Grid(8, 8, 0, 91, 0.3f, 0.0f, false)},
        {"hub of 400", Hub(400, 0.5f, false, 1)},
        {"terrain 30 x 30", Terrain(30, 30, 2, 92, 4.0f)},
        {"sphere 10", Sphere(10, 0, 93, 0.02f)},
        {"terrain 40 x 36", Terrain(40, 36, 1, 94, 6.0f)},
    };
    for (const auto& [what, mesh] : meshes) {
        Parameters params;
        params.uv_count = mesh.uv_pairs;
        params.uv_mask = 0xFFFFFFFFu;
        EXPECT_TRUE(ExpectSameTables(mesh, params, what));
    }
}

// Hubs with a non-finite corner where the edge length counts for nothing: the non-finite
// vertex's moves then cost a number, so that it may collapse while the hub's pricing is put
// off, taking the hub's non-finite triangles with it or making them finite. Every third hub
// is folded (every other triangle turned over), so that opposite normals give face terms
// above 1, which only a comparison that starts from 1 holds down.
TEST(NonFiniteHubs, MatchWhereTheLengthCountsForNothing)
{
    for (uint32_t k = 0; k < 24; ++k) {
        Random r(0xBEEF0000ull + k);
        TestMesh mesh =
            Hub(50 + r.Below(300), r.Below(4) == 0 ? 0.0f : r.Between(0.05f, 2.0f), r.Below(2) == 1, r.Below(2));
        if (r.Below(2))
            AddZeroAreaTriangles(mesh, r.Below(10), r.Next());
        for (size_t t = 1; k % 3 == 2 && 3 * t + 2 < mesh.indices.size(); t += 2)
            std::swap(mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
        SpoilValues(mesh, r);
        Parameters params;
        params.uv_count = mesh.uv_pairs;
        params.uv_mask = 0xFFFFFFFFu;
        params.length_power = 0.0f;
        if (k % 2 == 1) {
            params.curvature_power = 2.0f;
            params.uv_power = 0.0f;
        }
        ExpectSameTables(mesh, params, "hub " + std::to_string(k));
    }
}

TEST(RealMeshes, HomerMatchesTheLiteralImplementation)
{
    TestMesh homer;
    if (!LoadOff(MeshPath("homer.off"), homer))
        GTEST_SKIP() << "no " << MeshPath("homer.off");
    SetPairs(homer, 1, 1);  // a planar pair from x and y
    Parameters params;
    params.uv_count = 1;
    params.uv_mask = 1;
    EXPECT_TRUE(ExpectSameTables(homer, params, "homer.off"));
}

TEST(RealMeshes, CroppedPolygonMeshMatchesTheLiteralImplementation)
{
    TestMesh full;
    if (!LoadOff(MeshPath("polygon_mesh.off"), full))
        GTEST_SKIP() << "no " << MeshPath("polygon_mesh.off");
    const TestMesh cropped = Crop(full, 3000, 5000);
    Parameters params;
    params.border_angle = 120.0f;
    params.border_tolerance = 2.0f;
    EXPECT_TRUE(ExpectSameTables(cropped, params, "polygon_mesh.off, cropped"));
}

}  // namespace
