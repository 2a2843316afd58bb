// The literal reading of the conversion: the whole algorithm as plain steps over
// pointer-linked records, every rounding written where it happens. It is the statement of
// the rules; the library (progressive/qxProgressive.cpp and the files it names) must give
// the same tables to the bit, and its tests compare the two on every generated mesh.
//
// Every rule that fixes the tables to the bit: where this reading states it (here), where the
// library writes it (progressive/), and the test that pins it. Differential is
// progressive_differential_tests (GeneratedMeshes/<family> its families); Golden is
// GoldenTables.MatchTheLinuxBuild, whose checksums the 32-bit Windows DLL under Wine and the
// build without SSE2 paths must reproduce.
//
//  1. Stored reals are 32-bit floats: positions, differences, cross products, normals, the
//     edge length L, the running minimum m and the curvature K, each pair's distance, the
//     texture average T, the stored cost. Arithmetic between them is double, rounded only
//     where a float is stored; Dot and Length are double and unrounded.
//     Here: Minus, Cross, Dot, Length, Normalize, CollapseCost. Library: Vector3f.h;
//     CostRules.h (ComputeMoveTerms, NormalTerm, PenalisedCurvature, MoveChoice).
//     Pinned by: Differential (every family), Golden.
//  2. Dot products and lengths sum z first, then y, then x.
//     Here: Dot, Length, Normalize. Library: Vector3f.h (Dot), CostRules.h
//     (NormalTermUnrounded), and the SSE2 lanes of VertexPricing.cpp (FillFaceTerms), which
//     sum in the same order. Pinned by: Golden.
//  3. Constants are the float values promoted to double: 0.001, 0.0001, 1.0, 1.0002, 0.5,
//     0.01, 9999.9, 1000000, -0.01, and pi/180 as 0.017453292f; border_cos is
//     cos(angle x that) in double, rounded to float.
//     Here: ComputeLocked, CollapseCost, ComputeVertexCollapse, Init. Library: CostRules.h
//     (the constants), qxProgressive.cpp (PM_Init). Pinned by: Classification.GridBorders
//     (90 degrees frees a right angle, 91 locks it), Differential.
//  4. A normal is Cross(c1 - c0, c2 - c1), normalised unless its length is exactly 0: a
//     triangle of zero area keeps (0, 0, 0) and prints nothing.
//     Here: ComputeNormal. Library: MeshModel.h (ComputeNormal).
//     Pinned by: Conversion.PrintsNothingForZeroAreaTriangles, GeneratedMeshes/DegenerateTriangles.
//  5. A triangle that names one vertex twice is not linked; it stays in the index buffer,
//     degenerate from the first step.
//     Here: Convert. Library: MeshModel.cpp (BuildMesh).
//     Pinned by: Conversion.DegenerateInputTrianglesComeLast, GeneratedMeshes/DegenerateTriangles.
//  6. Neighbour lists hold each vertex once, in the order of the first shared triangle in the
//     index buffer and, within it, in corner order; face lists in the order linked. Removal
//     keeps the order of the rest; a moved triangle goes to the end of its new corner's faces.
//     Here: AddTriangle, ReplaceCorner, RemoveEveryOccurrence. Library: MeshModel.h (Append,
//     RemoveAt, ReplaceCorner), MeshModel.cpp (BuildMesh, which links vertex by vertex in the
//     same order). Pinned by: GeneratedMeshes/FlatGrid (equal costs: list order decides),
//     /NonManifold, /TriangleSoup.
//  7. The collapse walks u's faces from the last to the first, removing the edge's triangles,
//     then again moving the others; u's former neighbours are priced again in list order.
//     Here: CollapseVertex. Library: CollapseOrder.cpp (CollapseVertex).
//     Pinned by: GeneratedMeshes/FlatGrid, /TriangleSoup.
//  8. Border: an edge that exactly one of the vertex's triangles has. Locked: a border vertex
//     unless it has exactly two border neighbours, both at least 0.001 away, an opening angle
//     with cosine below border_cos and a distance from their line not above border_tolerance
//     (h = (a^2 - b^2 + g^2) / 2g and e = a^2 - h^2, a and b rounded to float; e < 0 frees it).
//     Here: IsBorderVertex, ComputeLocked. Library: MeshModel.cpp (IsBorderVertex, from each
//     link's count of shared triangles; ComputeLocked).
//     Pinned by: Classification.*, GeneratedMeshes/OpenGrid.
//  9. Curvature: K = 0.0001; for each of u's faces m = 1, then over the sides (u's faces on
//     the edge, in face order) a term t = (1.0002 - Dot) x 0.5 replaces m unless m < t; K
//     takes m unless K > m. The negated comparisons let a NaN term replace m and a NaN m
//     replace K, so that with a non-finite normal the result follows both loops' order; with
//     finite normals it is the largest of the least terms, in any order.
//     Here: CollapseCost. Library: CostRules.h (NormalTerm; LiteralLeast and LiteralLargest,
//     the comparisons as written); its routes for finite normals in VertexPricing.cpp
//     (RowsCurvature, CollapseCost) and ManyFacePricing.cpp (DistinctCurvature and its bounds),
//     and for a non-finite one of many triangles, PriceNonFiniteHub.
//     Pinned by: GeneratedMeshes/NonFinite, /NonFiniteHubs, /HighDegreeHub, /DenseSoup,
//     NonFiniteHubs.MatchWhereTheLengthCountsForNothing.
// 10. Penalty: when u is on a border and v is not, or u is locked, K = (K + 0.01) x 9999.9, in
//     double, stored as float.
//     Here: CollapseCost. Library: CostRules.h (PenalisedCurvature, MoveCost).
//     Pinned by: GeneratedMeshes/OpenGrid, Classification.*.
// 11. Texture term: the mean over the pairs below uv_count that uv_mask selects of P_UV::dist
//     (double differences and sum, the distance rounded to float), the mean rounded to float;
//     1 when none is selected; uv_count above 16 reads 16. The cost T^uv_power x
//     K^curvature_power x L^length_power is std::pow of doubles, multiplied in that order and
//     compared unrounded.
//     Here: CollapseCost, Init. Library: CostRules.h (ComputeMoveTerms, Power, MoveCost),
//     qxProgressive.h (P_UV::dist), qxProgressive.cpp (PM_Init, PM_CreateVertex).
//     Pinned by: Conversion.TexturePairs, GeneratedMeshes/ManyPairs, LargerMeshes (shaped powers).
// 12. Cheapest move: from 1000000 and no target, in neighbour order, a move replaces the
//     choice only when its double cost is below the stored float (ties: the earliest
//     neighbour; NaN never replaces); the stored cost is the float of the cost taken.
//     Here: ComputeVertexCollapse. Library: CostRules.h (MoveChoice::Offer).
//     Pinned by: GeneratedMeshes/FlatGrid, /Coincident.
// 13. No move below 1000000 (or all NaN): the vertex takes its cheapest move that is not NaN
//     (the earliest of equal ones), or its first neighbour when all are NaN, so that no vertex
//     with triangles leaves without a target. A vertex without neighbours costs -0.01 and has
//     no target.
//     Here: ComputeVertexCollapse. Library: CostRules.h (MoveChoice::Store),
//     VertexPricing.cpp (ComputeVertexCollapse). Pinned by: GeneratedMeshes/Coincident
//     (negative powers meet zero), /NonFinite, Conversion.UnusedVerticesTakeTheHighestNumbers.
// 14. Removal order: the lowest stored cost, compared as floats (-0 equals +0), the earliest
//     created vertex among equal ones; the vertex removed while m remain takes number m - 1.
//     Here: BuildCollapseOrder. Library: CollapseOrder.cpp (RemovedBefore, BuildCollapseOrder).
//     Pinned by: GeneratedMeshes/FlatGrid, Conversion.UnusedVerticesTakeTheHighestNumbers.
// 15. Output tables: the degeneration list by step (j = n - 1 first), ascending triangles
//     within a step, reversed; splits from n - 1 down to min_vertices, each rewriting the
//     active range from its end and counting its trailing degenerate triangles; then splits
//     and fixes reversed. A split over 255 fixes or new triangles refuses the mesh.
//     Here: OutputSteps. Library: OutputTables.cpp. Pinned by: OutputTables.*, SplitLimits.*.
// 16. Refusals: fewer than 96 or more than 65536 indices, an index past the vertices, a
//     vertex whose index is not its creation position or past 65536 vertices, a keep ratio
//     above max_keep_ratio (equal is accepted). Spare entries after the last triangle are
//     ignored.
//     Here: Convert, CreateVertex. Library: qxProgressive.cpp (PM_Convert, PM_CreateVertex).
//     Pinned by: Refusals.*, Conversion.SpareEntriesAreNeitherReadNorWritten.
// 17. Compiler: no fused multiply-add (-ffp-contract=off), so that every product is rounded
//     before its sum; no vectoriser (-fno-tree-vectorize; clang: -fno-vectorize
//     -fno-slp-vectorize): GCC 12's SLP vectoriser at -O3 reused the unrounded double of a
//     value that the source rounds to float (the normal's length), which changed the
//     collapse order. This reading and the tests are built the same way.
//     Library: progressive/CMakeLists.txt (QX_EXACT_FLOAT_OPTIONS). Pinned by: Golden,
//     Differential (the vectorised build changed the tables).
// 18. 32-bit Windows: SSE2 arithmetic (-msse2 -mfpmath=sse), since x87 code keeps excess
//     precision in registers and rounds where it spills, not where the source stores.
//     Library: cmake/mingw-i686.cmake. Pinned by: Golden, under Wine.
//
// It is slow on purpose (n^2 for the removal order, n x index_count for the output steps).
#include "LiteralProgressive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace literal {
namespace {

struct Vector3f {
    float x, y, z;
};

struct Triangle;

struct Vertex {
    Vector3f position;
    P_UV uv[16];
    int32_t index;
    std::vector<Vertex*> neighbours;
    std::vector<Triangle*> faces;
    float cost;
    Vertex* target;
    uint8_t border;
    uint8_t locked;
};

struct Triangle {
    Vertex* corners[3];
    Vector3f normal;
};

struct Parameters {
    uint32_t uv_count, uv_mask, min_vertex_count;
    float uv_power, length_power, curvature_power, border_cos, border_tolerance, max_keep_ratio;
};

Parameters params = {};
std::vector<Vertex*> vertices;
std::vector<Triangle*> triangles;
std::vector<uint16_t> permutation;
std::vector<Vsplit> splits;
std::vector<uint16_t> fixes;
std::vector<Triangle*> sides;
std::vector<Vertex*> affected;
bool unconvertible = false;

// ---- arrays ----

template <class T> bool Occurs(const std::vector<T>& array, T value)
{
    for (const T& item : array)
        if (item == value)
            return true;
    return false;
}

template <class T> void AppendIfAbsent(std::vector<T>& array, T value)
{
    if (!Occurs(array, value))
        array.push_back(value);
}

template <class T> void RemoveEveryOccurrence(std::vector<T>& array, T value)
{
    size_t kept = 0;
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] != value)
            array[kept++] = array[i];
    array.resize(kept);
}

