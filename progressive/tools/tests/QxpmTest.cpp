// qxpm as its users meet it: the program run on real files of each format, its outputs read
// back independently (Assimp for the inputs, a plain parser for the level files, libpng for
// the picture).
#include "QxpmFile.h"
#include "TestFolder.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Declared above kFormats on purpose: that table joins these strings to file names while the
// program starts, and globals of one source file are initialised in the order they are written.
const std::string kMeshes = QXPM_TEST_MESHES;      // this folder's meshes/
const std::string kRepoMeshes = QXPM_REPO_MESHES;  // progressive/tests/meshes

struct Outcome {
    int exit_code = -1;  // -1: the program did not exit normally (a crash)
    std::string out, err;
};

class Qxpm : public TestFolder {
protected:
    Qxpm() : TestFolder("qxpm-test") {}

    Outcome Qx(const std::string& args)
    {
        // Each run overwrites these two files. The Outcome holds copies of their text, so an
        // earlier result stays usable after the next call.
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        // The arguments reach the shell unquoted, so paths put into args must not contain spaces
        // or characters the shell treats specially.
        const std::string command = std::string(QXPM_PROGRAM) + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        Outcome run;
        // WEXITSTATUS has a meaning only when WIFEXITED holds. Otherwise exit_code keeps its -1,
        // which no test expects, so the comparison in the test fails.
        if (WIFEXITED(status))
            run.exit_code = WEXITSTATUS(status);
        run.out = ReadText(out);
        run.err = ReadText(err);
        return run;
    }
};

// Copies the float's bit pattern, so positions compare exactly and can be ordered in a std::set,
// with no tolerance that could hide a moved vertex.
uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

using Position = std::array<uint32_t, 3>;

// Every vertex position of the file as Assimp reads it (the fixtures' nodes are identities).
std::set<Position> InputPositions(const std::string& path)
{
    // The importer owns the scene it returns, so it has to live until the loop below is done. If
    // reading fails the scene is null and the set stays empty, and the caller's lookups then fail.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
    std::set<Position> positions;
    for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
        for (unsigned i = 0; i < scene->mMeshes[m]->mNumVertices; ++i) {
            const aiVector3D& p = scene->mMeshes[m]->mVertices[i];
            // Adding 0.0f turns -0 into +0. The two are equal as floats but differ in their bits,
            // so without this a zero written with the other sign would count as a new position.
            // ReadObjLevel does the same.
            positions.insert({Bits(p.x + 0.0f), Bits(p.y + 0.0f), Bits(p.z + 0.0f)});
        }
    return positions;
}

struct ObjLevel {
    std::vector<Position> positions;
    std::vector<std::array<uint32_t, 3>> triangles;  // 1-based, as written
    size_t pairs = 0;
};

// Reads just the v, vt and f lines and ignores the rest. A missing file yields an empty level,
// which the caller notices by its vertex count. Positions are compared by bits later, so the
// decimals in the file must convert back to exactly the floats Assimp read.
ObjLevel ReadObjLevel(const fs::path& path)
{
    ObjLevel level;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            std::string x, y, z;
            words >> x >> y >> z;
            level.positions.push_back(
                {Bits(std::stof(x) + 0.0f), Bits(std::stof(y) + 0.0f), Bits(std::stof(z) + 0.0f)});
        } else if (tag == "vt") {
            ++level.pairs;
        } else if (tag == "f") {
            // Takes three corners per face. With a corner missing, stoul gets an empty word and
            // throws, which GoogleTest reports as a failure of the test.
            std::array<uint32_t, 3> t{};
            for (uint32_t& corner : t) {
                std::string item;
                words >> item;
                corner = (uint32_t)std::stoul(item);  // "a/a" reads as a
            }
            level.triangles.push_back(t);
        }
    }
    return level;
}

struct FormatCase {
    std::string file;
    uint32_t welded_vertices;
    uint32_t triangles;
    bool indexed;  // the file lists each vertex once: welding keeps its numbering
};

