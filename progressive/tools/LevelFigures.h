// The figures that tell a level's worth at a glance: its distance from the input (Hausdorff
// and mean, shares of the diagonal) and the gaps it opens, and the search for the coarsest
// level within a given distance.
#pragma once

#include "LevelGaps.h"
#include "LevelList.h"
#include "SurfaceDistance.h"

#include <functional>
#include <string>

struct LevelFigures {
    uint32_t vertices = 0;
    DistanceFigures distance;  // shares of the input's diagonal; infinity for no triangle
    LevelGaps gaps;
};

// The input measured once (its index, its borders, its diagonal), its levels one by one.
class LevelMeasure {
public:
    LevelMeasure(const Surface& input, unsigned threads);
    LevelFigures Measure(const Surface& level, uint32_t vertices) const;
    double Diagonal() const { return diagonal_; }

private:
    SurfaceIndex index_;
    InputBorders borders_;
    double diagonal_;
    unsigned threads_;
    size_t samples_;  // area samples per direction
};

// "0.21% max, 0.02% mean, 3 gap edges 0.4% long" (the distances and the gaps' length as shares
// of the diagonal), "0.5% max, 0.1% mean, no gap"; "no triangles" for an empty level.
std::string FiguresText(const LevelFigures& figures);
// A share as a percentage of three significant digits; "0%" below 0.0005%.
std::string Percent(double share);

// The smallest k in [lo, hi] whose distance(k) is within `share`, by bisection (the distance
// falls as vertices come back, if not strictly: a slightly coarser level may also be within).
// `distance(hi)` is taken to be within.
uint32_t CoarsestWithin(uint32_t lo, uint32_t hi, double share, const std::function<double(uint32_t)>& distance);

// One level of a mesh in parts (or of one part): the parts' levels of `counts` side by side.
Surface LevelSurface(const std::vector<ProgressiveMesh>& pms, const std::vector<uint32_t>& counts);
// The same of the parts' levels already extracted.
Surface LevelSurface(const std::vector<Level>& parts);

// Each distance request ("e1%") as the percentage of the vertices that gives the coarsest
// level within it (k of the N vertices in all, each part at its share of k); the other
// requests as they are.
std::vector<LevelRequest> ResolveDistanceLevels(const std::vector<LevelRequest>& levels,
                                                const std::vector<ProgressiveMesh>& pms, const LevelMeasure& measure);
