#include "LevelFigures.h"

#include <algorithm>
#include <cstdio>

LevelMeasure::LevelMeasure(const Surface& input, unsigned threads)
    : index_(input), borders_(FindInputBorders(input)), diagonal_(BoxDiagonal(input)), threads_(threads),
      // Eight samples a triangle of the input, within bounds: the figures of the models
      // tried stay the same to three digits down to about five, and a small file's levels
      // are measured in a fraction of the time.
      samples_(std::clamp<size_t>(8 * input.TriangleCount(), kDistanceSamples / 5, kDistanceSamples))
{
}

LevelFigures LevelMeasure::Measure(const Surface& level, uint32_t vertices) const
{
    LevelFigures figures;
    figures.vertices = vertices;
    figures.distance = LevelDistance(index_, level, diagonal_, threads_, samples_);
    figures.gaps = MeasureGaps(borders_, level, diagonal_);
    return figures;
}

std::string Percent(double share)
{
    if (share < 0.000005)
        return "0%";
    char text[32];
    std::snprintf(text, sizeof text, "%.3g%%", 100 * share);
    return text;
}

std::string FiguresText(const LevelFigures& f)
{
    if (!std::isfinite(f.distance.hausdorff))
        return "no triangles";
    std::string out = Percent(f.distance.hausdorff) + " max, " + Percent(f.distance.mean) + " mean, ";
    if (f.gaps.edges == 0)
        return out + "no gap";
    return out + std::to_string(f.gaps.edges) + (f.gaps.edges == 1 ? " gap edge " : " gap edges ") +
        Percent(f.gaps.length) + " long";
}

uint32_t CoarsestWithin(uint32_t lo, uint32_t hi, double share, const std::function<double(uint32_t)>& distance)
{
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (distance(mid) <= share)
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

// One level of the whole mesh: the parts' levels of `counts` side by side.
Surface LevelSurface(const std::vector<ProgressiveMesh>& pms, const std::vector<uint32_t>& counts)
{
    Surface level;
    for (size_t p = 0; p < pms.size(); ++p)
        AppendSurface(SurfaceOf(ExtractLevel(pms[p], counts[p])), &level);
    return level;
}

Surface LevelSurface(const std::vector<Level>& parts)
{
    Surface level;
    for (const Level& part : parts)
        AppendSurface(SurfaceOf(part), &level);
    return level;
}

// Each distance request ("e1%") as the percentage of the vertices that gives the coarsest
// level within it: k of the N vertices in all, each part at its share of k.
std::vector<LevelRequest> ResolveDistanceLevels(const std::vector<LevelRequest>& levels,
                                                const std::vector<ProgressiveMesh>& pms, const LevelMeasure& measure)
{
    uint32_t total = 0;
    for (const ProgressiveMesh& pm : pms)
        total += pm.VertexCount();
    const auto counts_at = [&](uint32_t k) {
        std::vector<uint32_t> counts;
        for (const ProgressiveMesh& pm : pms)
            counts.push_back(std::clamp((uint32_t)std::lround((double)pm.VertexCount() * k / total),
                                        pm.CoarsestVertexCount(), pm.VertexCount()));
        return counts;
    };
    std::vector<LevelRequest> resolved;
    for (LevelRequest request : levels) {
        if (request.distance) {
            const uint32_t k = CoarsestWithin(0, total, request.value / 100, [&](uint32_t k) {
                return measure.Measure(LevelSurface(pms, counts_at(k)), k).distance.hausdorff;
            });
            request = LevelRequest{true, 100.0 * k / std::max(1u, total), false};
        }
        resolved.push_back(request);
    }
    return resolved;
}
