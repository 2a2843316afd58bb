/*
 * Builds deterministic test meshes, runs each through one of two converters and compares what
 * comes back. A generator fills positions and 16-bit triangle indices, then usually calls SetPairs
 * for texture pairs; the Add functions and ShuffleTriangles afterwards alter the mesh in place.
 * RunLibrary and RunLiteral pass a mesh through the same Run sequence, and the resulting Tables go
 * to FirstDifference or Checksum. Randomness comes from explicitly seeded Random objects, so the
 * order of draws is part of each mesh's definition: adding, removing or moving a draw changes the
 * meshes that existing seeds produce.
 */
#include "TestMeshes.h"

#include "LiteralProgressive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

// ---- tables ----

bool operator==(const Tables& a, const Tables& b)
{
    return FirstDifference(a, b).empty();
}

namespace {

// Compares elements by their bytes, so T must be a plain type without padding, whose stray bytes
// would otherwise count as a difference.
template <class T> std::string CompareArrays(const char* name, const std::vector<T>& a, const std::vector<T>& b)
{
    // Must come before the loop, which uses a's size to index both vectors.
    if (a.size() != b.size())
        return std::string(name) + " sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return std::string(name) + " differ at " + std::to_string(i);
    return {};
}

}  // namespace

// Returns an empty string when the tables match, which is the test operator== relies on. Otherwise
// it names one mismatch, with scalar fields ahead of arrays, so a wrong count is reported before
// the contents that follow from it.
std::string FirstDifference(const Tables& a, const Tables& b)
{
    const auto field = [](const char* name, int32_t x, int32_t y) {
        return x == y ? std::string() : std::string(name) + " " + std::to_string(x) + " vs " + std::to_string(y);
    };
    // The braced list is built in full before the loop starts, so all nine comparisons run even
    // when the first one already differs.
    for (std::string d :
         {field("result", a.result, b.result), field("permutation_count", a.permutation_count, b.permutation_count),
          field("split_count", a.split_count, b.split_count), field("fix_count", a.fix_count, b.fix_count),
          field("min_vertices", a.min_vertices, b.min_vertices),
          CompareArrays("permutation", a.permutation, b.permutation), CompareArrays("splits", a.splits, b.splits),
          CompareArrays("fixes", a.fixes, b.fixes), CompareArrays("buffer", a.buffer, b.buffer)})
        if (!d.empty())
            return d;
    return {};
}

// 64-bit FNV-1a over the tables' values. Integers are split by shifts rather than read from
// memory, so the result does not depend on the host's byte order. Changing the order of the fields
// below changes every checksum.
uint64_t Checksum(const Tables& t)
{
    uint64_t hash = 14695981039346656037ull;
    const auto byte = [&hash](uint32_t b) {
        hash ^= (uint8_t)b;
        hash *= 1099511628211ull;
    };
    // Low byte first: 0x1234 feeds 0x34, then 0x12. The upper bits that v >> 8 may still carry are
    // cut off by the cast in byte.
    const auto u16 = [&byte](uint32_t v) {
        byte(v);
        byte(v >> 8);
    };
    const auto u32 = [&u16](uint32_t v) {
        u16(v);
        u16(v >> 16);
    };
    u32((uint32_t)t.result);
    u32((uint32_t)t.permutation_count);
    u32((uint32_t)t.split_count);
    u32((uint32_t)t.fix_count);
    u32((uint32_t)t.min_vertices);
    for (uint16_t p : t.permutation)
        u16(p);
    // Splits are hashed member by member, not as raw structs, so their memory layout has no
    // influence.
    for (const Vsplit& s : t.splits) {
        u16(s.parent);
        byte(s.new_triangles);
        byte(s.fix_entries);
    }
    for (uint16_t f : t.fixes)
        u16(f);
    for (uint16_t i : t.buffer)
        u16(i);
    return hash;
}

