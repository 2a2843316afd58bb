// Reading a mesh file into one welded IndexedMesh.
//
// Assimp hands most formats over with one vertex per face corner (OBJ, STL, and any file
// whose corners carry their own texture pairs). Handed to the library like that, every
// triangle would be an island: no edge would be shared and nothing could collapse. So
// corners are welded when their position, all their texture pairs, their normal and their
// material agree bit for bit; a texture seam (one position, two pairs), a crease with two
// normals and the line between two materials stay two vertices and so a border, which the
// collapse cost protects. Vertices keep the order in which the file lists them, first
// occurrence first, so that a file with an index list (OFF, PLY, glTF) keeps its numbering.
//
// Normals count as the file's own only when every triangle mesh has them and they are not
// merely facet normals (all three corners of every face alike, as STL stores them): facet
// normals say nothing the triangles do not, and welding on them would leave every triangle
// an island. Such files are treated as having none, and the levels get normals of their own.
#include "IndexedMesh.h"

#include "TextureImage.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kMaxPairs = 16;  // the library's vertex record holds 16 pairs

uint32_t Bits(float value)
{
    value += 0.0f;  // -0 and +0 weld together
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Welds corners into vertices through an open-addressing table of vertex numbers: a corner's
// identity (position, pairs, normal, material as bit patterns) is compared against the
// vertices already made, so that nothing is allocated per corner.
struct Welder {
    IndexedMesh* mesh;
    bool normals;                            // the file's own normals are kept (and so part of a corner's identity)
    std::vector<uint32_t> table;             // vertex number + 1, or 0 for a free slot
    std::vector<uint32_t> vertex_materials;  // of each vertex made
    std::vector<uint32_t> key, other;        // identities being compared, reused

    // The identity of vertex `v` into `words`.
    void IdentityOf(uint32_t v, std::vector<uint32_t>* words) const
    {
        words->clear();
        for (uint32_t i = 0; i < 3; ++i)
            words->push_back(Bits(mesh->positions[3 * (size_t)v + i]));
        for (uint32_t i = 0; i < 2 * mesh->uv_count; ++i)
            words->push_back(Bits(mesh->uvs[2 * (size_t)mesh->uv_count * v + i]));
        for (uint32_t i = 0; normals && i < 3; ++i)
            words->push_back(Bits(mesh->normals[3 * (size_t)v + i]));
        words->push_back(vertex_materials[v]);
    }

    static size_t Hash(const std::vector<uint32_t>& words)
    {
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the words
        for (uint32_t w : words) {
            h ^= w;
            h *= 1099511628211ull;
        }
        return (size_t)(h ^ (h >> 29));
    }

    // Doubles the table (kept at most half full) and files every vertex again.
    void Grow()
    {
        table.assign(std::max<size_t>(1024, 2 * table.size()), 0);
        for (uint32_t v = 0; v < vertex_materials.size(); ++v) {
            IdentityOf(v, &other);
            size_t i = Hash(other) & (table.size() - 1);
            while (table[i])
                i = (i + 1) & (table.size() - 1);
            table[i] = v + 1;
        }
    }

    // Welded number of one corner, made when it is new.
    uint32_t Add(const float xyz[3], const float* pairs, const float normal[3], uint32_t material)
    {
        if (2 * (vertex_materials.size() + 1) > table.size())
            Grow();
        key.clear();
        for (uint32_t i = 0; i < 3; ++i)
            key.push_back(Bits(xyz[i]));
        for (uint32_t i = 0; i < 2 * mesh->uv_count; ++i)
            key.push_back(Bits(pairs[i]));
        for (uint32_t i = 0; normals && i < 3; ++i)
            key.push_back(Bits(normal[i]));
        key.push_back(material);
        for (size_t i = Hash(key) & (table.size() - 1);; i = (i + 1) & (table.size() - 1)) {
            if (table[i]) {
                IdentityOf(table[i] - 1, &other);
                if (other == key)
                    return table[i] - 1;
                continue;
            }
            const uint32_t v = mesh->VertexCount();
            mesh->positions.insert(mesh->positions.end(), xyz, xyz + 3);
            mesh->uvs.insert(mesh->uvs.end(), pairs, pairs + 2 * mesh->uv_count);
            if (normals)
                mesh->normals.insert(mesh->normals.end(), normal, normal + 3);
            vertex_materials.push_back(material);
            table[i] = v + 1;
            return v;
        }
    }
};

bool HasTriangles(const aiMesh* m)
{
    return (m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0;
}

// Whether the normals of `m` vary within some triangle, i.e. are vertex normals rather than
// facet normals.
bool HasVertexNormals(const aiMesh* m)
{
    if (!m->HasNormals())
        return false;
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
        const aiFace& face = m->mFaces[f];
        if (face.mNumIndices != 3 || face.mIndices[0] >= m->mNumVertices || face.mIndices[1] >= m->mNumVertices ||
            face.mIndices[2] >= m->mNumVertices)
            continue;
        const aiVector3D& a = m->mNormals[face.mIndices[0]];
        if (!(a == m->mNormals[face.mIndices[1]]) || !(a == m->mNormals[face.mIndices[2]]))
            return true;
    }
    return false;
}

// The normal of a corner in the file's frame: the node's transform without its translation,
// inverted and transposed, so that a scaled node keeps normals at right angles to its
// surface; then of unit length. A zero or broken normal stays zero, and is made again for
// its level like a missing one.
void TransformNormal(const aiMatrix3x3& inverse_transpose, const aiVector3D& n, float out[3])
{
    aiVector3D t = inverse_transpose * n;
    const double length = std::sqrt((double)t.x * t.x + (double)t.y * t.y + (double)t.z * t.z);
    if (!(length > 0) || !std::isfinite(length)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    out[0] = (float)(t.x / length);
    out[1] = (float)(t.y / length);
    out[2] = (float)(t.z / length);
}

Material ReadMaterial(const aiScene* scene, const aiMaterial* m, const std::filesystem::path& folder)
{
    Material material;
    aiString name;
    if (m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        material.name = name.C_Str();
    aiColor4D color;
    if (m->Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS || m->Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS) {
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        for (int c = 0; c < 4; ++c)
            material.base_color[c] = std::isfinite(rgba[c]) ? std::clamp(rgba[c], 0.0f, 1.0f) : 1.0f;
    }
    float opacity = 1;
    if (m->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && std::isfinite(opacity) && opacity < 1)
        material.base_color[3] = std::clamp(opacity, 0.0f, 1.0f);
    aiString texture;
    if (m->GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS ||
        m->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
        ReadTextureImage(scene, texture.C_Str(), folder, &material);
    return material;
}

// Appends every triangle mesh under `node`, depth first, in the file's node and mesh order.
bool AddNode(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, Welder* welder, std::string* error)
{
    const aiMatrix4x4 transform = parent * node->mTransformation;
    const aiMatrix3x3 normal_transform = aiMatrix3x3(transform).Inverse().Transpose();
    IndexedMesh* mesh = welder->mesh;
    std::vector<uint32_t> welded;
    float pairs[2 * kMaxPairs];
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
        const aiMesh* m = scene->mMeshes[node->mMeshes[k]];
        if (!HasTriangles(m))
            continue;  // points and lines: nothing to simplify
        ++mesh->source_meshes;
        const uint32_t material = m->mMaterialIndex < mesh->materials.size() ? m->mMaterialIndex : 0;
        // Only the vertices that a triangle uses: some importers hand every primitive of a
        // shared vertex buffer the whole buffer (the milk truck's 3 materials carried 8348
        // vertices for 3564 used ones), which would only fill the 16-bit vertex numbers.
        welded.assign(m->mNumVertices, UINT32_MAX);
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace& face = m->mFaces[f];
            for (unsigned c = 0; face.mNumIndices == 3 && c < 3; ++c) {
                if (face.mIndices[c] >= m->mNumVertices) {
                    *error = "a face refers to a vertex that does not exist";
                    return false;
                }
                welded[face.mIndices[c]] = 0;
            }
        }
        for (unsigned i = 0; i < m->mNumVertices; ++i) {
            if (welded[i] == UINT32_MAX) {
                ++mesh->unused_vertices;
                continue;
            }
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
            float normal[3] = {0, 0, 0};
            if (welder->normals)
                TransformNormal(normal_transform, m->mNormals[i], normal);
            welded[i] = welder->Add(xyz, pairs, normal, material);
        }
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace& face = m->mFaces[f];
            if (face.mNumIndices != 3)
                continue;  // a point or line of a mixed mesh
            for (unsigned c = 0; c < 3; ++c)
                mesh->indices.push_back(welded[face.mIndices[c]]);
            mesh->triangle_materials.push_back(material);
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        if (!AddNode(scene, node->mChildren[c], transform, welder, error))
            return false;
    return true;
}

// Leaves out the vertices that only dropped triangles used, keeping the others' order: a vertex
// on no triangle is no part of the surface.
void DropUnusedVertices(IndexedMesh* mesh)
{
    const uint32_t n = mesh->VertexCount();
    std::vector<uint32_t> number(n, UINT32_MAX);
    for (uint32_t v : mesh->indices)
        number[v] = 0;
    uint32_t kept = 0;
    const uint32_t pairs = 2 * mesh->uv_count;
    const bool normals = !mesh->normals.empty();
    for (uint32_t v = 0; v < n; ++v) {
        if (number[v] == UINT32_MAX)
            continue;
        number[v] = kept;
        std::copy_n(&mesh->positions[3 * (size_t)v], 3, &mesh->positions[3 * (size_t)kept]);
        std::copy_n(mesh->uvs.begin() + (size_t)pairs * v, pairs, mesh->uvs.begin() + (size_t)pairs * kept);
        if (normals)
            std::copy_n(&mesh->normals[3 * (size_t)v], 3, &mesh->normals[3 * (size_t)kept]);
        ++kept;
    }
    mesh->unused_vertices += n - kept;
    mesh->positions.resize(3 * (size_t)kept);
    mesh->uvs.resize((size_t)pairs * kept);
    if (normals)
        mesh->normals.resize(3 * (size_t)kept);
    for (uint32_t& v : mesh->indices)
        v = number[v];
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
    bool normals = false, every = true;
    for (unsigned k = 0; k < scene->mNumMeshes; ++k)
        if (HasTriangles(scene->mMeshes[k])) {
            const bool has = HasVertexNormals(scene->mMeshes[k]);
            normals |= has;
            every &= has;
        }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (unsigned k = 0; k < scene->mNumMaterials; ++k)
        mesh->materials.push_back(ReadMaterial(scene, scene->mMaterials[k], folder));
    if (mesh->materials.empty())
        mesh->materials.emplace_back();

    Welder welder{mesh, normals && every, {}, {}, {}, {}};
    if (!AddNode(scene, scene->mRootNode, aiMatrix4x4(), &welder, error))
        return false;
    // A triangle whose corners weld into fewer than three vertices draws nothing; CAD exports
    // hold thousands of them. The library would keep every one for the last vertex split,
    // whose 8-bit count of new triangles they can overflow, so they go here.
    size_t kept = 0;
    for (size_t t = 0; t < mesh->triangle_materials.size(); ++t) {
        const uint32_t* c = &mesh->indices[3 * t];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
            ++mesh->dropped_triangles;
            continue;
        }
        std::copy_n(c, 3, &mesh->indices[3 * kept]);
        mesh->triangle_materials[kept++] = mesh->triangle_materials[t];
    }
    mesh->indices.resize(3 * kept);
    mesh->triangle_materials.resize(kept);
    if (mesh->dropped_triangles)
        DropUnusedVertices(mesh);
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
