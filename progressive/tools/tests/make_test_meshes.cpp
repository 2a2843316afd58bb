// make_test_meshes SOURCE DIR: writes the test meshes of qxpm's tests from one source mesh,
// through Assimp's exporters, so that each format is a file as other programs write it:
//   homer-ascii.ply, homer-binary.ply, homer-corners.stl (binary), homer-separate.gltf with
//   homer.bin: positions only, indexed as the source is (STL keeps three corners a triangle);
//   homer-uv.obj and homer-uv-parts.glb: with a cylindrical texture pair around the y axis, whose
//   seam makes corners of one position with two pairs; the GLB holds the triangles as two
//   meshes, so that qxpm merges and welds across them.
// The tests read the files in the repository; this program is how they were made (see
// meshes/README.md).
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Corner {
    aiVector3D position;
    aiVector3D uv;
};

aiMesh* MakeMesh(const std::vector<Corner>& corners, size_t first, size_t count, bool with_uv)
{
    aiMesh* mesh = new aiMesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = (unsigned)count;
    mesh->mVertices = new aiVector3D[count];
    if (with_uv) {
        mesh->mTextureCoords[0] = new aiVector3D[count];
        mesh->mNumUVComponents[0] = 2;
    }
    for (size_t i = 0; i < count; ++i) {
        mesh->mVertices[i] = corners[first + i].position;
        if (with_uv)
            mesh->mTextureCoords[0][i] = corners[first + i].uv;
    }
    mesh->mNumFaces = (unsigned)(count / 3);
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
    }
    return mesh;
}

// The source's own indexed mesh, positions only, in a scene of one node.
aiScene* MakeIndexedScene(const aiMesh* source)
{
    aiScene* scene = new aiScene;
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
    scene->mRootNode = new aiNode("root");
    scene->mNumMeshes = 1;
    aiMesh* mesh = new aiMesh;
    scene->mMeshes = new aiMesh* [1] { mesh };
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = source->mNumVertices;
    mesh->mVertices = new aiVector3D[source->mNumVertices];
    std::copy_n(source->mVertices, source->mNumVertices, mesh->mVertices);
    mesh->mNumFaces = source->mNumFaces;
    mesh->mFaces = new aiFace[source->mNumFaces];
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        const unsigned* i = source->mFaces[f].mIndices;
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3]{i[0], i[1], i[2]};
    }
    return scene;
}

// A scene of `parts` meshes (one node each, identity transforms) over the corners.
aiScene* MakeScene(const std::vector<Corner>& corners, unsigned parts, bool with_uv)
{
    aiScene* scene = new aiScene;
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
    scene->mRootNode = new aiNode("root");
    scene->mNumMeshes = parts;
    scene->mMeshes = new aiMesh*[parts];
    scene->mRootNode->mNumChildren = parts;
    scene->mRootNode->mChildren = new aiNode*[parts];
    const size_t triangles = corners.size() / 3;
    for (unsigned p = 0; p < parts; ++p) {
        const size_t first = triangles * p / parts, last = triangles * (p + 1) / parts;
        scene->mMeshes[p] = MakeMesh(corners, 3 * first, 3 * (last - first), with_uv);
        aiNode* node = new aiNode("part" + std::to_string(p));
        node->mParent = scene->mRootNode;
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned[1]{p};
        scene->mRootNode->mChildren[p] = node;
    }
    return scene;
}

bool Export(const aiScene* scene, const char* format, const std::string& path)
{
    Assimp::Exporter exporter;
    if (exporter.Export(scene, format, path) != AI_SUCCESS) {
        std::fprintf(stderr, "make_test_meshes: %s: %s\n", path.c_str(), exporter.GetErrorString());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_meshes SOURCE DIR\n");
        return 2;
    }
    Assimp::Importer importer;
    const aiScene* source = importer.ReadFile(argv[1], aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
    if (!source || source->mNumMeshes != 1) {
        std::fprintf(stderr, "make_test_meshes: %s: not one triangle mesh\n", argv[1]);
        return 1;
    }
    const aiMesh* m = source->mMeshes[0];
    aiVector3D lo = m->mVertices[0], hi = m->mVertices[0];
    for (unsigned i = 0; i < m->mNumVertices; ++i) {
        const aiVector3D& p = m->mVertices[i];
        lo = aiVector3D(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = aiVector3D(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    const float cx = (lo.x + hi.x) / 2, cz = (lo.z + hi.z) / 2;
    std::vector<Corner> corners;
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
        Corner c[3];
        for (int k = 0; k < 3; ++k) {
            const aiVector3D& p = m->mVertices[m->mFaces[f].mIndices[k]];
            const float u = (float)(std::atan2(p.x - cx, p.z - cz) / (2 * M_PI) + 0.5);
            c[k] = Corner{p, aiVector3D(u, (p.y - lo.y) / (hi.y - lo.y), 0)};
        }
        // A triangle across the seam takes its small u past 1, so that it does not stretch
        // over the whole texture; its corners there get a second pair.
        const float span = std::fmax(c[0].uv.x, std::fmax(c[1].uv.x, c[2].uv.x)) -
            std::fmin(c[0].uv.x, std::fmin(c[1].uv.x, c[2].uv.x));
        for (Corner& k : c) {
            if (span > 0.5f && k.uv.x < 0.5f)
                k.uv.x += 1;
            corners.push_back(k);
        }
    }
    const std::string dir = argv[2];
    aiScene* plain = MakeIndexedScene(m);
    aiScene* textured = MakeScene(corners, 1, true);
    aiScene* two_parts = MakeScene(corners, 2, true);
    const bool ok = Export(plain, "ply", dir + "/homer-ascii.ply") &&
        Export(plain, "plyb", dir + "/homer-binary.ply") && Export(plain, "stlb", dir + "/homer-corners.stl") &&
        Export(plain, "gltf2", dir + "/homer-separate.gltf") && Export(textured, "objnomtl", dir + "/homer-uv.obj") &&
        Export(two_parts, "glb2", dir + "/homer-uv-parts.glb");
    delete plain;
    delete textured;
    delete two_parts;
    return ok ? 0 : 1;
}
