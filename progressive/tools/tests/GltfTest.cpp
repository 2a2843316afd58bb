// qxpm's glTF levels as an engine meets them: each file passes the Khronos validator and reads
// back through Assimp level by level with the counts, materials, normals and texture pairs
// the conversion made; normals of files without their own are split at the crease angle.
#include "GltfFile.h"
#include "LevelList.h"
#include "QxpmFile.h"
#include "TextureImage.h"
#include "TestFolder.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kMeshes = QXPM_TEST_MESHES;
const std::string kRepoMeshes = QXPM_REPO_MESHES;
const std::string kModels = "/usr/share/assimp/models";  // Debian's assimp-testmodels
const std::string kValidator = QXPM_GLTF_VALIDATOR;      // folder that npm installed it into

class Gltf : public TestFolder {
protected:
    Gltf() : TestFolder("qxpm-gltf") {}

    // Exit status of the command, its standard output and error in `out`.
    int Run(const std::string& command, std::string* out)
    {
        const fs::path log = dir_ / "log.txt";
        const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
        *out = ReadText(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Qx(const std::string& args, std::string* out) { return Run(std::string(QXPM_PROGRAM) + " " + args, out); }

    // The validator's verdict on `file`: true when it finds no error.
    void ExpectValid(const fs::path& file)
    {
        ASSERT_TRUE(fs::exists(fs::path(kValidator) / "node_modules" / "gltf-validator"))
            << "the glTF validator is not installed; scripts/setup puts it into " << kValidator;
        std::string report;
        EXPECT_EQ(
            Run("node " + std::string(QXPM_VALIDATE_SCRIPT) + " " + kValidator + " '" + file.string() + "'", &report),
            0)
            << report;
        EXPECT_NE(report.find(": 0 errors"), std::string::npos) << report;
    }
};

const std::string kUpper = "obere_H\u00e4lfte";  // a material name beyond ASCII

// A cube of side 2 around the origin, each face an n x n grid of squares, written as OBJ;
// with `normals`, each corner's normal is its position's direction from the centre (smooth
// vertex normals, not facet normals); with `two_materials`, the faces above y = 0
// ("obere_Hälfte") and the others ("lower") have materials of their own, coloured in an MTL
// file beside it.
void WriteCube(const fs::path& path, int n, bool normals, bool two_materials)
{
    std::ofstream obj(path);
    if (two_materials) {
        const fs::path mtl = fs::path(path).replace_extension(".mtl");
        // A texture too, which the levels leave out: the cube has no texture pairs to map it.
        std::vector<uint8_t> png;
        TargaToPng({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0, 0, 255}, &png);
        std::ofstream(fs::path(path).replace_filename("red.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), (std::streamsize)png.size());
        std::ofstream(mtl) << "newmtl " << kUpper << "\nKd 1 0 0\nmap_Kd red.png\nnewmtl lower\nKd 0 0 1\n";
        obj << "mtllib " << mtl.filename().string() << "\n";
    }
    int vertex = 0;
    std::string current;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int first = vertex + 1;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j) {
                    float p[3];
                    p[axis] = (float)side;
                    p[u] = -1 + 2.0f * i / n;
                    p[v] = -1 + 2.0f * j / n;
                    obj << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
                    if (normals) {
                        const float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                        obj << "vn " << p[0] / l << " " << p[1] / l << " " << p[2] / l << "\n";
                    }
                    ++vertex;
                }
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const int a = first + i * (n + 1) + j, b = a + n + 1, c = b + 1, d = a + 1;
                    // Facing out: (u, v, axis) is right-handed, so the winding flips with the side.
                    const int t[2][3] = {{a, side > 0 ? b : d, c}, {a, c, side > 0 ? d : b}};
                    const bool upper = axis == 1 ? side > 0 : -1 + 2.0f * (axis == 0 ? i + 0.5f : j + 0.5f) / n > 0;
                    const std::string material = upper ? kUpper : "lower";
                    if (two_materials && material != current) {
                        obj << "usemtl " << material << "\n";
                        current = material;
                    }
                    for (const auto& tri : t) {
                        obj << "f";
                        for (int k : tri)
                            obj << " " << k << (normals ? "//" + std::to_string(k) : "");
                        obj << "\n";
                    }
                }
        }
}

// A level's scene as Assimp reads it: the .gltf with level `l`'s node made the scene's, since
// a reader that does not know MSFT_lod sees only the finest.
struct ReadLevel {
    std::map<std::string, uint32_t> triangles_of_material;
    std::map<std::string, std::vector<aiVector3D>> positions_of_material;
    uint32_t triangles = 0, vertices = 0;
    uint32_t degenerate_triangles = 0;  // with a vertex twice
    uint32_t flat_triangles = 0;        // with two corners at one position (two vertices there)
    std::vector<aiVector3D> positions, normals, pairs;
    bool texture_pairs = true;
};

ReadLevel ReadGltfLevel(const fs::path& gltf, int l)
{
    std::string json = ReadText(gltf);
    const std::string scene = "\"scenes\":[{\"nodes\":[0]}]";
    const size_t at = json.find(scene);
    EXPECT_NE(at, std::string::npos);
    json.replace(at, scene.size(), "\"scenes\":[{\"nodes\":[" + std::to_string(l) + "]}]");
    const fs::path copy = fs::path(gltf).replace_filename("level" + std::to_string(l) + ".gltf");
    std::ofstream(copy, std::ios::binary) << json;
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFile(copy.string(), aiProcess_ValidateDataStructure);
    ReadLevel level;
    EXPECT_TRUE(s) << importer.GetErrorString();
    for (unsigned m = 0; s && m < s->mNumMeshes; ++m) {
        const aiMesh* mesh = s->mMeshes[m];
        level.triangles += mesh->mNumFaces;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const unsigned* c = mesh->mFaces[f].mIndices;
            const aiVector3D* v = mesh->mVertices;
            level.degenerate_triangles += c[0] == c[1] || c[1] == c[2] || c[0] == c[2];
            level.flat_triangles += v[c[0]] == v[c[1]] || v[c[1]] == v[c[2]] || v[c[0]] == v[c[2]];
        }
        level.vertices += mesh->mNumVertices;
        level.triangles_of_material[s->mMaterials[mesh->mMaterialIndex]->GetName().C_Str()] += mesh->mNumFaces;
        level.texture_pairs = level.texture_pairs && mesh->HasTextureCoords(0);
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            level.positions.push_back(mesh->mVertices[i]);
            level.positions_of_material[s->mMaterials[mesh->mMaterialIndex]->GetName().C_Str()].push_back(
                mesh->mVertices[i]);
            level.normals.push_back(mesh->HasNormals() ? mesh->mNormals[i] : aiVector3D(0, 0, 0));
            level.pairs.push_back(mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][i] : aiVector3D(0, 0, 0));
        }
    }
    fs::remove(copy);
    return level;
}

