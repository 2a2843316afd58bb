// How far a level lies from the input surface: the symmetric Hausdorff distance and the mean
// distance, as shares of the input's bounding-box diagonal.
//
// Each direction samples one surface and finds, for every sample, the closest point of the
// other (an Embree BVH over its triangles, queried on all cores). The samples are spread by
// area, deterministically (each triangle's count by error diffusion over the running share of
// the area, placed on a low-discrepancy pattern), plus every vertex, so that a level's figure
// is the same on every run and every machine, and a thin spike or a lost corner is never
// missed between samples.
#pragma once

#include "Surface.h"

#include <cmath>
#include <memory>

// One triangle surface, indexed for closest-point queries; built once, queried many times.
class SurfaceIndex {
public:
    explicit SurfaceIndex(const Surface& surface);
    ~SurfaceIndex();
    SurfaceIndex(const SurfaceIndex&) = delete;
    SurfaceIndex& operator=(const SurfaceIndex&) = delete;

    const Surface& surface() const { return *surface_; }
    bool Empty() const { return surface_->indices.empty(); }
    // Distance from (x, y, z) to the closest point of the surface; infinity when it has none.
    // `within`, when known, bounds it from above and spares the search what lies further.
    double Distance(double x, double y, double z, double within = INFINITY) const;

private:
    struct Scene;
    std::shared_ptr<const Surface> surface_;
    std::unique_ptr<Scene> scene_;
};

struct DistanceFigures {
    double hausdorff = 0;  // the larger of the two directions' largest distances
    double mean = 0;       // the larger of the two directions' area-weighted mean distances
};

// Samples spread over a surface by area, before the vertices: at most this many.
constexpr size_t kDistanceSamples = 50000;

// Directed distance from the samples and vertices of `from` to `to`, in model units.
// Largest and area-weighted mean; infinity when `to` has no triangle and `from` has any.
DistanceFigures DirectedDistance(const Surface& from, const SurfaceIndex& to, unsigned threads,
                                 size_t samples = kDistanceSamples);

// Both directions between `level` and `input`, as shares of `diagonal` (the input's box
// diagonal). A level without triangles lies infinitely far.
DistanceFigures LevelDistance(const SurfaceIndex& input, const Surface& level, double diagonal, unsigned threads,
                              size_t samples = kDistanceSamples);