// ---- Vector3f ----

Vector3f Minus(const Vector3f& a, const Vector3f& b)
{
    Vector3f r;
    r.x = (float)((double)a.x - (double)b.x);
    r.y = (float)((double)a.y - (double)b.y);
    r.z = (float)((double)a.z - (double)b.z);
    return r;
}

Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    Vector3f r;
    r.x = (float)((double)a.y * (double)b.z - (double)a.z * (double)b.y);
    r.y = (float)((double)a.z * (double)b.x - (double)a.x * (double)b.z);
    r.z = (float)((double)a.x * (double)b.y - (double)a.y * (double)b.x);
    return r;
}

double Dot(const Vector3f& a, const Vector3f& b)
{
    double sum = (double)a.z * (double)b.z;
    sum = sum + (double)a.y * (double)b.y;
    sum = sum + (double)a.x * (double)b.x;
    return sum;
}

double Length(const Vector3f& a)
{
    double squares = (double)a.z * (double)a.z;
    squares = squares + (double)a.y * (double)a.y;
    squares = squares + (double)a.x * (double)a.x;
    return std::sqrt(squares);
}

Vector3f Normalize(const Vector3f& a)
{
    double len = std::sqrt((double)a.z * (double)a.z + (double)a.y * (double)a.y + (double)a.x * (double)a.x);
    if (len == 0.0) {
        std::printf("Cant normalize ZERO vector\n");
        len = 0.1;
    }
    const double inverse = 1.0 / len;
    Vector3f r;
    r.x = (float)((double)a.x * inverse);
    r.y = (float)((double)a.y * inverse);
    r.z = (float)((double)a.z * inverse);
    return r;
}