// Triangles of each material in the input, through its nodes (a mesh used twice counts twice),
// but for those with two corners alike in position, first texture pair and normal: they weld
// into fewer than three vertices and are dropped.
void CountInput(const aiScene* s, const aiNode* node, std::map<std::string, uint32_t>* counts)
{
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
        const aiMesh* m = s->mMeshes[node->mMeshes[k]];
        auto alike = [&](unsigned a, unsigned b) {
            return m->mVertices[a] == m->mVertices[b] &&
                (!m->HasTextureCoords(0) || m->mTextureCoords[0][a] == m->mTextureCoords[0][b]) &&
                (!m->HasNormals() || m->mNormals[a] == m->mNormals[b]);
        };
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const unsigned* c = m->mFaces[f].mIndices;
            if (m->mFaces[f].mNumIndices == 3 && !alike(c[0], c[1]) && !alike(c[1], c[2]) && !alike(c[0], c[2]))
                ++(*counts)[s->mMaterials[m->mMaterialIndex]->GetName().C_Str()];
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        CountInput(s, node->mChildren[c], counts);
}

struct ModelCase {
    std::string file;
    bool texture_pairs;  // the file has its own (a planar stand-in is not written)
};

const ModelCase kModelCases[] = {
    {kRepoMeshes + "/homer.off", false},
    {kMeshes + "/homer-uv-parts.glb", true},
    {kModels + "/Collada/duck.dae", true},
    {kModels + "/OBJ/spider.obj", true},
    {kModels + "/glTF/CesiumMilkTruck/CesiumMilkTruck.gltf", true},
};