// One real mesh per format, welded to the vertex counts their sources have: the STL's three
// corners per triangle weld into the 1200 shared vertices; the textured ones keep the 22
// corners on the seam twice, also when the seam runs across the GLB's two meshes.
const FormatCase kFormats[] = {
    {kRepoMeshes + "/homer.off", 4930, 9856, true},       {kMeshes + "/homer-ascii.ply", 1200, 2396, true},
    {kMeshes + "/homer-binary.ply", 1200, 2396, true},    {kMeshes + "/homer-corners.stl", 1200, 2396, false},
    {kMeshes + "/homer-separate.gltf", 1200, 2396, true}, {kMeshes + "/homer-uv.obj", 1222, 2396, false},
    {kMeshes + "/homer-uv-parts.glb", 1222, 2396, false},
};

// Converts all the formats in one run, then checks each file's outputs in turn. The outputs share
// one folder and are named after the input's stem, so a new row in kFormats needs a stem no other
// row has.
TEST_F(Qxpm, ConvertsEveryFormatInParallelWithTheLevelsAsked)
{
    std::string files;
    for (const FormatCase& c : kFormats)
        files += " " + c.file;
    const Outcome run = Qx("convert" + files + " --levels 100%,600,25%,3 --jobs 4 --out " + (dir_ / "out").string());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");  // no bar: standard error is not a terminal
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.file);
        const std::string name = fs::path(c.file).stem().string();
        EXPECT_NE(run.out.find(c.file + ": " + std::to_string(c.welded_vertices) + " vertices, " +
                               std::to_string(c.triangles) + " triangles; coarsest level "),
                  std::string::npos)
            << run.out;

        ProgressiveMesh pm;
        std::string error;
        ASSERT_TRUE(ReadQxpm((dir_ / "out" / (name + ".qxpm")).string(), &pm, &error)) << error;
        // Stops here on a mismatch, because the permutation loop and the level counts below are
        // built on this number.
        ASSERT_EQ(pm.VertexCount(), c.welded_vertices);
        if (c.indexed) {
            // The permutation maps the file's vertex i to its new number.
            Assimp::Importer importer;
            // Read without post-processing steps, so that Assimp keeps the vertices in the file's
            // order, which is what the permutation is indexed by.
            const aiMesh* m = importer.ReadFile(c.file, 0)->mMeshes[0];
            ASSERT_EQ(m->mNumVertices, c.welded_vertices);
            for (uint32_t i = 0; i < m->mNumVertices; ++i) {
                const float* p = &pm.positions[3 * pm.permutation[i]];
                ASSERT_TRUE(p[0] == m->mVertices[i].x && p[1] == m->mVertices[i].y && p[2] == m->mVertices[i].z)
                    << "vertex " << i;
            }
        }
        const uint32_t coarsest = pm.CoarsestVertexCount();
        const std::set<Position> input = InputPositions(c.file);
        // The vertex counts that "100%,600,25%,3" should lead to. A quarter is rounded to the
        // nearest whole, halves up: 1222 gives 1224 / 4 = 306 and 4930 gives 4932 / 4 = 1233. A
        // request for 3 ends at the coarsest level when the mesh cannot go that low.
        const uint32_t asked[] = {c.welded_vertices, 600, (c.welded_vertices + 2) / 4, std::max(coarsest, 3u)};
        for (uint32_t k : asked) {
            SCOPED_TRACE(k);
            // The file name carries the count actually reached, so a level rounded differently
            // shows up here as a missing file with 0 positions.
            const ObjLevel level = ReadObjLevel(dir_ / "out" / (name + "-" + std::to_string(k) + ".obj"));
            ASSERT_EQ(level.positions.size(), k);
            // One texture pair per vertex is expected for the inputs without texture coordinates
            // too.
            EXPECT_EQ(level.pairs, k);
            for (const Position& p : level.positions)
                ASSERT_TRUE(input.count(p)) << "a position the input does not have";
            for (const auto& t : level.triangles) {
                for (uint32_t corner : t)
                    ASSERT_TRUE(corner >= 1 && corner <= k);
                ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << "a degenerate triangle";
            }
            if (k == c.welded_vertices) {
                EXPECT_EQ(level.triangles.size(), c.triangles);
            }
            // Compares the triangles in the written file with those extracted here from the .qxpm,
            // so the two outputs of one conversion must agree.
            EXPECT_EQ(level.triangles.size(), ExtractLevel(pm, k).TriangleCount());
        }
    }
}