// ---- mesh model ----

bool Has(const Triangle* t, const Vertex* v)
{
    return t->corners[0] == v || t->corners[1] == v || t->corners[2] == v;
}

Vertex* AddVertex(float x, float y, float z, int32_t index, const P_UV* uv)
{
    Vertex* v = new Vertex();
    v->position = {x, y, z};
    v->index = index;
    v->border = 0;
    v->locked = 0;
    for (uint32_t i = 0; i < params.uv_count; ++i)
        v->uv[i] = uv != nullptr ? uv[i] : P_UV{0.0f, 0.0f};
    vertices.push_back(v);
    return v;
}

void ComputeNormal(Triangle* t)
{
    const Vector3f e1 = Minus(t->corners[1]->position, t->corners[0]->position);
    const Vector3f e2 = Minus(t->corners[2]->position, t->corners[1]->position);
    t->normal = Cross(e1, e2);
    if (Length(t->normal) != 0.0)
        t->normal = Normalize(t->normal);
}

void AddTriangle(Triangle* t)
{
    ComputeNormal(t);
    triangles.push_back(t);
    for (int i = 0; i < 3; ++i) {
        t->corners[i]->faces.push_back(t);
        for (int j = 0; j < 3; ++j)
            if (j != i)
                AppendIfAbsent(t->corners[i]->neighbours, t->corners[j]);
    }
}

