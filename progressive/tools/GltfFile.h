// Levels as one glTF 2.0 file (.glb, or .gltf with its .bin beside it).
//
// Each level is a mesh of its own and a node of its own; the finest level's node is the
// scene's, and names the coarser ones in the MSFT_lod extension with a screen-coverage hint
// per level (extras.MSFT_screencoverage), so that an engine that knows it switches levels
// by itself and any other reader shows the finest. A level has one primitive per material,
// each with the vertices it uses: POSITION, NORMAL, TEXCOORD_n for the file's texture pairs
// (none for a stand-in planar pair), and indices of the smallest type that holds them.
// Materials carry their base colour and base-colour picture, embedded in the buffer (not
// without texture pairs to map it).
#pragma once

#include "LevelFile.h"
#include "LevelNormals.h"
#include "Material.h"
#include "ProgressiveMesh.h"

#include <string>
#include <vector>

// One level: its parts (one, unless the mesh was cut to fit the 16-bit limits), each written
// as primitives of its own, one per material.
struct GltfLevel {
    std::vector<LevelPart> parts;
    uint32_t VertexCount() const;
    uint32_t TriangleCount() const;
};

// `levels` finest first, each with triangles. `texture_pairs` of each vertex's pairs are
// written (0 to 16); an empty `materials` stands for one plain material. `path` ends in .glb
// for the binary form; otherwise the buffer goes to the same name with .bin (a name beyond
// letters, digits, '-', '.' and '_' has the other bytes as ~XX there, see BinFileName). False with a
// message when a file cannot be written; nothing half-written is left.
bool WriteGltf(const std::string& path, const std::vector<GltfLevel>& levels, const std::vector<Material>& materials,
               uint32_t texture_pairs, std::string* error);

// The coverage hint of each level, finest first: half the screen for the finest, then in
// proportion to the triangle count (the same triangles per pixel), strictly decreasing.
std::vector<double> ScreenCoverage(const std::vector<uint32_t>& triangle_counts);