TEST_F(Qxpm, WritesLevelsAsPlyThatReadBack)
{
    const Outcome run = Qx("convert " + kMeshes + "/homer-uv.obj --ply --levels 50% --out " + dir_.string());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Assimp::Importer importer;
    // 611 is 50% of the 1222 welded vertices. No post-processing is asked for, so the face count
    // is that of the file.
    const aiScene* scene = importer.ReadFile((dir_ / "homer-uv-611.ply").string(), 0);
    ASSERT_TRUE(scene && scene->mNumMeshes == 1) << importer.GetErrorString();
    ProgressiveMesh pm;
    std::string error;
    ASSERT_TRUE(ReadQxpm((dir_ / "homer-uv.qxpm").string(), &pm, &error)) << error;
    EXPECT_EQ(scene->mMeshes[0]->mNumFaces, ExtractLevel(pm, 611).TriangleCount());
    EXPECT_TRUE(scene->mMeshes[0]->HasTextureCoords(0));
}

TEST_F(Qxpm, QxpmFileRoundTripsAndDamageIsReported)
{
    ASSERT_EQ(Qx("convert " + kMeshes + "/homer-binary.ply --out " + dir_.string()).exit_code, 0);
    const fs::path file = dir_ / "homer-binary.qxpm";
    ProgressiveMesh pm;
    std::string error;
    ASSERT_TRUE(ReadQxpm(file.string(), &pm, &error)) << error;
    // Refining by every split reaches the whole mesh, coarsening comes back.
    EXPECT_EQ(ExtractLevel(pm, pm.VertexCount()).TriangleCount(), 2396u);
    EXPECT_TRUE(CheckRoundTrip(pm, &error)) << error;

    Outcome info = Qx("info " + file.string());
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("vertices        1200"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("round trip      ok"), std::string::npos) << info.out;

    // The undamaged bytes, kept in memory: each case below starts from them again, so the damages
    // do not add up.
    const std::string good = ReadText(file);
    // Offsets of the sections in file order: the header, 1200 vertices of five 4-byte values
    // (24000 bytes), 2-byte indices, 4-byte splits, then 2-byte fixes. A change to the file layout
    // has to be followed here, or the cases damage a different section than they name.
    const size_t vertices = kQxpmHeaderSize, indices = vertices + 1200 * 5 * 4;
    const size_t splits = indices + pm.indices.size() * 2, fixes = splits + pm.splits.size() * 4;
    struct Damage {
        const char* what;
        size_t offset;  // byte to change; SIZE_MAX: cut the last byte off
        const char* message;
    };
    // Halving the element count before scaling it lands on the start of a record in the middle of
    // its section; the +3 then picks the last of that split's four bytes.
    const Damage kDamage[] = {
        {"magic", 0, "not a .qxpm file"},
        {"version", 4, "version"},
        {"truncated", SIZE_MAX, "size does not match"},
        {"an index of the buffer", indices + 1, ""},
        {"a split's fix count", splits + 4 * (pm.splits.size() / 2) + 3, ""},
        {"a fix position", fixes + 2 * (pm.fixes.size() / 2), ""},
    };
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.what);
        std::string bytes = good;
        if (d.offset == SIZE_MAX)
            bytes.pop_back();
        else
            bytes[d.offset] = (char)(bytes[d.offset] ^ 0x5A);
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before qxpm opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        info = Qx("info " + file.string());
        EXPECT_EQ(info.exit_code, 1);
        EXPECT_NE(info.err.find("error: "), std::string::npos) << info.err;
        EXPECT_NE(info.err.find(d.message), std::string::npos) << info.err;
    }
}