namespace {

using InitFunction = void (*)(uint32_t, uint32_t, uint32_t, float, float, float, float, float, float);
using CreateFunction = void* (*)(float, float, float, int32_t, const P_UV*);
using ConvertFunction = int32_t (*)(uint16_t*, uint32_t, PM_Result*);

// Drives one converter through its fixed order: init, one create call per vertex in index order,
// then convert. Both converters keep state between these calls, so they are passed as function
// pointers and see identical arguments.
Tables Run(const TestMesh& mesh, const Parameters& p, InitFunction init, CreateFunction create, ConvertFunction convert)
{
    init(p.uv_count, p.uv_mask, p.min_vertex_count, p.uv_power, p.length_power, p.curvature_power, p.border_angle,
         p.border_tolerance, p.max_keep_ratio);
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
        // The stride is the mesh's own pair count, not p.uv_count. With 3 pairs per vertex, vertex
        // 5 starts at uv[15]. A mesh without pairs passes null, since there is no element to point
        // at.
        const P_UV* uv = mesh.uv_pairs != 0 ? &mesh.uv[(size_t)v * mesh.uv_pairs] : nullptr;
        create(mesh.xyz[3 * v], mesh.xyz[3 * v + 1], mesh.xyz[3 * v + 2], (int32_t)v, uv);
    }
    Tables t;
    // Convert gets a mutable index buffer, so it works on this copy. The mesh stays unchanged and
    // can be run again through the other converter.
    t.buffer = mesh.indices;
    PM_Result r;
    t.result = convert(t.buffer.data(), (uint32_t)t.buffer.size(), &r);
    t.permutation_count = r.permutation_count;
    t.split_count = r.split_count;
    t.fix_count = r.fix_count;
    t.min_vertices = r.min_vertices;
    // The arrays are copied out so that Tables owns its data. A null pointer leaves the vector
    // empty while the matching count above is still recorded, so the two may disagree and a
    // comparison will show it.
    if (r.permutation != nullptr)
        t.permutation.assign(r.permutation, r.permutation + r.permutation_count);
    if (r.splits != nullptr)
        t.splits.assign(r.splits, r.splits + r.split_count);
    if (r.fixes != nullptr)
        t.fixes.assign(r.fixes, r.fixes + r.fix_count);
    return t;
}

// This wrapper and the two after it give the PM_ functions the exact signatures of the pointer
// types that Run takes.
void LibraryInit(uint32_t a, uint32_t b, uint32_t c, float d, float e, float f, float g, float h, float i)
{
    PM_Init(a, b, c, d, e, f, g, h, i);
}

void* LibraryCreate(float x, float y, float z, int32_t index, const P_UV* uv)
{
    return PM_CreateVertex(x, y, z, index, uv);
}

int32_t LibraryConvert(uint16_t* indices, uint32_t count, PM_Result* result)
{
    return PM_Convert(indices, count, result);
}

}  // namespace

Tables RunLibrary(const TestMesh& mesh, const Parameters& params)
{
    return Run(mesh, params, LibraryInit, LibraryCreate, LibraryConvert);
}

Tables RunLiteral(const TestMesh& mesh, const Parameters& params)
{
    return Run(mesh, params, literal::Init, literal::CreateVertex, literal::Convert);
}

// ---- random source and noise ----

