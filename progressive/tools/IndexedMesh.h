// One welded triangle mesh as qxpm hands it to the library: positions, the texture pairs of
// every vertex, and three corners per triangle; with the normals and materials of the file,
// which the library does not see but the level files carry.
#pragma once

#include "Material.h"

#include <cstdint>
#include <string>
#include <vector>

struct IndexedMesh {
    uint32_t uv_count = 0;           // texture pairs per vertex (at most 16)
    bool planar_uvs = false;         // the file had none: pairs made by PlanarPairs
    uint32_t source_meshes = 0;      // meshes of the file merged into this one
    uint32_t unused_vertices = 0;    // the file's vertices that no triangle uses: left out
    uint32_t dropped_triangles = 0;  // triangles with two corners welded into one: they draw nothing
    std::vector<float> positions;    // x, y, z per vertex
    std::vector<float> uvs;          // uv_count pairs (u, v) per vertex
    std::vector<uint32_t> indices;   // three per triangle, into the vertices above
    std::vector<float> normals;      // x, y, z per vertex; empty when the file has none of its own
    std::vector<Material> materials;
    std::vector<uint32_t> triangle_materials;  // per triangle, into `materials`

    uint32_t VertexCount() const { return (uint32_t)(positions.size() / 3); }
    uint32_t TriangleCount() const { return (uint32_t)(indices.size() / 3); }
};

// Reads a mesh file through Assimp (every format it knows: OBJ, PLY, OFF, STL, glTF, GLB...),
// triangulates it, merges all meshes of the file with their node transforms applied, and
// welds corners that share position, texture pairs, normal and material. False with a
// message on failure.
bool ImportMesh(const std::string& path, IndexedMesh* mesh, std::string* error);

// The stand-in pair of a mesh without texture coordinates: the position projected on the
// plane of the bounding box's two longest axes, scaled so that the longest spans 0 to 1.
void PlanarPairs(IndexedMesh* mesh);
