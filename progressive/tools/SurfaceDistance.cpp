#include "SurfaceDistance.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>
#include <vector>

namespace {

struct Vec {
    double x, y, z;
};

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(double s, Vec a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec Corner(const Surface& s, size_t triangle, int corner)
{
    const float* p = &s.positions[3 * (size_t)s.indices[3 * triangle + corner]];
    return {p[0], p[1], p[2]};
}

// The closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5);
// a triangle without area still gives the closest point of its edges.
Vec ClosestOnTriangle(Vec p, Vec a, Vec b, Vec c)
{
    const Vec ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vec bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    const Vec cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    const double sum = va + vb + vc;
    if (!(sum > 0)) {
        // No area: the closest of the three edges' points.
        Vec best = a;
        double best_d = Dot(p - a, p - a);
        const Vec ends[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto& e : ends) {
            const Vec d = e[1] - e[0];
            const double len2 = Dot(d, d);
            const double t = len2 > 0 ? std::clamp(Dot(p - e[0], d) / len2, 0.0, 1.0) : 0.0;
            const Vec q = e[0] + t * d;
            const double dq = Dot(p - q, p - q);
            if (dq < best_d) {
                best_d = dq;
                best = q;
            }
        }
        return best;
    }
    const double v = vb / sum, w = vc / sum;
    return a + v * ab + w * ac;
}

struct Query {
    const Surface* surface;
    const double* planes;  // unit normal and offset of each triangle
    Vec point;
    double distance;
};

bool ClosestTriangle(RTCPointQueryFunctionArguments* args)
{
    Query& q = *(Query*)args->userPtr;
    const size_t t = args->primID;
    // The distance to the triangle's plane bounds the distance to the triangle from below, and
    // most triangles the query's sphere reaches are cut by it for one product.
    const double* plane = &q.planes[4 * t];
    if (std::fabs(plane[0] * q.point.x + plane[1] * q.point.y + plane[2] * q.point.z - plane[3]) >= q.distance)
        return false;
    const Vec closest =
        ClosestOnTriangle(q.point, Corner(*q.surface, t, 0), Corner(*q.surface, t, 1), Corner(*q.surface, t, 2));
    const double d = std::sqrt(Dot(q.point - closest, q.point - closest));
    if (d >= q.distance)
        return false;
    q.distance = d;
    args->query->radius = (float)d;  // only triangles nearer than this are visited from now on
    return true;
}

// The area samples of `s`: `count` points spread by area, then every vertex.
std::vector<double> Samples(const Surface& s, size_t count, size_t* area_samples)
{
    const size_t triangles = s.TriangleCount();
    std::vector<double> area(triangles);
    double total = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const Vec a = Corner(s, t, 0), b = Corner(s, t, 1), c = Corner(s, t, 2);
        const Vec n = Cross(b - a, c - a);
        area[t] = 0.5 * std::sqrt(Dot(n, n));
        total += area[t];
    }
    std::vector<double> points;  // in double: a sample on a triangle's plane stays on it
    points.reserve(3 * (count + s.VertexCount() + triangles));
    double carry = 0;
    for (size_t t = 0; total > 0 && t < triangles; ++t) {
        carry += area[t] / total * (double)count;
        const size_t m = (size_t)carry;
        carry -= (double)m;
        const Vec a = Corner(s, t, 0), b = Corner(s, t, 1), c = Corner(s, t, 2);
        for (size_t j = 0; j < m; ++j) {
            // A stratified row in u and the golden ratio's sequence in v, folded onto the
            // triangle with the square-root warp that keeps the density even.
            const double u = ((double)j + 0.5) / (double)m;
            const double v = std::fmod(((double)j + 0.5) * 0.6180339887498949, 1.0);
            const double r = std::sqrt(u);
            const Vec p = (1 - r) * a + (r * (1 - v)) * b + (r * v) * c;
            points.insert(points.end(), {p.x, p.y, p.z});
        }
    }
    *area_samples = points.size() / 3;
    // The vertices of the triangles (a vertex no triangle uses is not on the surface).
    std::vector<bool> used(s.VertexCount(), false);
    for (uint32_t v : s.indices)
        used[v] = true;
    for (size_t v = 0; v < used.size(); ++v)
        if (used[v])
            points.insert(points.end(), &s.positions[3 * v], &s.positions[3 * v + 3]);
    return points;
}

}  // namespace

struct SurfaceIndex::Scene {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<double> planes;
};