TEST_F(Gltf, RealModelsGiveValidLevelsThatReadBackWithTheirMaterials)
{
    std::string files;
    for (const ModelCase& c : kModelCases)
        files += " " + c.file;
    std::string out;
    ASSERT_EQ(Qx("convert --gltf --levels 100%,40%,10% --out " + dir_.string() + files, &out), 0) << out;
    for (const ModelCase& c : kModelCases) {
        SCOPED_TRACE(c.file);
        const std::string name = fs::path(c.file).stem().string();
        ExpectValid(dir_ / (name + ".gltf"));
        ProgressiveMesh pm;
        std::string error;
        ASSERT_TRUE(ReadQxpm((dir_ / (name + ".qxpm")).string(), &pm, &error)) << error;

        Assimp::Importer importer;
        const aiScene* input = importer.ReadFile(c.file, aiProcess_Triangulate | aiProcess_SortByPType);
        ASSERT_TRUE(input);
        std::map<std::string, uint32_t> input_counts;
        CountInput(input, input->mRootNode, &input_counts);
        // The first texture pair of every corner of the input at each position.
        Assimp::Importer flat_importer;
        const aiScene* flat = flat_importer.ReadFile(c.file, aiProcess_Triangulate | aiProcess_PreTransformVertices);
        ASSERT_TRUE(flat);
        std::multimap<std::array<float, 3>, aiVector3D> input_pairs;
        for (unsigned m = 0; m < flat->mNumMeshes; ++m)
            for (unsigned i = 0; i < flat->mMeshes[m]->mNumVertices; ++i) {
                const aiVector3D& p = flat->mMeshes[m]->mVertices[i];
                input_pairs.emplace(std::array<float, 3>{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f},
                                    flat->mMeshes[m]->HasTextureCoords(0) ? flat->mMeshes[m]->mTextureCoords[0][i]
                                                                          : aiVector3D(0, 0, 0));
            }

        std::vector<uint32_t> counts =
            ResolveLevels({{true, 100}, {true, 40}, {true, 10}}, pm.CoarsestVertexCount(), pm.VertexCount());
        std::sort(counts.begin(), counts.end(), std::greater<uint32_t>());
        uint32_t previous = UINT32_MAX;
        for (size_t l = 0; l < counts.size(); ++l) {
            SCOPED_TRACE(counts[l]);
            const Level expected = ExtractLevel(pm, counts[l]);
            const ReadLevel level = ReadGltfLevel(dir_ / (name + ".gltf"), (int)l);
            EXPECT_EQ(level.triangles, expected.TriangleCount());
            EXPECT_LT(level.triangles, previous);
            previous = level.triangles;
            EXPECT_EQ(level.texture_pairs, c.texture_pairs);
            // Each vertex at a position of the input, with one of its pairs there (glTF counts
            // v from the picture's top, the importer from its bottom: turned both ways).
            for (size_t i = 0; i < level.positions.size(); ++i) {
                const aiVector3D& p = level.positions[i];
                const auto [first, last] = input_pairs.equal_range({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f});
                ASSERT_NE(first, last) << "a position the input does not have";
                bool found = !c.texture_pairs;
                for (auto it = first; it != last && !found; ++it)
                    found = std::fabs(it->second.x - level.pairs[i].x) < 1e-6f &&
                        std::fabs(it->second.y - level.pairs[i].y) < 1e-6f;
                ASSERT_TRUE(found) << "a texture pair the input does not have there";
            }
            if (l == 0) {  // every triangle of every material is there at full detail
                EXPECT_EQ(level.triangles_of_material, input_counts);
            }
            for (const auto& [material, triangles] : level.triangles_of_material)
                EXPECT_TRUE(input_counts.count(material)) << material;
            for (const aiVector3D& n : level.normals)
                ASSERT_NEAR(n.Length(), 1.0f, 1e-5f);
        }
    }
}