void DropNeighbourIfUnshared(Vertex* self, Vertex* n)
{
    if (!Occurs(self->neighbours, n))
        return;
    for (Triangle* f : self->faces)
        if (Has(f, n))
            return;
    RemoveEveryOccurrence(self->neighbours, n);
}

void RemoveTriangle(Triangle* t)
{
    RemoveEveryOccurrence(triangles, t);
    for (int i = 0; i < 3; ++i)
        if (t->corners[i] != nullptr)
            RemoveEveryOccurrence(t->corners[i]->faces, t);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (t->corners[i] != nullptr && t->corners[j] != nullptr) {
            DropNeighbourIfUnshared(t->corners[i], t->corners[j]);
            DropNeighbourIfUnshared(t->corners[j], t->corners[i]);
        }
    }
}

void ReplaceCorner(Triangle* t, Vertex* old_vertex, Vertex* new_vertex)
{
    if (t->corners[0] == old_vertex)
        t->corners[0] = new_vertex;
    else if (t->corners[1] == old_vertex)
        t->corners[1] = new_vertex;
    else
        t->corners[2] = new_vertex;
    RemoveEveryOccurrence(old_vertex->faces, t);
    new_vertex->faces.push_back(t);
    for (int i = 0; i < 3; ++i) {
        DropNeighbourIfUnshared(old_vertex, t->corners[i]);
        DropNeighbourIfUnshared(t->corners[i], old_vertex);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (j != i)
                AppendIfAbsent(t->corners[i]->neighbours, t->corners[j]);
    ComputeNormal(t);
}

void DetachVertex(Vertex* u)
{
    while (!u->neighbours.empty()) {
        Vertex* n = u->neighbours[0];
        RemoveEveryOccurrence(n->neighbours, u);
        RemoveEveryOccurrence(u->neighbours, n);
    }
    RemoveEveryOccurrence(vertices, u);
    std::vector<Triangle*>().swap(u->faces);
    std::vector<Vertex*>().swap(u->neighbours);
}

// ---- classification and cost ----

bool IsBorderVertex(Vertex* v)
{
    for (Vertex* n : v->neighbours) {
        int count = 0;
        for (Triangle* f : v->faces)
            if (Has(f, n))
                ++count;
        if (count == 1)
            return true;
    }
    return false;
}

void ComputeLocked(Vertex* v)
{
    if (v->border == 0)
        return;
    v->locked = 1;
    std::vector<Vertex*> border_neighbours;
    for (Vertex* n : v->neighbours)
        if (n->border == 1)
            border_neighbours.push_back(n);
    if (border_neighbours.size() != 2)
        return;
    Vertex* p = border_neighbours[0];
    Vertex* q = border_neighbours[1];
    const Vector3f A = Minus(v->position, p->position);
    const Vector3f B = Minus(v->position, q->position);
    if (Length(A) < (double)0.001f || Length(B) < (double)0.001f)
        return;
    if (!(Dot(Normalize(A), Normalize(B)) < (double)params.border_cos))
        return;
    v->locked = 0;
    const float a = (float)Length(A);
    const float b = (float)Length(B);
    const double g = Length(Minus(q->position, p->position));
    const double h = ((double)a * (double)a - (double)b * (double)b + g * g) / (2.0 * g);
    const double e = (double)a * (double)a - h * h;
    if (e < 0.0)
        return;
    if (std::sqrt(e) > (double)params.border_tolerance)
        v->locked = 1;
}

double CollapseCost(Vertex* u, Vertex* v)
{
    const float L = (float)Length(Minus(v->position, u->position));

    for (Triangle* f : u->faces)
        if (Has(f, v))
            sides.push_back(f);

    float K = 0.0001f;
    for (Triangle* f : u->faces) {
        float m = 1.0f;
        for (Triangle* s : sides) {
            const double t = ((double)1.0002f - Dot(f->normal, s->normal)) * (double)0.5f;
            if (!((double)m < t))
                m = (float)t;
        }
        if (!(K > m))
            K = m;
    }

    if ((u->border == 1 && v->border == 0) || u->locked == 1)
        K = (float)(((double)K + (double)0.01f) * (double)9999.9f);

    double sum = 0.0;
    int count = 0;
    for (uint32_t i = 0; i < params.uv_count; ++i) {
        if ((params.uv_mask >> i) & 1u) {
            sum = sum + (double)u->uv[i].dist(v->uv[i]);
            count = count + 1;
        }
    }
    const float T = count == 0 ? 1.0f : (float)(sum / (double)count);

    const double cost = std::pow((double)T, (double)params.uv_power) *
        std::pow((double)K, (double)params.curvature_power) * std::pow((double)L, (double)params.length_power);
    sides.clear();
    return cost;
}

void ComputeVertexCollapse(Vertex* u)
{
    if (u->neighbours.empty()) {
        u->target = nullptr;
        u->cost = -0.01f;
        return;
    }
    u->cost = 1000000.0f;
    u->target = nullptr;
    for (Vertex* n : u->neighbours) {
        const double k = CollapseCost(u, n);
        if (k < (double)u->cost) {
            u->cost = (float)k;
            u->target = n;
        }
    }
    if (u->target != nullptr)
        return;
    // No move below 1000000: the cheapest real move, NaN moves skipped.
    Vertex* cheapest = u->neighbours[0];
    bool found = false;
    double cheapest_cost = 0.0;
    for (Vertex* n : u->neighbours) {
        const double k = CollapseCost(u, n);
        if (std::isnan(k))
            continue;
        if (!found || k < cheapest_cost) {
            found = true;
            cheapest = n;
            cheapest_cost = k;
        }
    }
    u->target = cheapest;
    if (found)
        u->cost = (float)cheapest_cost;
}

void ComputeAllCollapses()
{
    for (Vertex* v : vertices)
        ComputeVertexCollapse(v);
}

// ---- collapse order ----

void CollapseVertex(Vertex* u, Vertex* v)
{
    if (v == nullptr) {
        DetachVertex(u);
        delete u;
        return;
    }
    affected = u->neighbours;
    for (int i = (int)u->faces.size() - 1; i >= 0; --i) {
        Triangle* t = u->faces[i];
        if (Has(t, v)) {
            RemoveTriangle(t);
            delete t;
        }
    }
    for (int i = (int)u->faces.size() - 1; i >= 0; --i)
        ReplaceCorner(u->faces[i], u, v);
    DetachVertex(u);
    delete u;
    for (Vertex* x : affected)
        ComputeVertexCollapse(x);
    affected.clear();
}

void BuildCollapseOrder(std::vector<int32_t>& parent_map, std::vector<int32_t>& vertex_permutation)
{
    ComputeAllCollapses();
    const size_t n = vertices.size();
    vertex_permutation.assign(n, 0);
    parent_map.assign(n, 0);
    while (!vertices.empty()) {
        const size_t m = vertices.size();
        Vertex* u = vertices[0];
        for (size_t i = 1; i < m; ++i)
            if (vertices[i]->cost < u->cost)
                u = vertices[i];
        vertex_permutation[u->index] = (int32_t)(m - 1);
        parent_map[m - 1] = u->target != nullptr ? u->target->index : -1;
        CollapseVertex(u, u->target);
    }
    for (size_t p = 0; p < n; ++p) {
        if (parent_map[p] == -1)
            parent_map[p] = 0;
        else
            parent_map[p] = vertex_permutation[parent_map[p]];
    }
}

bool Degenerate(const std::vector<uint16_t>& buffer, size_t t)
{
    const uint16_t a = buffer[3 * t], b = buffer[3 * t + 1], c = buffer[3 * t + 2];
    return a == b || b == c || a == c;
}

void EmptyMesh()
{
    for (Triangle* t : triangles)
        delete t;
    triangles.clear();
    for (Vertex* v : vertices)
        delete v;
    vertices.clear();
    unconvertible = false;
}

}  // namespace

