#include "LevelNormals.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec Sub(const float* a, const float* b)
{
    return {(double)a[0] - b[0], (double)a[1] - b[1], (double)a[2] - b[2]};
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Unit length, or false for a zero or broken vector.
bool Unit(Vec v, float out[3])
{
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 0) || !std::isfinite(length))
        return false;
    out[0] = (float)(v.x / length);
    out[1] = (float)(v.y / length);
    out[2] = (float)(v.z / length);
    return true;
}

// The level's corners grouped by position (bit for bit), as offsets and data: the corners of
// position p are corners[offsets[p]] to corners[offsets[p + 1] - 1], corner c being position
// c % 3 of triangle c / 3.
struct PositionCorners {
    std::vector<uint32_t> position_of_vertex;
    std::vector<uint32_t> offsets, corners;
};

PositionCorners GroupCorners(const Level& level)
{
    PositionCorners g;
    // The vertices sorted by position bits: equal positions stand together.
    std::vector<uint32_t> order(level.vertex_count);
    for (uint32_t v = 0; v < level.vertex_count; ++v)
        order[v] = v;
    const float* p = level.positions.data();
    std::sort(order.begin(), order.end(), [p](uint32_t a, uint32_t b) {
        const int c = std::memcmp(&p[3 * a], &p[3 * b], 3 * sizeof(float));
        return c < 0 || (c == 0 && a < b);
    });
    g.position_of_vertex.resize(level.vertex_count);
    uint32_t positions = 0;
    for (uint32_t i = 0; i < level.vertex_count; ++i) {
        if (i > 0 && std::memcmp(&p[3 * order[i - 1]], &p[3 * order[i]], 3 * sizeof(float)) != 0)
            ++positions;
        g.position_of_vertex[order[i]] = positions;
    }
    g.offsets.assign(level.vertex_count ? positions + 2 : 1, 0);
    for (uint16_t v : level.indices)
        ++g.offsets[g.position_of_vertex[v] + 1];
    for (size_t q = 1; q < g.offsets.size(); ++q)
        g.offsets[q] += g.offsets[q - 1];
    std::vector<uint32_t> fill(g.offsets.begin(), g.offsets.end() - 1);
    g.corners.resize(level.indices.size());
    for (size_t c = 0; c < level.indices.size(); ++c)
        g.corners[fill[g.position_of_vertex[level.indices[c]]]++] = (uint32_t)c;
    return g;
}

}  // namespace

ShadedLevel ShadeLevel(const Level& level, float crease_degrees)
{
    const size_t triangles = level.indices.size() / 3;
    // Area-weighted (twice the area) and unit normal of every triangle.
    std::vector<Vec> area(triangles);
    std::vector<Vec> unit(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const float* a = &level.positions[3 * level.indices[3 * t]];
        const float* b = &level.positions[3 * level.indices[3 * t + 1]];
        const float* c = &level.positions[3 * level.indices[3 * t + 2]];
        area[t] = Cross(Sub(b, a), Sub(c, a));
        float u[3] = {0, 0, 0};
        Unit(area[t], u);
        unit[t] = {u[0], u[1], u[2]};
    }
    const PositionCorners g = GroupCorners(level);
    const bool kept = !level.normals.empty();
    const double crease_cos = std::cos(crease_degrees * M_PI / 180.0);

    // The normal of corner c: the triangles at its position within the crease of its own
    // (all of them when `all`), summed by area.
    auto corner_normal = [&](size_t c, bool all, float out[3]) {
        const uint32_t p = g.position_of_vertex[level.indices[c]];
        const Vec& own = unit[c / 3];
        Vec sum;
        for (uint32_t k = g.offsets[p]; k < g.offsets[p + 1]; ++k) {
            const size_t t = g.corners[k] / 3;
            if (all || t == c / 3 || Dot(own, unit[t]) >= crease_cos) {
                sum.x += area[t].x;
                sum.y += area[t].y;
                sum.z += area[t].z;
            }
        }
        return Unit(sum, out);
    };

    ShadedLevel shaded;
    shaded.indices.resize(level.indices.size());
    // Shaded vertices of each level vertex, as a list through `next`.
    std::vector<uint32_t> head(level.vertex_count, UINT32_MAX), next;
    for (size_t c = 0; c < level.indices.size(); ++c) {
        const uint32_t v = level.indices[c];
        float n[3];
        bool found = kept && Unit({level.normals[3 * v], level.normals[3 * v + 1], level.normals[3 * v + 2]}, n);
        if (!found)
            found = (!kept && corner_normal(c, false, n)) || corner_normal(c, true, n);
        if (!found) {  // every triangle at this position has no area
            n[0] = n[1] = 0;
            n[2] = 1;
        }
        uint32_t id = head[v];
        while (id != UINT32_MAX && std::memcmp(&shaded.normals[3 * id], n, sizeof n) != 0)
            id = next[id];
        if (id == UINT32_MAX) {
            id = shaded.VertexCount();
            shaded.source.push_back(v);
            shaded.normals.insert(shaded.normals.end(), n, n + 3);
            next.push_back(head[v]);
            head[v] = id;
        }
        shaded.indices[c] = id;
    }
    assert(shaded.normals.size() == 3 * shaded.source.size());
    return shaded;
}