// The fuzzer's seeds are files qxpm wrote: they must stay readable as the format grows, or
// the fuzzer would start from nothing but refusals.
TEST(QxpmSeeds, EveryFuzzerSeedDecodesAndEncodesToItsOwnBytes)
{
    int seeds = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(QXPM_FUZZ_SEEDS)) {
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = ReadText(entry.path());
        ProgressiveMesh pm;
        std::string error;
        ASSERT_TRUE(DecodeQxpm(bytes, &pm, &error)) << error;
        EXPECT_EQ(EncodeQxpm(pm), bytes);
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

TEST_F(Qxpm, ErrorsSayWhatIsWrongAndNeverCrash)
{
    {
        std::ofstream(dir_ / "notes.xyz") << "nothing a mesh reader knows\n";
        // A tetrahedron: four triangles, below the library's 32.
        std::ofstream(dir_ / "tetra.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n";
        // A flat fan of 300 triangles round one vertex; with its rim locked only that vertex
        // can go, and its split would rewrite 300 entries.
        std::ofstream fan(dir_ / "fan.obj");
        fan << "v 0 0 0\n";
        for (int i = 0; i < 300; ++i)
            fan << "v " << std::cos(i * M_PI / 150) << " " << std::sin(i * M_PI / 150) << " 0\n";
        for (int i = 0; i < 300; ++i)
            fan << "f 1 " << 2 + i << " " << 2 + (i + 1) % 300 << "\n";
    }
    const std::string d = dir_.string();
    struct Case {
        std::string args;
        int exit_code;
        std::vector<std::string> says;
    };
    const Case kCases[] = {
        {"convert " + d + "/missing.obj", 1, {"missing.obj: error: cannot open the file: No such file"}},
        {"convert " + d + "/notes.xyz", 1, {"notes.xyz: error: Assimp cannot read it as a mesh: "}},
        // convert cuts such a mesh into parts; render draws one progressive mesh.
        {"render " + kRepoMeshes + "/polygon_mesh.off -o " + d + "/x.png",
         1,
         {"16344 vertices and 96735 index entries", "at most 65536 of each"}},
        {"convert " + kMeshes + "/homer-corners.stl --min-vertex-count 1000 --max-keep-ratio 0.5",
         1,
         {"keep ratio", "1000 of 1200 vertices", "--max-keep-ratio 0.5"}},
        {"convert " + d + "/fan.obj --border-angle 179", 1, {"more than 255", "300"}},
        {"convert " + d + "/tetra.obj", 1, {"only 4 triangles", "32 triangles or more"}},
        {"convert " + kMeshes + "/homer-corners.stl --uv-count 2", 1, {"--uv-count 2: the mesh has 1 texture pair"}},
        {"render " + d + "/notes.xyz -o " + d + "/x.png", 1, {"Assimp cannot read it as a mesh"}},
        {"info " + kMeshes + "/homer-corners.stl", 1, {"not a .qxpm file"}},
        {"convert " + kMeshes + "/homer-corners.stl --levels 10,abc", 2, {"\"abc\" is neither"}},
        {"convert " + kMeshes + "/homer-corners.stl --levels 120%", 2, {"\"120%\" is neither"}},
        {"convert " + kMeshes + "/homer-corners.stl --uv-power x", 2, {"--uv-power needs a number"}},
        {"convert " + kMeshes + "/homer-corners.stl --colour red", 2, {"does not know --colour"}},
        {"convert", 2, {"at least one mesh file"}},
        {"render " + kMeshes + "/homer-corners.stl", 2, {"-o PICTURE.png"}},
        {"", 2, {"usage:"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        // Conversions write into the test's folder; the other commands take no --out.
        const bool convert = c.args.rfind("convert", 0) == 0;
        const Outcome run = Qx(convert ? c.args + " --out " + d : c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        for (const std::string& s : c.says)
            EXPECT_NE(run.err.find(s), std::string::npos) << run.err;
    }
}

TEST_F(Qxpm, OneBadFileDoesNotStopTheOthers)
{
    // The missing file comes first, so the good one is reached only if qxpm carries on after an
    // error. The exit code still reports the failure.
    const Outcome run =
        Qx("convert " + dir_.string() + "/missing.obj " + kMeshes + "/homer-corners.stl --out " + dir_.string());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("missing.obj: error:"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("homer-corners.stl: 1200 vertices"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir_ / "homer-corners.qxpm"));
}

// The figures of each level on the line: "K: H% max, M% mean, ..." after "levels (".
std::map<uint32_t, double> LargestDistances(const std::string& line)
{
    std::map<uint32_t, double> found;
    const std::regex figure("(\\d+): ([0-9.e+-]+)% max, ([0-9.e+-]+)% mean, (no gap|\\d+ gap edges? [0-9.e+-]+% long)");
    const size_t from = line.find("levels (");
    if (from == std::string::npos)
        return found;
    const std::string rest = line.substr(from);
    for (std::sregex_iterator it(rest.begin(), rest.end(), figure), end; it != end; ++it)
        found[(uint32_t)std::stoul((*it)[1])] = std::stod((*it)[2]);
    return found;
}

TEST_F(Qxpm, EveryLevelIsMeasuredAndLevelsCanBeAskedByDistance)
{
    const std::string out = (dir_ / "out").string();
    const Outcome run = Qx("convert " + kMeshes + "/homer-binary.ply --levels 50%,e1%,100% --out " + out);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::map<uint32_t, double> figures = LargestDistances(run.out);
    ASSERT_EQ(figures.size(), 3u) << run.out;
    EXPECT_EQ(figures.at(1200), 0) << "the whole mesh is the input";
    EXPECT_GT(figures.at(600), 0);
    uint32_t within = 0;
    for (const auto& [k, max] : figures)
        if (k != 600 && k != 1200)
            within = k;
    ASSERT_NE(within, 0u) << run.out;
    EXPECT_LE(figures.at(within), 1.0);
    EXPECT_TRUE(fs::exists(dir_ / "out" / ("homer-binary-" + std::to_string(within) + ".obj")));

    // info measures the levels asked the same way, and the level below the one found is not
    // within 1%: the search stopped where the distance crosses.
    const Outcome info =
        Qx("info " + out + "/homer-binary.qxpm --levels " + std::to_string(within) + "," + std::to_string(within - 1));
    ASSERT_EQ(info.exit_code, 0) << info.err;
    const std::regex row("\\s(\\d+)\\s+\\d+\\s+([0-9.e+-]+)% max");
    std::map<uint32_t, double> asked;
    for (std::sregex_iterator it(info.out.begin(), info.out.end(), row), end; it != end; ++it)
        asked[(uint32_t)std::stoul((*it)[1])] = std::stod((*it)[2]);
    ASSERT_EQ(asked.size(), 2u) << info.out;
    EXPECT_EQ(asked.at(within), figures.at(within));
    EXPECT_GE(asked.at(within - 1), 1.0);  // printed to three digits: 1.0004% reads 1%
}

// An OBJ whose vt lines all hold one pair: with that pair in the cost every move would cost 0.
TEST_F(Qxpm, AConstantTextureChannelIsConvertedAsNoTexture)
{
    std::ofstream obj(dir_ / "flat-vt.obj");
    obj << "vt 0 1\n";
    const int n = 12;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            obj << "v " << i << " " << j << " " << std::sin(i * 0.7) * std::cos(j * 0.5) << "\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
            obj << "f " << a << "/1 " << b << "/1 " << d << "/1\nf " << a << "/1 " << d << "/1 " << c << "/1\n";
        }
    obj.close();
    const std::string d = dir_.string();
    const Outcome run = Qx("convert " + d + "/flat-vt.obj --levels 30% --out " + d + "/a");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("(texture pair 0 is constant: no texture term in the cost"), std::string::npos) << run.out;
    ASSERT_EQ(Qx("convert " + d + "/flat-vt.obj --levels 30% --uv-power 0 --out " + d + "/b").exit_code, 0);
    EXPECT_TRUE(ReadText(dir_ / "a" / "flat-vt.qxpm") == ReadText(dir_ / "b" / "flat-vt.qxpm"))
        << "the same conversion as without the texture term";
    EXPECT_EQ(ReadObjLevel(dir_ / "a" / "flat-vt-51.obj").pairs, 51u) << "the file's pairs stay in the level";
}

// Files of a few bytes that take a mesh importer down: a binary PLY whose header is cut
// (the importer spins), an OFF that declares 200 million faces (it asks for gigabytes), and a
// PLY whose end_header is misspelt (it crashes).
void WriteDamagedFiles(const fs::path& dir)
{
    std::ofstream(dir / "cut.ply", std::ios::binary) << "ply\nformat binary_little_endian 1.0\n";
    std::ofstream(dir / "huge.off", std::ios::binary) << "OFF\n3 200000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    std::string crash = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                        "property float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_index\n"
                        "end_he_der\n";
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t face[3] = {0, 1, 2};
    crash.append((const char*)corners, sizeof corners).push_back(3);
    crash.append((const char*)face, sizeof face);
    std::ofstream(dir / "crash.ply", std::ios::binary) << crash;
}

TEST_F(Qxpm, DamagedFilesEndWithinTheirLimitsAndTheBatchGoesOn)
{
    WriteDamagedFiles(dir_);
    const std::string d = dir_.string() + "/";
    // Each limit on its own run, so that a loaded machine cannot make the other one come first.
    const Outcome run = Qx("convert " + d + "cut.ply " + d + "missing.off " + kMeshes +
                           "/homer-binary.ply --time-limit 2 --out " + d + "out");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.out.find("homer-binary.ply: 1200 vertices"), std::string::npos) << run.out;
    const Outcome huge = Qx("convert " + d + "huge.off --memory-limit 256 --out " + d + "out");
    EXPECT_EQ(huge.exit_code, 1);
    const std::pair<const Outcome*, std::string> kSays[] = {
        {&run, "cut.ply: error: could not be read within the time limit of 2 s (--time-limit)"},
        {&run, "qxpm: 3 files: 1 converted, 2 refused (" + d + "cut.ply, " + d + "missing.off)\n"},
        {&huge, "huge.off: error: could not be read within the memory limit of 256 MiB (--memory-limit)"},
    };
    for (const auto& [outcome, says] : kSays)
        EXPECT_NE(outcome->err.find(says), std::string::npos) << outcome->err;

    // A crash is the file's fault; render reads through the same guarded worker as convert.
    // (With the default limits: a sanitizer's report of the crash takes seconds and memory.)
    for (const std::string& command :
         {"convert " + d + "crash.ply --out " + d, "render " + d + "crash.ply -o " + d + "crash.png"}) {
        SCOPED_TRACE(command);
        const Outcome crash = Qx(command);
        EXPECT_EQ(crash.exit_code, 1);
        EXPECT_NE(crash.err.find("crash.ply: error: could not be read: the importer crashed on it ("),
                  std::string::npos)
            << crash.err;
        EXPECT_NE(crash.err.find("); the file is probably damaged"), std::string::npos) << crash.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "crash.png"));
}

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Returns a picture of size 0 x 0 when the file cannot be read, which the caller's size checks
// catch before any pixel is looked up.
Picture ReadPng(const fs::path& path)
{
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return picture;
    // Has to be set between the two read calls: it makes libpng convert to 8-bit RGB, and
    // PNG_IMAGE_SIZE computes the buffer size from it.
    png.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr))
        return Picture();
    picture.width = png.width;
    picture.height = png.height;
    return picture;
}