uint64_t Random::Next()
{
    // SplitMix64: the state only moves by a fixed odd step and the mixing is applied to a copy.
    // Any seed works, including 0, and nearby seeds such as seed and seed + 1 give
    // unrelated-looking streams.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Random::Below(uint32_t bound)
{
    // The bound must not be 0, as the remainder would divide by zero. Results run from 0 to bound
    // - 1.
    return (uint32_t)(Next() % bound);
}

float Random::Unit()
{
    // Keeps the top 24 bits, which a float holds exactly, and scales by 2^-24. The largest result
    // is 16777215/16777216, so 1.0 is never returned.
    return (float)(Next() >> 40) * (1.0f / 16777216.0f);
}

float Random::Between(float lo, float hi)
{
    // Although Unit stays below 1, rounding can still land on hi: Between(1, 2) with the largest
    // Unit gives 2.
    return lo + (hi - lo) * Unit();
}

namespace {

float LatticeValue(int32_t x, int32_t y, uint64_t seed)
{
    // Hashes the lattice corner instead of drawing from a running stream, so neighbouring cells
    // that share a corner get the same value and the noise has no jumps. The casts through
    // uint32_t keep negative coordinates from sign-extending over the other half.
    Random r(seed ^ ((uint64_t)(uint32_t)x << 32) ^ (uint64_t)(uint32_t)y * 0x9E3779B1ull);
    return r.Unit();
}

// Bilinear value noise with a smoothstep blend, in [0, 1).
float ValueNoise(float x, float y, uint64_t seed)
{
    // Floor, not a plain cast: truncation would round -0.5 to 0 and give a negative blend factor
    // below the origin.
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = (int32_t)fx, iy = (int32_t)fy;
    float tx = x - fx, ty = y - fy;
    // The curve has zero slope at 0 and 1, so the surface also joins without creases at cell
    // borders. For example 0.25 becomes 0.0625 * 2.5 = 0.15625.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = LatticeValue(ix, iy, seed), b = LatticeValue(ix + 1, iy, seed);
    const float c = LatticeValue(ix, iy + 1, seed), d = LatticeValue(ix + 1, iy + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Narrows to 16 bits, so vertex numbers must stay below 65536; a larger one would wrap to another
// vertex. Corner order is kept and sets the winding.
void AddTriangleIndices(TestMesh& mesh, uint32_t a, uint32_t b, uint32_t c)
{
    mesh.indices.push_back((uint16_t)a);
    mesh.indices.push_back((uint16_t)b);
    mesh.indices.push_back((uint16_t)c);
}

// Returns the new vertex's number. It leaves mesh.uv alone, so a caller working on a mesh that
// already has pairs must append uv_pairs entries itself, or the strides go out of step.
uint32_t AddPoint(TestMesh& mesh, float x, float y, float z)
{
    mesh.xyz.push_back(x);
    mesh.xyz.push_back(y);
    mesh.xyz.push_back(z);
    return mesh.VertexCount() - 1;
}

// Expects vertices stored row by row, columns + 1 to a row. With 4 columns, the cell at i = 1, j =
// 2 has corners a = 11, b = 12, c = 17, d = 16.
void GridTriangles(TestMesh& mesh, uint32_t columns, uint32_t rows, Random* random)
{
    const uint32_t stride = columns + 1;
    for (uint32_t j = 0; j < rows; ++j) {
        for (uint32_t i = 0; i < columns; ++i) {
            const uint32_t a = j * stride + i, b = a + 1, c = a + stride + 1, d = a + stride;
            // Without a generator the diagonals alternate like a checkerboard. Both choices wind
            // the two triangles the same way, so the grid is consistently oriented whichever
            // diagonal is taken.
            const bool flip = random != nullptr ? random->Below(2) == 1 : ((i + j) & 1) == 1;
            if (flip) {
                AddTriangleIndices(mesh, a, b, d);
                AddTriangleIndices(mesh, b, c, d);
            } else {
                AddTriangleIndices(mesh, a, b, c);
                AddTriangleIndices(mesh, a, c, d);
            }
        }
    }
}

// A point on the unit circle: the square's perimeter at fraction k / count, projected.
void CirclePoint(uint32_t k, uint32_t count, float& x, float& y)
{
    // Needs no trigonometry, at the price of uneven angles: for count = 16, k = 1 gives t = 0.5
    // and the point (1, 0.5), about 26.6 degrees rather than 22.5.
    const float t = 8.0f * (float)k / (float)count;  // 0..8 around the square [-1, 1]^2
    float px, py;
    if (t < 1.0f) {
        px = 1.0f, py = t;
    } else if (t < 3.0f) {
        px = 2.0f - t, py = 1.0f;
    } else if (t < 5.0f) {
        px = -1.0f, py = 4.0f - t;
    } else if (t < 7.0f) {
        px = t - 6.0f, py = -1.0f;
    } else {
        px = 1.0f, py = t - 8.0f;
    }
    // At least 1, because one of px and py is always 1 or -1, so the divisions cannot fail.
    const float len = std::sqrt(px * px + py * py);
    x = px / len;
    y = py / len;
}

}  // namespace

// Call it once the vertices are in place: it sizes uv from the vertex count, replaces earlier
// pairs and derives the first two from position. Vertices at the same point therefore agree in
// pairs 0 and 1 but normally differ from pair 2 on, where values are random.
void SetPairs(TestMesh& mesh, uint32_t pairs, uint64_t seed)
{
    mesh.uv_pairs = pairs;
    mesh.uv.assign((size_t)mesh.VertexCount() * pairs, P_UV{0.0f, 0.0f});
    Random random(seed);
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
        for (uint32_t i = 0; i < pairs; ++i) {
            P_UV& uv = mesh.uv[(size_t)v * pairs + i];
            if (i == 0) {
                uv = {mesh.xyz[3 * v] * 0.125f, mesh.xyz[3 * v + 1] * 0.125f};
            } else if (i == 1) {
                uv = {mesh.xyz[3 * v + 1] * 0.5f + mesh.xyz[3 * v + 2], mesh.xyz[3 * v] * 0.25f};
            } else {
                uv = {random.Unit(), random.Unit()};
            }
        }
    }
}

// The mesh has (columns + 1) * (rows + 1) vertices, which must not exceed 65536; 255 by 255 is
// just at the limit. Jitter moves a vertex by at most half its value along x and y.
TestMesh Grid(uint32_t columns, uint32_t rows, uint32_t uv_pairs, uint64_t seed, float jitter, float bump,
              bool random_diagonals)
{
    TestMesh mesh;
    Random random(seed);
    for (uint32_t j = 0; j <= rows; ++j) {
        for (uint32_t i = 0; i <= columns; ++i) {
            // Drawn even when jitter is 0, so the random diagonals, which continue the same
            // stream, do not change with the jitter setting.
            const float x = (float)i + jitter * (random.Unit() - 0.5f);
            const float y = (float)j + jitter * (random.Unit() - 0.5f);
            const float z = bump * ValueNoise((float)i * 0.3f, (float)j * 0.3f, seed);
            AddPoint(mesh, x, y, z);
        }
    }
    GridTriangles(mesh, columns, rows, random_diagonals ? &random : nullptr);
    SetPairs(mesh, uv_pairs, seed + 1);
    return mesh;
}

// Collapses each block of snap by snap grid vertices to one point while the indices stay distinct,
// which gives many zero-area triangles. With snap = 3, columns 0 to 2 land on x = 0 and columns 3
// to 5 on x = 1. snap must not be 0.
TestMesh SnappedGrid(uint32_t columns, uint32_t rows, uint32_t uv_pairs, uint32_t snap, uint64_t seed)
{
    TestMesh mesh;
    for (uint32_t j = 0; j <= rows; ++j)
        for (uint32_t i = 0; i <= columns; ++i)
            AddPoint(mesh, (float)(i / snap), (float)(j / snap),
                     0.25f * ValueNoise((float)(i / snap), (float)(j / snap), seed));
    GridTriangles(mesh, columns, rows, nullptr);
    SetPairs(mesh, uv_pairs, seed + 1);
    // Has to follow SetPairs, which would overwrite these values. Afterwards the vertices of a
    // cluster match in position and in every pair.
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
        for (uint32_t k = 2; k < uv_pairs; ++k)  // the hashed pairs would tell the clusters apart
            mesh.uv[(size_t)v * uv_pairs + k] = {0.5f, 0.5f};
    return mesh;
}

TestMesh Terrain(uint32_t columns, uint32_t rows, uint32_t uv_pairs, uint64_t seed, float height)
{
    TestMesh mesh;
    for (uint32_t j = 0; j <= rows; ++j) {
        for (uint32_t i = 0; i <= columns; ++i) {
            float z = 0.0f, amplitude = height, frequency = 0.05f;
            for (int octave = 0; octave < 5; ++octave) {
                // Each octave has its own seed, half the amplitude and twice the frequency of the
                // one before. The weights add up to 1.9375, so for a positive height z stays below
                // about 1.94 * height.
                z += amplitude * ValueNoise((float)i * frequency, (float)j * frequency, seed + (uint64_t)octave);
                amplitude *= 0.5f;
                frequency *= 2.0f;
            }
            AddPoint(mesh, (float)i, (float)j, z);
        }
    }
    GridTriangles(mesh, columns, rows, nullptr);
    SetPairs(mesh, uv_pairs, seed + 1);
    return mesh;
}

// Projects the surface of a cube, subdivided into divisions by divisions quads per face, onto a
// sphere. Vertices on shared cube edges are merged, so the mesh is closed: 2 divisions give 48
// triangles on 26 vertices.
TestMesh Sphere(uint32_t divisions, uint32_t uv_pairs, uint64_t seed, float noise)
{
    TestMesh mesh;
    Random random(seed);
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> ids;
    const uint32_t d = divisions;
    // Looks vertices up by integer cube coordinates, which makes merging exact, with no float
    // tolerance. The radius noise is drawn only when a vertex is created, so faces meeting there
    // share one position and no cracks open.
    const auto vertex = [&](uint32_t c[3]) {
        const auto key = std::make_tuple(c[0], c[1], c[2]);
        const auto found = ids.find(key);
        if (found != ids.end())
            return found->second;
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = 2.0f * (float)c[k] / (float)d - 1.0f;
        // Never below 1, since a surface point has at least one coordinate at -1 or 1.
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float radius = 1.0f + noise * (random.Unit() - 0.5f);
        const uint32_t id = AddPoint(mesh, p[0] / len * radius, p[1] / len * radius, p[2] / len * radius);
        ids.emplace(key, id);
        return id;
    };
    for (uint32_t axis = 0; axis < 3; ++axis) {
        // Taking the axes in cyclic order makes b, c and axis right-handed, so the corner order 0,
        // 1, 2 faces outward on the far side. The near side needs the reversed order used in the
        // else branch.
        const uint32_t b = (axis + 1) % 3, c = (axis + 2) % 3;
        for (uint32_t side = 0; side < 2; ++side) {
            for (uint32_t v = 0; v < d; ++v) {
                for (uint32_t u = 0; u < d; ++u) {
                    uint32_t q[4][3];
                    const uint32_t du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
                    for (int k = 0; k < 4; ++k) {
                        q[k][axis] = side * d;
                        q[k][b] = u + du[k];
                        q[k][c] = v + dv[k];
                    }
                    uint32_t id[4];
                    for (int k = 0; k < 4; ++k)
                        id[k] = vertex(q[k]);
                    if (side == 1) {
                        AddTriangleIndices(mesh, id[0], id[1], id[2]);
                        AddTriangleIndices(mesh, id[0], id[2], id[3]);
                    } else {
                        AddTriangleIndices(mesh, id[0], id[2], id[1]);
                        AddTriangleIndices(mesh, id[0], id[3], id[2]);
                    }
                }
            }
        }
    }
    SetPairs(mesh, uv_pairs, seed + 1);
    return mesh;
}

TestMesh Torus(uint32_t rings, uint32_t segments, uint32_t uv_pairs, uint64_t seed)
{
    TestMesh mesh;
    const float major = 2.0f, minor = 0.7f;
    for (uint32_t i = 0; i < rings; ++i) {
        float cx, cy;
        CirclePoint(i, rings, cx, cy);
        for (uint32_t j = 0; j < segments; ++j) {
            float a, b;
            CirclePoint(j, segments, a, b);
            const float r = major + minor * a;
            AddPoint(mesh, r * cx, r * cy, minor * b);
        }
    }
    for (uint32_t i = 0; i < rings; ++i) {
        for (uint32_t j = 0; j < segments; ++j) {
            // Wrapping closes both directions without duplicate seam vertices. With 4 rings of 3
            // segments, i = 3 and j = 2 give a = 11, b = 2, c = 0, d = 9.
            const uint32_t i1 = (i + 1) % rings, j1 = (j + 1) % segments;
            const uint32_t a = i * segments + j, b = i1 * segments + j;
            const uint32_t c = i1 * segments + j1, d = i * segments + j1;
            AddTriangleIndices(mesh, a, b, c);
            AddTriangleIndices(mesh, a, c, d);
        }
    }
    SetPairs(mesh, uv_pairs, seed);
    return mesh;
}

// Random triangles over random points, with no regard for how many share an edge; some vertices
// may end up unused. Unless triangle_count is 0, at least 3 vertices are needed, because the
// redraw loops below cannot otherwise find distinct corners.
TestMesh Soup(uint32_t vertex_count, uint32_t triangle_count, uint32_t uv_pairs, uint64_t seed)
{
    TestMesh mesh;
    Random random(seed);
    for (uint32_t v = 0; v < vertex_count; ++v) {
        const float x = random.Between(-1, 1);
        const float y = random.Between(-1, 1);
        const float z = random.Between(-1, 1);
        AddPoint(mesh, x, y, z);
    }
    for (uint32_t t = 0; t < triangle_count; ++t) {
        const uint32_t a = random.Below(vertex_count);
        uint32_t b = random.Below(vertex_count), c = random.Below(vertex_count);
        while (b == a)
            b = random.Below(vertex_count);
        while (c == a || c == b)
            c = random.Below(vertex_count);
        AddTriangleIndices(mesh, a, b, c);
    }
    SetPairs(mesh, uv_pairs, seed + 1);
    return mesh;
}

// No two triangles share a vertex number. The legs along x and y are at least about 0.1 long, so
// none is degenerate. No pairs are set here; a caller wanting them calls SetPairs.
TestMesh SeparateTriangles(uint32_t count, uint64_t seed)
{
    TestMesh mesh;
    Random random(seed);
    for (uint32_t t = 0; t < count; ++t) {
        // One draw per statement: the generated meshes must not depend on argument order.
        const float ox = random.Between(-10, 10);
        const float oy = random.Between(-10, 10);
        const float bx = ox + random.Between(0.1f, 1);
        const float bz = random.Unit();
        const float cy = oy + random.Between(0.1f, 1);
        const float cz = random.Unit();
        const uint32_t a = AddPoint(mesh, ox, oy, 0.0f);
        const uint32_t b = AddPoint(mesh, bx, oy, bz);
        const uint32_t c = AddPoint(mesh, ox, cy, cz);
        AddTriangleIndices(mesh, a, b, c);
    }
    return mesh;
}

// Because the centre coincides with rim vertex 0, which is mesh vertex 1, the triangles using both
// have zero area. For rim = 6 these are the first, (0, 1, 2), and the last, (0, 6, 1).
TestMesh Fan(uint32_t rim)
{
    TestMesh mesh;
    AddPoint(mesh, 1.0f, 0.0f, 0.0f);  // the centre, on rim vertex 0
    for (uint32_t k = 0; k < rim; ++k) {
        float x, y;
        CirclePoint(k, rim, x, y);
        AddPoint(mesh, x, y, 0.0f);
    }
    for (uint32_t k = 0; k < rim; ++k)
        AddTriangleIndices(mesh, 0, 1 + k, 1 + (k + 1) % rim);
    return mesh;
}

TestMesh Hub(uint32_t rim, float height, bool closed, uint32_t uv_pairs)
{
    TestMesh mesh;
    for (uint32_t k = 0; k < rim; ++k) {
        float x, y;
        CirclePoint(k, rim, x, y);
        AddPoint(mesh, x, y, 0.0f);
    }
    const uint32_t centre = AddPoint(mesh, 0.0f, 0.0f, height);
    // An open hub leaves out the triangle that wraps round. For rim = 5 the centre is vertex 5 and
    // the last open triangle is (5, 3, 4); closing adds (5, 4, 0). Adding to k, rather than
    // subtracting from rim, avoids unsigned wraparound when rim is 0.
    for (uint32_t k = 0; k + (closed ? 0 : 1) < rim; ++k)
        AddTriangleIndices(mesh, centre, k, (k + 1) % rim);
    SetPairs(mesh, uv_pairs, rim);
    return mesh;
}

// Needs at least one vertex if count is above 0. It stops at 65536 vertices, beyond which a copy's
// number would not fit an index. Copies can themselves be picked later, and one may receive no
// corners at all and stay unused.
void AddDuplicates(TestMesh& mesh, uint32_t count, uint64_t seed)
{
    Random random(seed);
    for (uint32_t k = 0; k < count && mesh.VertexCount() < 65536; ++k) {
        const uint32_t original = random.Below(mesh.VertexCount());
        const uint32_t copy =
            AddPoint(mesh, mesh.xyz[3 * original], mesh.xyz[3 * original + 1], mesh.xyz[3 * original + 2]);
        // Copying the pairs makes the duplicate match its original in everything but its number,
        // and keeps uv at uv_pairs entries per vertex.
        for (uint32_t i = 0; i < mesh.uv_pairs; ++i)
            mesh.uv.push_back(mesh.uv[(size_t)original * mesh.uv_pairs + i]);
        // Half of the original's corners move to the copy: a seam, or a split fan.
        for (uint16_t& index : mesh.indices)
            if (index == original && random.Below(2) == 1)
                index = (uint16_t)copy;
    }
}

// About half of the new vertices sit exactly on an existing one; the others are shifted along x
// only. They stay unused only until a later step such as AddFins picks them, so the order of these
// calls matters.
void AddUnusedVertices(TestMesh& mesh, uint32_t count, uint64_t seed)
{
    Random random(seed);
    for (uint32_t k = 0; k < count && mesh.VertexCount() < 65536; ++k) {
        const uint32_t near = random.Below(mesh.VertexCount());
        const float offset = random.Below(2) == 0 ? 0.0f : random.Between(-1, 1);
        AddPoint(mesh, mesh.xyz[3 * near] + offset, mesh.xyz[3 * near + 1], mesh.xyz[3 * near + 2]);
        for (uint32_t i = 0; i < mesh.uv_pairs; ++i)
            mesh.uv.push_back({random.Unit(), random.Unit()});
    }
}

// Adds triangles that repeat a vertex number, in different corner positions. a and b are drawn
// independently, so they may be equal and the first three cases can also yield a triangle with one
// number three times.
void AddDegenerateTriangles(TestMesh& mesh, uint32_t count, uint64_t seed)
{
    Random random(seed);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t a = random.Below(mesh.VertexCount());
        const uint32_t b = random.Below(mesh.VertexCount());
        switch (random.Below(4)) {
        case 0:
            AddTriangleIndices(mesh, a, a, b);
            break;
        case 1:
            AddTriangleIndices(mesh, a, b, b);
            break;
        case 2:
            AddTriangleIndices(mesh, b, a, b);
            break;
        default:
            AddTriangleIndices(mesh, a, a, a);
            break;
        }
    }
}

// Unlike AddDegenerateTriangles, these triangles lack area through position: m is a new vertex
// number on the line from a to b. Each round adds one vertex and one triangle, and later rounds
// may pick triangles added earlier.
void AddZeroAreaTriangles(TestMesh& mesh, uint32_t count, uint64_t seed)
{
    Random random(seed);
    for (uint32_t k = 0; k < count && mesh.TriangleCount() > 0 && mesh.VertexCount() < 65536; ++k) {
        const uint32_t t = random.Below(mesh.TriangleCount());
        const uint32_t a = mesh.indices[3 * t], b = mesh.indices[3 * t + 1];
        // A new vertex on a (zero area exactly) or halfway along a-b (zero area or nearly).
        const bool on_corner = random.Below(2) == 0;
        const float f = on_corner ? 0.0f : 0.5f;
        const uint32_t m = AddPoint(mesh, mesh.xyz[3 * a] + f * (mesh.xyz[3 * b] - mesh.xyz[3 * a]),
                                    mesh.xyz[3 * a + 1] + f * (mesh.xyz[3 * b + 1] - mesh.xyz[3 * a + 1]),
                                    mesh.xyz[3 * a + 2] + f * (mesh.xyz[3 * b + 2] - mesh.xyz[3 * a + 2]));
        for (uint32_t i = 0; i < mesh.uv_pairs; ++i)
            mesh.uv.push_back(mesh.uv[(size_t)a * mesh.uv_pairs + i]);
        AddTriangleIndices(mesh, a, m, b);
    }
}

// Hangs an extra triangle on an existing edge, running it from b to a as a consistently wound
// neighbour would. An edge that already had two triangles now has three. Rounds where w hits the
// edge are skipped, so fewer than count may be added.
void AddFins(TestMesh& mesh, uint32_t count, uint64_t seed)
{
    Random random(seed);
    for (uint32_t k = 0; k < count && mesh.TriangleCount() > 0; ++k) {
        const uint32_t t = random.Below(mesh.TriangleCount());
        const uint32_t a = mesh.indices[3 * t], b = mesh.indices[3 * t + 1];
        uint32_t w = random.Below(mesh.VertexCount());
        if (w == a || w == b)
            continue;
        AddTriangleIndices(mesh, b, a, w);
    }
}

void ShuffleTriangles(TestMesh& mesh, uint64_t seed)
{
    Random random(seed);
    const uint32_t n = mesh.TriangleCount();
    // Fisher-Yates from the end: slot t - 1 swaps with one of the slots 0 to t - 1, itself
    // included. Whole triangles move, never single corners.
    for (uint32_t t = n; t > 1; --t) {
        const uint32_t s = random.Below(t);
        for (int k = 0; k < 3; ++k)
            std::swap(mesh.indices[3 * (t - 1) + k], mesh.indices[3 * s + k]);
    }
    // Rotation changes the starting corner but keeps the winding: (a, b, c) may become (b, c, a),
    // never (a, c, b). The end is formed by pointer addition because indexing 3 * t + 3 would be
    // out of range for the last triangle.
    for (uint32_t t = 0; t < n; ++t)
        std::rotate(&mesh.indices[3 * t], &mesh.indices[3 * t] + random.Below(3), &mesh.indices[3 * t] + 3);
}

// Picks each setting from a table that mixes ordinary values with extremes; repeated entries are
// drawn more often. Each Below bound is its table's length, so the two must change together. The
// number of draws is the same on each call, so later draws do not depend on the choices made.
Parameters RandomParams(Random& random, uint32_t n, uint32_t uv_pairs)
{
    Parameters p;
    const uint32_t counts[] = {0, 1, 2, uv_pairs, uv_pairs, 16, 20};
    p.uv_count = counts[random.Below(7)];
    // Limits the count to what the mesh has, except that 20 survives when there are at least 16
    // pairs. With 3 pairs, draws of 16 and 20 both become 3; with 16 pairs, 20 stays 20.
    if (p.uv_count > 16 ? uv_pairs < 16 : p.uv_count > uv_pairs)
        p.uv_count = uv_pairs;
    // Next runs while the table is built, whether or not its entry is then chosen.
    const uint32_t masks[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 1u, 0u, (uint32_t)random.Next(), 0xFFFF0000u, 2u};
    p.uv_mask = masks[random.Below(7)];
    // The guard keeps n - 1 from wrapping to a huge unsigned value when n is 0.
    const uint32_t keeps[] = {0, 0, 1, 3, n / 8, n / 2, n > 0 ? n - 1 : 0, n, n + 3};
    p.min_vertex_count = keeps[random.Below(9)];
    const float powers[] = {1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 2.0f, 1.5f, 0.25f, 3.0f, -1.0f, -0.5f};
    p.uv_power = powers[random.Below(11)];
    p.length_power = powers[random.Below(11)];
    p.curvature_power = powers[random.Below(11)];
    const float angles[] = {0.0f, 10.0f, 45.0f, 90.0f, 120.0f, 160.0f, 179.0f, 180.0f, 200.0f, -30.0f};
    p.border_angle = angles[random.Below(10)];
    const float tolerances[] = {0.0f, 0.0001f, 0.01f, 0.1f, 1.0f, 1e9f, -1.0f};
    p.border_tolerance = tolerances[random.Below(7)];
    const float ratios[] = {1.0f, 1.0f, 1.0f, 0.9f, 0.5f, 0.2f, 0.05f, INFINITY};
    p.max_keep_ratio = ratios[random.Below(8)];
    return p;
}

// ---- files ----

std::string MeshPath(const std::string& file_name)
{
    return std::string(QX_MESH_DIR) + "/" + file_name;
}

// Reads a text OFF file made of triangles only. Failures up to the counts line leave mesh
// untouched; later ones leave it partly filled, so its contents count only when true is returned.
// Anything after the last face is ignored.
bool LoadOff(const std::string& path, TestMesh& mesh)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    const char* at = text.data();
    const char* end = at + text.size();
    const auto skip = [&] {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n'))
            ++at;
    };
    // from_chars does not skip leading whitespace, hence the call to skip, and it ignores the
    // locale. For the unsigned fields a minus sign fails to parse, so negative indices are
    // rejected here.
    const auto number = [&](auto& value) {
        skip();
        const auto parsed = std::from_chars(at, end, value);
        at = parsed.ptr;
        return parsed.ec == std::errc();
    };
    skip();
    if (text.compare((size_t)(at - text.data()), 3, "OFF") != 0)
        return false;
    at += 3;
    uint32_t vertex_count = 0, face_count = 0, edge_count = 0;
    // The edge count has to be present but is not used. The vertex limit keeps each index within
    // 16 bits.
    if (!number(vertex_count) || !number(face_count) || !number(edge_count) || vertex_count > 65536)
        return false;
    mesh = TestMesh();
    for (uint32_t v = 0; v < vertex_count; ++v) {
        float x, y, z;
        if (!number(x) || !number(y) || !number(z))
            return false;
        AddPoint(mesh, x, y, z);
    }
    for (uint32_t f = 0; f < face_count; ++f) {
        uint32_t corners = 0, a, b, c;
        if (!number(corners) || corners != 3 || !number(a) || !number(b) || !number(c) || a >= vertex_count ||
            b >= vertex_count || c >= vertex_count)
            return false;
        AddTriangleIndices(mesh, a, b, c);
    }
    return true;
}

