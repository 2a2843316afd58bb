// Generated and loaded test meshes, and running a mesh through
// the library or through the literal reference. Generators use integer hashing and plain
// float arithmetic only (no transcendental functions), so that the Linux and the 32-bit
// Windows builds generate the same meshes bit for bit.
#pragma once

#include "Parameters.h"
#include "qxProgressive.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestMesh {
    std::vector<float> xyz;  // three per vertex
    uint32_t uv_pairs = 0;   // pairs stored per vertex
    std::vector<P_UV> uv;    // uv_pairs per vertex
    std::vector<uint16_t> indices;

    uint32_t VertexCount() const { return (uint32_t)(xyz.size() / 3); }
    uint32_t TriangleCount() const { return (uint32_t)(indices.size() / 3); }
};

// What a conversion hands back, copied out of the library's arrays.
struct Tables {
    int32_t result = 0;
    int32_t permutation_count = 0;
    int32_t split_count = 0;
    int32_t fix_count = 0;
    int32_t min_vertices = 0;
    std::vector<uint16_t> permutation;
    std::vector<Vsplit> splits;
    std::vector<uint16_t> fixes;
    std::vector<uint16_t> buffer;  // the index buffer after the call
};

bool operator==(const Tables& a, const Tables& b);
// The first difference, for failure messages; empty when equal.
std::string FirstDifference(const Tables& a, const Tables& b);
// FNV-1a over every field and table, in a fixed little-endian byte order.
uint64_t Checksum(const Tables& tables);

// Both create the mesh's vertices (handing each vertex mesh.uv_pairs pairs, or null when it
// has none) after an Init with `params`, then convert a copy of its index buffer.
Tables RunLibrary(const TestMesh& mesh, const Parameters& params);
Tables RunLiteral(const TestMesh& mesh, const Parameters& params);

// ---- generators ----

// A small deterministic random source (splitmix64).
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t Next();
    uint32_t Below(uint32_t bound);  // 0 .. bound-1
    float Unit();                    // [0, 1), 24 bits
    float Between(float lo, float hi);
};

// Open grid of (columns + 1) x (rows + 1) vertices in the xy plane. `jitter` moves vertices
// within their cell, `bump` lifts them by value noise; diagonals alternate or are random.
TestMesh Grid(uint32_t columns, uint32_t rows, uint32_t uv_pairs, uint64_t seed, float jitter, float bump,
              bool random_diagonals);
// Noisy terrain: a grid whose heights are several octaves of value noise.
TestMesh Terrain(uint32_t columns, uint32_t rows, uint32_t uv_pairs, uint64_t seed, float height);
// Closed sphere: a cube with `divisions` cells per edge, projected onto the unit sphere.
TestMesh Sphere(uint32_t divisions, uint32_t uv_pairs, uint64_t seed, float noise);
// Closed torus of rings x segments quads (rational circle points, no trigonometry).
TestMesh Torus(uint32_t rings, uint32_t segments, uint32_t uv_pairs, uint64_t seed);
// Random triangles over few vertices: non-manifold edges, shared corners, everything.
TestMesh Soup(uint32_t vertex_count, uint32_t triangle_count, uint32_t uv_pairs, uint64_t seed);
// A grid whose positions and pairs are snapped to a coarser lattice, so that clusters of
// vertices coincide: zero lengths, zero texture distances and zero-area triangles.
TestMesh SnappedGrid(uint32_t columns, uint32_t rows, uint32_t uv_pairs, uint32_t snap, uint64_t seed);
// `count` separate triangles.
TestMesh SeparateTriangles(uint32_t count, uint64_t seed);
// A closed disk: a centre vertex (created first) and `rim` rim vertices; the centre sits on
// rim vertex 0, so it collapses first and its split rewrites all its `rim` corners.
TestMesh Fan(uint32_t rim);
// One vertex in every triangle: a centre (created last) at height `height` over a closed or
// open rim of `rim` vertices in the xy plane; height 0 gives a flat fan, any other a cone's
// tip. `uv_pairs` planar pairs.
TestMesh Hub(uint32_t rim, float height, bool closed, uint32_t uv_pairs);

// Modifiers: duplicate vertices (same position and pairs) that take over some corners;
// unused vertices; triangles that name a vertex twice; zero-area triangles; extra
// triangles on existing edges (three or more triangles per edge); shuffled triangle order
// and rotated corners.
void AddDuplicates(TestMesh& mesh, uint32_t count, uint64_t seed);
void AddUnusedVertices(TestMesh& mesh, uint32_t count, uint64_t seed);
void AddDegenerateTriangles(TestMesh& mesh, uint32_t count, uint64_t seed);
void AddZeroAreaTriangles(TestMesh& mesh, uint32_t count, uint64_t seed);
void AddFins(TestMesh& mesh, uint32_t count, uint64_t seed);
void ShuffleTriangles(TestMesh& mesh, uint64_t seed);
// Gives every vertex `pairs` pairs: planar ones from x and y, then hashed ones.
void SetPairs(TestMesh& mesh, uint32_t pairs, uint64_t seed);

// A random parameter set for a mesh of n vertices, covering the corners of the parameters:
// zero, fractional and negative powers, no or all texture pairs, more than 16 pairs,
// straight and sharp border angles, zero and huge tolerances, keep counts around n.
Parameters RandomParams(Random& random, uint32_t n, uint32_t uv_pairs);

// ---- files ----

// Reads an OFF file of triangles; false when it cannot be read or has over 65536 vertices.
bool LoadOff(const std::string& path, TestMesh& mesh);
// The triangles whose corners all lie below `vertex_limit`, at most `triangle_limit` of
// them, with the unused vertices dropped.
TestMesh Crop(const TestMesh& mesh, uint32_t vertex_limit, uint32_t triangle_limit);
std::string MeshPath(const std::string& file_name);  // in the test mesh folder