void Init(uint32_t uv_count, uint32_t uv_mask, uint32_t min_vertex_count, float uv_power, float length_power,
          float curvature_power, float border_angle, float border_tolerance, float max_keep_ratio)
{
    params.uv_count = uv_count > 16 ? 16 : uv_count;
    params.uv_mask = uv_mask;
    params.min_vertex_count = min_vertex_count;
    params.uv_power = uv_power;
    params.length_power = length_power;
    params.curvature_power = curvature_power;
    params.border_cos = (float)std::cos((double)border_angle * (double)0.017453292f);
    params.border_tolerance = border_tolerance;
    params.max_keep_ratio = max_keep_ratio;
    EmptyMesh();
    permutation.clear();
    splits.clear();
    fixes.clear();
}

void* CreateVertex(float x, float y, float z, int32_t index, const P_UV* uv)
{
    if (unconvertible || vertices.size() >= 65536 || index != (int32_t)vertices.size()) {
        unconvertible = true;
        return nullptr;
    }
    return AddVertex(x, y, z, index, uv);
}

int32_t OutputSteps(std::vector<uint16_t>& buffer, const std::vector<int32_t>& parent_map, uint32_t min_vertices,
                    std::vector<Vsplit>& split_records, std::vector<uint16_t>& fix_positions)
{
    const int64_t n = (int64_t)parent_map.size();
    const size_t triangle_count = buffer.size() / 3;

    // Degeneration list.
    std::vector<uint16_t> work = buffer;
    std::vector<size_t> list;
    std::vector<bool> listed(triangle_count, false);  // the "not yet in the list" test
    for (int64_t j = n - 1; j >= 0; --j) {
        const uint16_t r = (uint16_t)(parent_map[j] & 0xFFFF);
        for (size_t e = 0; e < work.size(); ++e)
            if (work[e] == j)
                work[e] = r;
        for (size_t t = 0; t < triangle_count; ++t) {
            if (Degenerate(work, t) && !listed[t]) {
                list.push_back(t);
                listed[t] = true;
            }
        }
    }

    // Reorder.
    std::reverse(list.begin(), list.end());
    const std::vector<uint16_t> source = buffer;
    for (size_t k = 0; k < list.size(); ++k)
        for (size_t i = 0; i < 3; ++i)
            buffer[3 * k + i] = source[3 * list[k] + i];

    // Splits and fixes.
    split_records.clear();
    fix_positions.clear();
    int64_t active = (int64_t)buffer.size();
    for (int64_t j = n - 1; j >= (int64_t)min_vertices; --j) {
        const uint16_t p = (uint16_t)(parent_map[j] & 0xFFFF);
        uint32_t fix_count = 0;
        for (int64_t e = active - 1; e >= 0; --e) {
            if (buffer[e] == j) {
                buffer[e] = p;
                fix_positions.push_back((uint16_t)e);
                ++fix_count;
            }
        }
        uint32_t trailing = 0;
        for (int64_t t = active / 3 - 1; t >= 0 && Degenerate(buffer, (size_t)t); --t)
            ++trailing;
        if (trailing > 255 || fix_count > 255)
            return -1;
        active -= 3 * (int64_t)trailing;
        Vsplit record;
        record.parent = p;
        record.new_triangles = (uint8_t)trailing;
        record.fix_entries = (uint8_t)fix_count;
        split_records.push_back(record);
    }
    std::reverse(split_records.begin(), split_records.end());
    std::reverse(fix_positions.begin(), fix_positions.end());
    return (int32_t)active;
}