SurfaceIndex::SurfaceIndex(const Surface& surface)
    : surface_(std::make_shared<const Surface>(surface)), scene_(std::make_unique<Scene>())
{
    if (surface_->indices.empty())
        return;
    scene_->device = rtcNewDevice(nullptr);
    scene_->scene = rtcNewScene(scene_->device);
    RTCGeometry geometry = rtcNewGeometry(scene_->device, RTC_GEOMETRY_TYPE_TRIANGLE);
    const size_t n = surface_->VertexCount(), t = surface_->TriangleCount();
    float* xyz =
        (float*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), n);
    std::copy(surface_->positions.begin(), surface_->positions.end(), xyz);
    unsigned* corners = (unsigned*)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                           3 * sizeof(unsigned), t);
    std::copy(surface_->indices.begin(), surface_->indices.end(), corners);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene_->scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene_->scene);
    scene_->planes.resize(4 * t);
    for (size_t i = 0; i < t; ++i) {
        const Vec a = Corner(*surface_, i, 0), b = Corner(*surface_, i, 1), c = Corner(*surface_, i, 2);
        const Vec n = Cross(b - a, c - a);
        const double length = std::sqrt(Dot(n, n));
        const Vec unit = length > 0 ? (1 / length) * n : Vec{0, 0, 0};  // no area: no bound
        scene_->planes[4 * i] = unit.x;
        scene_->planes[4 * i + 1] = unit.y;
        scene_->planes[4 * i + 2] = unit.z;
        scene_->planes[4 * i + 3] = Dot(unit, a);
    }
}

SurfaceIndex::~SurfaceIndex()
{
    if (scene_->scene)
        rtcReleaseScene(scene_->scene);
    if (scene_->device)
        rtcReleaseDevice(scene_->device);
}

double SurfaceIndex::Distance(double x, double y, double z, double within) const
{
    if (Empty())
        return INFINITY;
    Query q{surface_.get(), scene_->planes.data(), {x, y, z}, INFINITY};
    RTCPointQuery query;
    query.x = (float)x;
    query.y = (float)y;
    query.z = (float)z;
    query.time = 0;
    // The BVH is in floats: a bound a little wider, so that the closest triangle is never cut.
    query.radius = std::isfinite(within) ? (float)(within * (1 + 1e-5) + 1e-30) : INFINITY;
    RTCPointQueryContext context;
    rtcInitPointQueryContext(&context);
    rtcPointQuery(scene_->scene, &query, &context, ClosestTriangle, &q);
    if (!std::isfinite(q.distance) && std::isfinite(within))
        return Distance(x, y, z);
    return q.distance;
}

DistanceFigures DirectedDistance(const Surface& from, const SurfaceIndex& to, unsigned threads, size_t samples)
{
    DistanceFigures figures;
    if (from.indices.empty())
        return figures;
    if (to.Empty())
        return DistanceFigures{INFINITY, INFINITY};
    size_t area_samples = 0;
    const std::vector<double> points = Samples(from, samples, &area_samples);
    const size_t count = points.size() / 3;

    // Fixed blocks, each summed on its own and the sums added in block order: the same
    // figure whatever the number of threads.
    constexpr size_t kBlock = 2048;
    const size_t blocks = (count + kBlock - 1) / kBlock;
    std::vector<double> block_max(blocks, 0), block_sum(blocks, 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t b; (b = next++) < blocks;) {
            // Samples in a row lie close together: the last one's distance plus the step to
            // this one bounds this one's, and the query visits only what is within the bound.
            double last_d = INFINITY;
            const double* last = nullptr;
            for (size_t i = b * kBlock; i < std::min(count, (b + 1) * kBlock); ++i) {
                const double* p = &points[3 * i];
                const double bound = last ? last_d +
                        std::sqrt((p[0] - last[0]) * (p[0] - last[0]) + (p[1] - last[1]) * (p[1] - last[1]) +
                                  (p[2] - last[2]) * (p[2] - last[2]))
                                          : INFINITY;
                const double d = to.Distance(p[0], p[1], p[2], bound);
                last = p;
                last_d = d;
                block_max[b] = std::max(block_max[b], d);
                if (i < area_samples)
                    block_sum[b] += d;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < std::min<size_t>(std::max(1u, threads), blocks); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    double sum = 0;
    for (size_t b = 0; b < blocks; ++b) {
        figures.hausdorff = std::max(figures.hausdorff, block_max[b]);
        sum += block_sum[b];
    }
    figures.mean = area_samples ? sum / (double)area_samples : 0;
    return figures;
}

DistanceFigures LevelDistance(const SurfaceIndex& input, const Surface& level, double diagonal, unsigned threads,
                              size_t samples)
{
    if (level.indices.empty())
        return DistanceFigures{INFINITY, INFINITY};
    const SurfaceIndex level_index(level);
    const DistanceFigures out = DirectedDistance(level, input, threads, samples);
    const DistanceFigures back = DirectedDistance(input.surface(), level_index, threads, samples);
    const double scale = diagonal > 0 ? 1 / diagonal : 1;
    return DistanceFigures{std::max(out.hausdorff, back.hausdorff) * scale, std::max(out.mean, back.mean) * scale};
}
