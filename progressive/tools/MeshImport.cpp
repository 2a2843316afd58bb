// Reading a mesh file into one welded IndexedMesh.
//
// Assimp hands most formats over with one vertex per face corner (OBJ, STL, and any file
// whose corners carry their own texture pairs). Handed to the library like that, every
// triangle would be an island: no edge would be shared and nothing could collapse. So
// corners are welded when their position and all their texture pairs agree bit for bit; a
// texture seam (one position, two pairs) stays two vertices and so a border, which the
// collapse cost protects. Vertices keep the order in which the file lists them, first
// occurrence first, so that a file with an index list (OFF, PLY, glTF) keeps its numbering.
#include "IndexedMesh.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace {

constexpr uint32_t kMaxPairs = 16;  // the library's vertex record holds 16 pairs

// One corner's identity for welding: position and pairs as bit patterns.
struct CornerKey {
    std::vector<uint32_t> bits;
    bool operator==(const CornerKey& other) const { return bits == other.bits; }
};

struct CornerKeyHash {
    size_t operator()(const CornerKey& key) const
    {
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the words
        for (uint32_t w : key.bits) {
            h ^= w;
            h *= 1099511628211ull;
        }
        return (size_t)h;
    }
};

uint32_t Bits(float value)
{
    value += 0.0f;  // -0 and +0 weld together
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Welder {
    IndexedMesh* mesh;
    std::unordered_map<CornerKey, uint32_t, CornerKeyHash> known;
    CornerKey key;  // reused, so that a lookup allocates nothing once warm

    // Welded number of one corner, made when it is new.
    uint32_t Add(const float xyz[3], const float* pairs)
    {
        const uint32_t words = 3 + 2 * mesh->uv_count;
        key.bits.resize(words);
        for (uint32_t i = 0; i < 3; ++i)
            key.bits[i] = Bits(xyz[i]);
        for (uint32_t i = 0; i < 2 * mesh->uv_count; ++i)
            key.bits[3 + i] = Bits(pairs[i]);
        auto [it, inserted] = known.try_emplace(key, mesh->VertexCount());
        if (inserted) {
            mesh->positions.insert(mesh->positions.end(), xyz, xyz + 3);
            mesh->uvs.insert(mesh->uvs.end(), pairs, pairs + 2 * mesh->uv_count);
        }
        return it->second;
    }
};

bool HasTriangles(const aiMesh* m)
{
    return (m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0;
}

// Appends every triangle mesh under `node`, depth first, in the file's node and mesh order.
bool AddNode(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, Welder* welder, std::string* error)
{
    const aiMatrix4x4 transform = parent * node->mTransformation;
    IndexedMesh* mesh = welder->mesh;
    std::vector<uint32_t> welded;
    float pairs[2 * kMaxPairs];
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
        const aiMesh* m = scene->mMeshes[node->mMeshes[k]];
        if (!HasTriangles(m))
            continue;  // points and lines: nothing to simplify
        ++mesh->source_meshes;
        welded.resize(m->mNumVertices);
        for (unsigned i = 0; i < m->mNumVertices; ++i) {
            const aiVector3D p = transform * m->mVertices[i];
            const float xyz[3] = {p.x, p.y, p.z};
            if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
                *error = "a vertex position is not a finite number";
                return false;
            }
            for (uint32_t c = 0; c < mesh->uv_count; ++c) {
                // A mesh with fewer channels than the others gives (0, 0) for the rest.
                const bool has = c < AI_MAX_NUMBER_OF_TEXTURECOORDS && m->HasTextureCoords(c);
                pairs[2 * c] = has ? m->mTextureCoords[c][i].x : 0.0f;
                pairs[2 * c + 1] = has ? m->mTextureCoords[c][i].y : 0.0f;
                if (!std::isfinite(pairs[2 * c]) || !std::isfinite(pairs[2 * c + 1])) {
                    *error = "a texture coordinate is not a finite number";
                    return false;
                }
            }
            welded[i] = welder->Add(xyz, pairs);
        }
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace& face = m->mFaces[f];
            if (face.mNumIndices != 3)
                continue;  // a point or line of a mixed mesh
            for (unsigned c = 0; c < 3; ++c) {
                if (face.mIndices[c] >= m->mNumVertices) {
                    *error = "a face refers to a vertex that does not exist";
                    return false;
                }
                mesh->indices.push_back(welded[face.mIndices[c]]);
            }
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        if (!AddNode(scene, node->mChildren[c], transform, welder, error))
            return false;
    return true;
}

}  // namespace

bool ImportMesh(const std::string& path, IndexedMesh* mesh, std::string* error)
{
    *mesh = IndexedMesh();
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            *error = std::string("cannot open the file: ") + std::strerror(errno);
            return false;
        }
    }
    Assimp::Importer importer;
    // Points and lines go to meshes of their own; validation rejects indices out of range
    // and other broken structures before this code walks them.
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode) {
        *error = std::string("Assimp cannot read it as a mesh: ") + importer.GetErrorString();
        return false;
    }
    for (unsigned k = 0; k < scene->mNumMeshes; ++k)
        if (HasTriangles(scene->mMeshes[k]))
            mesh->uv_count = std::max(mesh->uv_count, scene->mMeshes[k]->GetNumUVChannels());
    mesh->uv_count = std::min(mesh->uv_count, kMaxPairs);

    Welder welder{mesh, {}, {}};
    if (!AddNode(scene, scene->mRootNode, aiMatrix4x4(), &welder, error))
        return false;
    if (mesh->indices.empty()) {
        *error = "the file holds no triangles";
        return false;
    }
    if (mesh->uv_count == 0)
        PlanarPairs(mesh);
    return true;
}

void PlanarPairs(IndexedMesh* mesh)
{
    const uint32_t n = mesh->VertexCount();
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], mesh->positions[3 * i + a]);
            hi[a] = std::max(hi[a], mesh->positions[3 * i + a]);
        }
    // The two longest axes, in x, y, z order among equals.
    int axes[3] = {0, 1, 2};
    std::stable_sort(axes, axes + 3, [&](int a, int b) { return hi[a] - lo[a] > hi[b] - lo[b]; });
    const int ua = std::min(axes[0], axes[1]), va = std::max(axes[0], axes[1]);
    const float span = hi[axes[0]] - lo[axes[0]];
    const float scale = span > 0 ? 1.0f / span : 1.0f;
    mesh->uv_count = 1;
    mesh->planar_uvs = true;
    mesh->uvs.resize(2 * (size_t)n);
    for (uint32_t i = 0; i < n; ++i) {
        mesh->uvs[2 * i] = (mesh->positions[3 * i + ua] - lo[ua]) * scale;
        mesh->uvs[2 * i + 1] = (mesh->positions[3 * i + va] - lo[va]) * scale;
    }
}
