// The figures of a level on surfaces small enough to know them by hand: distances between
// squares, a spike, a lost corner; the gaps of a square in two texture charts.
#include "LevelFigures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A unit square at height z in n x n cells of two triangles, corners (0,0) to (1,1).
Surface Square(int n, float z = 0)
{
    Surface s;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            s.positions.insert(s.positions.end(), {(float)i / n, (float)j / n, z});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
        }
    return s;
}

TEST(LevelFigures, DistancesAreThoseOfTheGeometry)
{
    const Surface input = Square(8);
    const SurfaceIndex index(input);
    Surface spike = Square(8);
    spike.positions[3 * (4 * 9 + 4) + 2] = 0.5f;  // the middle vertex raised
    Surface corner = Square(1);                   // two triangles: one dropped
    corner.indices.resize(3);
    struct Case {
        const char* what;
        Surface level;
        double hausdorff, mean;  // in model units
        double tolerance;
    };
    const Case kCases[] = {
        {"the input itself", Square(8), 0, 0, 1e-12},
        {"the same square in two triangles", Square(1), 0, 0, 1e-7},
        {"lifted by 0.1", Square(2, 0.1f), 0.1, 0.1, 1e-6},
        // The spike's tip is a vertex: found exactly, however few the samples.
        {"a spike of 0.5", spike, 0.5, -1, 1e-6},
        // Half the square lost: its far corner lies 1/sqrt(2) from the diagonal that is left.
        {"half of it", corner, std::sqrt(0.5), -1, 1e-6},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const DistanceFigures f = LevelDistance(index, c.level, 1.0, 4);
        EXPECT_NEAR(f.hausdorff, c.hausdorff, c.tolerance);
        if (c.mean >= 0)
            EXPECT_NEAR(f.mean, c.mean, c.tolerance);
        else
            EXPECT_GT(f.mean, 0);
    }
    EXPECT_EQ(LevelDistance(index, Surface(), 1.0, 4).hausdorff, INFINITY) << "a level without triangles";
    // As shares of the diagonal given.
    EXPECT_NEAR(LevelDistance(index, Square(2, 0.1f), 2.0, 4).hausdorff, 0.05, 1e-6);
}

TEST(LevelFigures, TheSameFiguresOnAnyNumberOfThreads)
{
    const Surface input = Square(16);
    Surface level = Square(3);
    for (size_t v = 0; v < level.VertexCount(); ++v)
        level.positions[3 * v + 2] = 0.01f * (float)(v % 5);
    const SurfaceIndex index(input);
    const DistanceFigures one = LevelDistance(index, level, 1.0, 1), many = LevelDistance(index, level, 1.0, 7);
    EXPECT_EQ(one.hausdorff, many.hausdorff);
    EXPECT_EQ(one.mean, many.mean);
}

// A 2 x 1 strip in two texture charts, x in [0, 1] and [1, 2], each with its own copy of the
// seam's three vertices (1,0), (1,0.5), (1,1); the seam's middle is raised, so that a seam
// opened there can be seen through.
struct TwoCharts {
    Surface input;
    uint32_t left_mid, right_mid;  // the two copies of (1, 0.5)
};

TwoCharts MakeTwoCharts()
{
    TwoCharts c;
    Surface& s = c.input;
    const auto add = [&](float x, float y, float z) {
        s.positions.insert(s.positions.end(), {x, y, z});
        return (uint32_t)s.VertexCount() - 1;
    };
    for (int chart = 0; chart < 2; ++chart) {
        const float x0 = (float)chart;
        const uint32_t a = add(x0, 0, 0), b = add(x0 + 1, 0, 0), m0 = add(x0, 0.5f, chart ? 0.2f : 0),
                       m1 = add(x0 + 1, 0.5f, chart ? 0 : 0.2f), d = add(x0, 1, 0), e = add(x0 + 1, 1, 0);
        s.indices.insert(s.indices.end(), {a, b, m1, a, m1, m0, m0, m1, e, m0, e, d});
        (chart ? c.right_mid : c.left_mid) = chart ? m0 : m1;
    }
    return c;
}

TEST(LevelFigures, GapsAreSeamsCollapsedApartNotTheBorder)
{
    const TwoCharts charts = MakeTwoCharts();
    const InputBorders borders = FindInputBorders(charts.input);
    const double diagonal = BoxDiagonal(charts.input);
    EXPECT_EQ(MeasureGaps(borders, charts.input, diagonal).edges, 0u) << "the seam is closed in the input";

    // The right chart's copy of the seam's middle collapsed onto (1, 0): the left chart keeps
    // the raised middle, so its two seam edges no longer meet the right chart's.
    Surface opened = charts.input;
    const uint32_t bottom = 6;  // (1, 0) of the right chart
    for (uint32_t& v : opened.indices)
        if (v == charts.right_mid)
            v = bottom;
    const LevelGaps gaps = MeasureGaps(borders, opened, diagonal);
    EXPECT_EQ(gaps.edges, 2u);
    const double seam_half = std::sqrt(0.25 + 0.04);
    EXPECT_NEAR(gaps.length, 2 * seam_half / diagonal, 1e-6);

    // The outer border simplified: the left chart's (0, 0.5) collapsed onto (0, 0) opens nothing.
    Surface border = charts.input;
    for (uint32_t& v : border.indices)
        if (v == 2)
            v = 0;
    EXPECT_EQ(MeasureGaps(borders, border, diagonal).edges, 0u);
}

TEST(LevelFigures, TheCoarsestWithinIsFoundByBisection)
{
    // A distance that falls as vertices come back: 100 / k.
    const auto distance = [](uint32_t k) { return k ? 100.0 / k : INFINITY; };
    EXPECT_EQ(CoarsestWithin(0, 1000, 1.0, distance), 100u);
    EXPECT_EQ(CoarsestWithin(0, 1000, 0.5, distance), 200u);
    EXPECT_EQ(CoarsestWithin(0, 1000, 1e-9, distance), 1000u) << "the whole mesh when nothing else is within";
    EXPECT_EQ(CoarsestWithin(300, 1000, 1.0, distance), 300u) << "the coarsest level when it is within";
}

}  // namespace