TEST_F(Gltf, GlbHoldsTheLevelsWithMsftLodAndEmbeddedPictures)
{
    std::string out;
    ASSERT_EQ(Qx("convert --glb --out " + dir_.string() + " " + kModels + "/Collada/duck.dae", &out), 0) << out;
    const fs::path glb = dir_ / "duck.glb";
    ExpectValid(glb);
    const std::string bytes = ReadText(glb);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_NE(bytes.find("\"MSFT_lod\":{\"ids\":[1,2]}"), std::string::npos);  // default 100%,30%,10%,3%
    EXPECT_NE(bytes.find("\"MSFT_screencoverage\":[0.5,"), std::string::npos);
    EXPECT_NE(bytes.find("\"mimeType\":\"image/png\""), std::string::npos);  // the duck's Targa, made PNG
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFile(glb.string(), aiProcess_ValidateDataStructure);
    ASSERT_TRUE(s) << importer.GetErrorString();
    ASSERT_EQ(s->mNumMeshes, 1u);
    EXPECT_EQ(s->mMeshes[0]->mNumFaces, 4212u);
    EXPECT_EQ(s->mNumTextures, 1u);
    EXPECT_NE(out.find("levels (distance from the input"), std::string::npos) << out;

    // The same levels without their figures, which take most of a small file's time.
    const std::string written = ReadText(glb);
    ASSERT_EQ(Qx("convert --glb --no-figures --out " + dir_.string() + " " + kModels + "/Collada/duck.dae", &out), 0)
        << out;
    EXPECT_EQ(out.find("distance from the input"), std::string::npos) << out;
    EXPECT_EQ(ReadText(glb), written);
}

TEST_F(Gltf, MaterialsFollowTheirTrianglesThroughEveryLevel)
{
    // A name beyond ASCII: the .bin beside the .gltf gets a name that needs no escape in its URI.
    const fs::path cube = dir_ / "w\u00fcrfel \u00fc.obj";
    WriteCube(cube, 6, false, true);
    std::string out;
    ASSERT_EQ(Qx("convert --gltf --levels 100%,50%,20%,5% --out " + dir_.string() + " '" + cube.string() + "'", &out),
              0)
        << out;
    EXPECT_NE(out.find("textures left out: the file has no texture coordinates"), std::string::npos) << out;
    const fs::path gltf = dir_ / "w\u00fcrfel \u00fc.gltf";
    EXPECT_TRUE(fs::exists(dir_ / "w~C3~BCrfel~20~C3~BC.bin"));
    ExpectValid(gltf);
    const ReadLevel full = ReadGltfLevel(gltf, 0);
    EXPECT_EQ(full.triangles_of_material.at(kUpper), 6u * 6 * 2 + 4 * 6 * 3 * 2);
    EXPECT_EQ(full.triangles_of_material.at("lower"), 6u * 6 * 2 + 4 * 6 * 3 * 2);
    uint32_t previous = UINT32_MAX;
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        const ReadLevel level = ReadGltfLevel(gltf, l);
        EXPECT_LT(level.triangles, previous);
        previous = level.triangles;
        // The line between the materials is a border that the collapses keep, and a triangle
        // keeps its material: every vertex of an upper triangle stays at or above it.
        ASSERT_EQ(level.positions_of_material.size(), 2u);
        for (const aiVector3D& p : level.positions_of_material.at(kUpper))
            ASSERT_GE(p.y, 0.0f);
        for (const aiVector3D& p : level.positions_of_material.at("lower"))
            ASSERT_LE(p.y, 0.0f);
    }
}