// Keeps, in order, the first triangle_limit triangles whose corners all lie below vertex_limit,
// and numbers vertices by first use. Triangles (7, 2, 9) and (9, 2, 4) become (0, 1, 2) and (2, 1,
// 3). Vertices without a kept triangle vanish, and pairs are not copied.
TestMesh Crop(const TestMesh& mesh, uint32_t vertex_limit, uint32_t triangle_limit)
{
    TestMesh cropped;
    std::vector<uint32_t> renumber(mesh.VertexCount(), 0xFFFFFFFFu);
    for (uint32_t t = 0; t < mesh.TriangleCount() && cropped.TriangleCount() < triangle_limit; ++t) {
        const uint16_t* c = &mesh.indices[3 * t];
        if (c[0] >= vertex_limit || c[1] >= vertex_limit || c[2] >= vertex_limit)
            continue;
        for (int k = 0; k < 3; ++k) {
            // 0xFFFFFFFF marks a vertex not yet copied; no real number can equal it, as at most
            // 65536 vertices can be reached through 16-bit indices.
            if (renumber[c[k]] == 0xFFFFFFFFu)
                renumber[c[k]] = AddPoint(cropped, mesh.xyz[3 * c[k]], mesh.xyz[3 * c[k] + 1], mesh.xyz[3 * c[k] + 2]);
            cropped.indices.push_back((uint16_t)renumber[c[k]]);
        }
    }
    return cropped;
}