int32_t Convert(uint16_t* indices, uint32_t index_count, PM_Result* result)
{
    if (result == nullptr)
        return -1;
    *result = PM_Result{};
    if (index_count < 96)
        return -1;
    const uint32_t n = (uint32_t)vertices.size();
    if (indices == nullptr || unconvertible || index_count > 65536)
        return -1;
    const uint32_t used = index_count / 3 * 3;
    for (uint32_t e = 0; e < used; ++e)
        if (indices[e] >= n)
            return -1;

    for (uint32_t t = 0; t < used / 3; ++t) {
        Vertex* c0 = vertices[indices[3 * t]];
        Vertex* c1 = vertices[indices[3 * t + 1]];
        Vertex* c2 = vertices[indices[3 * t + 2]];
        if (c0 == c1 || c1 == c2 || c0 == c2)
            continue;
        Triangle* triangle = new Triangle();
        triangle->corners[0] = c0;
        triangle->corners[1] = c1;
        triangle->corners[2] = c2;
        triangle->normal = {0.0f, 0.0f, 0.0f};
        AddTriangle(triangle);
    }
    for (Vertex* v : vertices)
        v->border = IsBorderVertex(v) ? 1 : 0;
    for (Vertex* v : vertices)
        ComputeLocked(v);
    uint32_t locked = 0;
    for (Vertex* v : vertices)
        if (v->locked)
            ++locked;
    const uint32_t min_vertices = params.min_vertex_count > locked ? params.min_vertex_count : locked;
    if ((double)min_vertices / (double)n > (double)params.max_keep_ratio) {
        EmptyMesh();
        return -1;
    }

    std::vector<int32_t> parent_map, vertex_permutation;
    BuildCollapseOrder(parent_map, vertex_permutation);

    permutation.clear();
    for (int32_t p : vertex_permutation)
        permutation.push_back((uint16_t)(p & 0xFFFF));
    std::vector<uint16_t> work(indices, indices + used);
    for (uint16_t& e : work)
        e = (uint16_t)(vertex_permutation[e] & 0xFFFF);

    const int32_t active = OutputSteps(work, parent_map, min_vertices, splits, fixes);
    EmptyMesh();
    if (active < 0) {
        permutation.clear();
        splits.clear();
        fixes.clear();
        return -1;
    }
    std::copy(work.begin(), work.end(), indices);
    result->permutation = permutation.data();
    result->permutation_count = (int32_t)permutation.size();
    result->splits = splits.data();
    result->split_count = (int32_t)splits.size();
    result->fixes = fixes.data();
    result->fix_count = (int32_t)fixes.size();
    // A count that does not fit the signed field reads as every vertex.
    result->min_vertices = min_vertices > (uint32_t)INT32_MAX ? (int32_t)n : (int32_t)min_vertices;
    return active;
}

}  // namespace literal