// Normals made for a file without them: at the default crease angle the cube's edges stay
// sharp (every normal along an axis); at 180 degrees a corner of the cube is smoothed over
// its three faces. A file's own normals are kept as they are.
TEST_F(Gltf, NormalsAreTheFilesOwnOrSplitAtTheCreaseAngle)
{
    WriteCube(dir_ / "plain.obj", 4, false, false);
    WriteCube(dir_ / "smooth.obj", 4, true, false);
    struct Case {
        std::string file, flags;
        int sharp_expected;  // 1: every normal along an axis; 0: some are not; -1: the file's own
    };
    const Case kCases[] = {{"plain.obj", "", 1}, {"plain.obj", "--crease-angle 180", 0}, {"smooth.obj", "", -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file + " " + c.flags);
        std::string out;
        ASSERT_EQ(
            Qx("convert --ply --levels 100% " + c.flags + " --out " + dir_.string() + " " + (dir_ / c.file).string(),
               &out),
            0)
            << out;
        const std::string name = fs::path(c.file).stem().string();
        fs::path ply;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().extension() == ".ply" && entry.path().stem().string().rfind(name + "-", 0) == 0)
                ply = entry.path();
        Assimp::Importer importer;
        const aiScene* s = importer.ReadFile(ply.string(), 0);
        ASSERT_TRUE(s && s->mNumMeshes == 1 && s->mMeshes[0]->HasNormals()) << ply;
        const aiMesh* m = s->mMeshes[0];
        bool every_sharp = true;
        for (unsigned i = 0; i < m->mNumVertices; ++i) {
            const aiVector3D& n = m->mNormals[i];
            const aiVector3D& p = m->mVertices[i];
            ASSERT_NEAR(n.Length(), 1.0f, 1e-5f);
            every_sharp = every_sharp && std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)}) > 0.99999f;
            if (c.sharp_expected < 0) {
                const aiVector3D direction = aiVector3D(p).Normalize();
                ASSERT_NEAR((n - direction).Length(), 0.0f, 1e-5f);
            }
        }
        if (c.sharp_expected >= 0) {
            EXPECT_EQ(every_sharp, c.sharp_expected == 1);
        }
        fs::remove(ply);
    }
}

// A mesh beyond the 16-bit limits (the engine of assimp-testmodels: 110 k triangles once welded)
// is cut into parts, each converted in a worker and written as a .qxpm of its own that `info`
// reads; every level joins the parts with each part at the level asked, its triangles valid and
// its positions the input's.
TEST_F(Gltf, AMeshBeyondTheLimitsIsConvertedInPartsAndJoinedInEveryLevel)
{
    const std::string engine = kModels + "/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";
    std::string out;
    ASSERT_EQ(Qx("convert --gltf --levels 100%,40%,10% --jobs 4 --out " + dir_.string() + " " + engine, &out), 0)
        << out;
    EXPECT_NE(out.find("parts: beyond the 16-bit limits"), std::string::npos) << out;
    // At full detail the parts meet edge to edge along every cut.
    EXPECT_TRUE(std::regex_search(out, std::regex("edges along the cuts; open at level [0-9]+: 0[ )]"))) << out;
    ExpectValid(dir_ / "2CylinderEngine.gltf");
    std::vector<ProgressiveMesh> parts;
    for (int k = 0; fs::exists(dir_ / ("2CylinderEngine.part" + std::to_string(k) + ".qxpm")); ++k) {
        const std::string file = (dir_ / ("2CylinderEngine.part" + std::to_string(k) + ".qxpm")).string();
        std::string info;
        ASSERT_EQ(Qx("info " + file, &info), 0) << info;
        EXPECT_NE(info.find("round trip      ok"), std::string::npos) << info;
        parts.emplace_back();
        std::string error;
        ASSERT_TRUE(ReadQxpm(file, &parts.back(), &error)) << error;
        EXPECT_LE(parts.back().indices.size(), 65536u);
    }
    ASSERT_GT(parts.size(), 4u);
    // The input's positions as Assimp reads them on its own, its node transforms applied.
    Assimp::Importer importer;
    const aiScene* source = importer.ReadFile(engine, aiProcess_Triangulate | aiProcess_PreTransformVertices);
    ASSERT_TRUE(source);
    std::set<std::array<float, 3>> source_positions;
    for (unsigned m = 0; m < source->mNumMeshes; ++m)
        for (unsigned i = 0; i < source->mMeshes[m]->mNumVertices; ++i) {
            const aiVector3D& p = source->mMeshes[m]->mVertices[i];
            source_positions.insert({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f});
        }

    const LevelRequest asked[] = {{true, 100}, {true, 40}, {true, 10}};
    std::vector<uint32_t> triangles;  // of each distinct level, as the parts give them
    for (const LevelRequest& request : asked) {
        uint32_t sum = 0;
        for (const ProgressiveMesh& pm : parts)
            sum += ExtractLevel(pm, ResolveLevels({request}, pm.CoarsestVertexCount(), pm.VertexCount())[0])
                       .TriangleCount();
        if (triangles.empty() || sum != triangles.back())
            triangles.push_back(sum);
    }
    uint32_t input_flat = 0;
    for (size_t l = 0; l < triangles.size(); ++l) {
        SCOPED_TRACE(l);
        const ReadLevel level = ReadGltfLevel(dir_ / "2CylinderEngine.gltf", (int)l);
        EXPECT_EQ(level.triangles, triangles[l]);
        EXPECT_EQ(level.degenerate_triangles, 0u);
        // The input has a few triangles of two vertices at one position (a seam's two sides);
        // no level has more.
        if (l == 0)
            input_flat = level.flat_triangles;
        EXPECT_LE(level.flat_triangles, input_flat);
        for (const aiVector3D& p : level.positions)
            ASSERT_TRUE(source_positions.count({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}))
                << "a position the input does not have";
    }
}