TEST_F(Qxpm, RendersEachLevelIntoItsOwnPanel)
{
    const fs::path qxpm = dir_ / "homer-uv.qxpm";
    ASSERT_EQ(Qx("convert " + kMeshes + "/homer-uv.obj --out " + dir_.string()).exit_code, 0);
    for (const std::string& input : {kMeshes + "/homer-uv.obj", qxpm.string()}) {
        SCOPED_TRACE(input);
        const fs::path png = dir_ / "levels.png";
        const Outcome run = Qx("render " + input + " --levels 100%,300,10% --size 160x120 -o " + png.string());
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const Picture picture = ReadPng(png);
        ASSERT_EQ(picture.width, 3u * 160);
        ASSERT_EQ(picture.height, 120u + 84);  // the label strip below
        for (uint32_t panel = 0; panel < 3; ++panel) {
            // The model covers a good part of its panel, in more than one shade.
            size_t drawn = 0;
            std::set<uint8_t> shades;
            for (uint32_t y = 0; y < 120; ++y)
                for (uint32_t x = panel * 160 + 1; x < (panel + 1) * 160; ++x) {
                    const uint8_t* p = &picture.rgb[3 * ((size_t)y * picture.width + x)];
                    if (p[0] != 250 || p[1] != 250 || p[2] != 250) {
                        ++drawn;
                        shades.insert(p[2]);
                    }
                }
            EXPECT_GT(drawn, 160u * 120 / 20) << "panel " << panel;
            EXPECT_GT(shades.size(), 8u) << "panel " << panel;
            // And the label below it has ink.
            size_t ink = 0;
            for (uint32_t y = 120; y < picture.height; ++y)
                for (uint32_t x = panel * 160 + 1; x < (panel + 1) * 160; ++x)
                    ink += picture.rgb[3 * ((size_t)y * picture.width + x)] < 128;
            EXPECT_GT(ink, 50u) << "panel " << panel;
        }
    }
}

}  // namespace