// A triangle with a corner twice draws nothing and would be kept for the last split; it is left
// out on reading, and so is a vertex that only it used.
TEST_F(Gltf, ATriangleWithoutAreaAndItsOwnVertexAreLeftOut)
{
    WriteCube(dir_ / "cube.obj", 4, false, false);
    std::string out;
    ASSERT_EQ(Qx("convert --out " + (dir_ / "plain").string() + " " + (dir_ / "cube.obj").string(), &out), 0) << out;
    std::ofstream(dir_ / "cube.obj", std::ios::app) << "v 5 5 5\nf 1 1 " << 6 * 25 + 1 << "\n";
    ASSERT_EQ(Qx("convert --out " + dir_.string() + " " + (dir_ / "cube.obj").string(), &out), 0) << out;
    EXPECT_NE(out.find("(1 vertices that no triangle uses left out) (1 triangles without area dropped)"),
              std::string::npos)
        << out;
    ProgressiveMesh plain, dropped;
    std::string error;
    ASSERT_TRUE(ReadQxpm((dir_ / "plain" / "cube.qxpm").string(), &plain, &error)) << error;
    ASSERT_TRUE(ReadQxpm((dir_ / "cube.qxpm").string(), &dropped, &error)) << error;
    EXPECT_EQ(dropped.VertexCount(), plain.VertexCount());
    EXPECT_EQ(dropped.TriangleCount(), plain.TriangleCount());
}

// Targa pictures (the duck's) are turned into PNG: uncompressed rows from the bottom, and
// run-length rows from the top.
TEST(TextureImage, TargaBecomesThePngOfTheSamePixels)
{
    // 2 x 2 pixels, blue-green-red order; rows bottom first unless bit 5 of byte 17.
    const std::vector<uint8_t> plain = {0, 0,  2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,  0,  2,
                                        0, 24, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> rle = {0, 0,  10,   0,    0, 0, 0, 0,    0, 0, 0, 0, 2, 0, 2,
                                      0, 24, 0x20, 0x81, 7, 8, 9, 0x01, 1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        std::vector<uint8_t> tga;
        std::vector<uint8_t> rgba;  // rows from the top
    };
    const Case kCases[] = {
        {"uncompressed", plain, {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
        {"run-length", rle, {9, 8, 7, 255, 9, 8, 7, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> png;
        ASSERT_TRUE(TargaToPng(c.tga, &png));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(pixels, c.rgba);
    }
    std::vector<uint8_t> cut = rle, png;
    cut.pop_back();
    EXPECT_FALSE(TargaToPng(cut, &png));
    EXPECT_FALSE(TargaToPng({0x89, 'P', 'N', 'G'}, &png));
}

}  // namespace
