/*
 * Computes the four direction sets from a regular icosahedron with one vertex at the zenith,
 * placing new points on great-circle arcs between points already known. ConstructDirections picks
 * the builder for the requested size, and the builders share one Icosahedron for vertices, edges
 * and faces. set91 extends the output of set26 and reads its horizon points by position. The order
 * of the points is part of the result, because the tables are compared with it index by index.
 * Coordinates stay unrounded until the final loop.
 */
#include "DirectionConstruction.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <cmath>
#include <numbers>

namespace {

struct V {
    double x, y, z;
};

V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator*(double s, V a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double dot(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V unit(V a)
{
    return (1.0 / std::sqrt(dot(a, a))) * a;
}

// Midpoint of the great-circle arc from a to b.
V mid(V a, V b)
{
    // The sum of two unit vectors bisects their angle, so only its length needs correcting.
    // Opposite points would sum to zero and divide by zero.
    return unit(a + b);
}

// The point at fraction t of the great-circle arc from a to b.
V arc(V a, V b, double t)
{
    // Rounding can push the dot product just past 1, where acos would give NaN.
    const double theta = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
    const double s = std::sin(theta);
    // For unit inputs the result already has length 1. Equal or opposite points must not be
    // passed, since s would vanish.
    return (std::sin((1 - t) * theta) / s) * a + (std::sin(t * theta) / s) * b;
}

double azimuth(V a)
{
    double deg = std::atan2(a.y, a.x) * 180.0 / std::numbers::pi;
    return deg < 0 ? deg + 360.0 : deg;
}

// Orders points by azimuth from 0 up to 360 degrees. The points passed here have distinct azimuths
// and none lies at 0, where a tiny rounding error could move a point from first to last.
void sortByAzimuth(std::vector<V>& points)
{
    std::sort(points.begin(), points.end(), [](V a, V b) { return azimuth(a) < azimuth(b); });
}

struct Icosahedron {
    V N{0, 0, 1}, S{0, 0, -1};
    V u[5], l[5];

    Icosahedron()
    {
        // These values put both rings on the unit sphere: r * r + h * h = 4/5 + 1/5 = 1. The lower
        // ring is turned by 36 degrees, so L(k) lies between U(k) and U(k + 1).
        const double r = 2 / std::sqrt(5.0), h = 1 / std::sqrt(5.0);
        for (int k = 0; k < 5; ++k) {
            const double a = 72.0 * k * std::numbers::pi / 180.0, b = (72.0 * k + 36.0) * std::numbers::pi / 180.0;
            u[k] = {r * std::cos(a), r * std::sin(a), h};
            l[k] = {r * std::cos(b), r * std::sin(b), -h};
        }
    }
    // The index wraps so that loops can ask for neighbours: U(-1) is u[4] and U(5) is u[0].
    V U(int k) const { return u[(k + 5) % 5]; }
    V L(int k) const { return l[(k + 5) % 5]; }

    std::vector<V> vertices() const
    {
        std::vector<V> out{N};
        for (int k = 0; k < 5; ++k)
            out.push_back(u[k]);
        for (int k = 0; k < 5; ++k)
            out.push_back(l[k]);
        out.push_back(S);
        return out;
    }

    // The 30 edges, each with its direction, in their fixed order.
    std::vector<std::pair<V, V>> edges() const
    {
        std::vector<std::pair<V, V>> out;
        for (int k = 0; k < 5; ++k)
            out.push_back({N, U(k)});
        for (int k = 0; k < 5; ++k)
            out.push_back({U(k), U(k + 1)});
        for (int k = 0; k < 5; ++k)
            out.push_back({U(k), L(k)});
        for (int k = 0; k < 5; ++k)
            out.push_back({U(k), L(k - 1)});
        for (int k = 0; k < 5; ++k)
            out.push_back({L(k), L(k + 1)});
        for (int k = 0; k < 5; ++k)
            out.push_back({S, L(k)});
        return out;
    }

    // The 20 faces, apex first, in their fixed order.
    std::vector<std::array<V, 3>> faces() const
    {
        std::vector<std::array<V, 3>> out;
        for (int k = 0; k < 5; ++k)
            out.push_back({N, U(k), U(k + 1)});
        for (int k = 0; k < 5; ++k)
            out.push_back({U(k), L(k - 1), L(k)});
        for (int k = 0; k < 5; ++k)
            out.push_back({L(k), U(k + 1), U(k)});
        for (int k = 0; k < 5; ++k)
            out.push_back({S, L(k + 1), L(k)});
        return out;
    }
};

// Gives 1 + 5 + 5 + 5 = 16 points above the horizon, then 10 on it.
std::vector<V> set26(const Icosahedron& ico)
{
    std::vector<V> out{ico.N};
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(ico.N, ico.U(k)));
    for (int k = 0; k < 5; ++k)
        out.push_back(ico.U(k));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(ico.U(k), ico.U(k + 1)));
    std::vector<V> horizon;
    for (int k = 0; k < 5; ++k) {
        // The heights h and -h cancel, so z is exactly 0. For k = 0 the two azimuths are 18 and 54
        // degrees.
        horizon.push_back(mid(ico.U(k), ico.L(k)));
        horizon.push_back(mid(ico.U(k + 1), ico.L(k)));
    }
    sortByAzimuth(horizon);
    out.insert(out.end(), horizon.begin(), horizon.end());
    return out;
}

// The 12 vertices come before the 30 edge midpoints, so edge 10, from U(0) to L(0), lands at
// position 12 + 10 = 22.
std::vector<V> set42(const Icosahedron& ico)
{
    std::vector<V> out = ico.vertices();
    for (auto [a, b] : ico.edges())
        out.push_back(mid(a, b));
    return out;
}

// Adds seven groups of five, a sorted belt of 20 and ten more horizon points to set26: 26 + 35 +
// 20 + 10 = 91.
std::vector<V> set91(const Icosahedron& ico)
{
    std::vector<V> out = set26(ico);
    const std::vector<V> q(out.begin() + 16, out.end());  // the ten horizon points
    auto n = [&](int k) { return mid(ico.N, ico.U(k)); };
    auto m = [&](int k) { return mid(ico.U(k), ico.U(k + 1)); };
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(ico.N, n(k)));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(n(k), n(k + 1)));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(n(k), ico.U(k)));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(n(k), m(k)));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(n(k), m(k - 1)));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(ico.U(k), m(k)));
    for (int k = 0; k < 5; ++k)
        out.push_back(mid(ico.U(k), m(k - 1)));
    std::vector<V> belt;
    for (int k = 0; k < 5; ++k) {
        belt.push_back(mid(ico.U(k), mid(ico.U(k), ico.L(k))));
        belt.push_back(mid(ico.U(k), mid(ico.U(k), ico.L(k - 1))));
        belt.push_back(mid(m(k), mid(ico.U(k), ico.L(k))));
        belt.push_back(mid(m(k), mid(ico.U(k + 1), ico.L(k))));
    }
    sortByAzimuth(belt);
    out.insert(out.end(), belt.begin(), belt.end());
    // The wrap closes the ring: the last point lies midway between azimuths 342 and 18, which is
    // (1, 0, 0) at position 90.
    for (int j = 0; j < 10; ++j)
        out.push_back(mid(q[j], q[(j + 1) % 10]));
    return out;
}

// Three points on each edge and three inside each face join the vertices: 12 + 90 + 60 = 162.
std::vector<V> set162(const Icosahedron& ico)
{
    std::vector<V> out = ico.vertices();
    for (auto [a, b] : ico.edges()) {
        out.push_back(arc(a, b, 0.25));
        out.push_back(arc(a, b, 0.5));
        out.push_back(arc(a, b, 0.75));
    }
    for (auto [A, B, C] : ico.faces()) {
        out.push_back(arc(mid(A, B), mid(A, C), 0.5));
        // This row runs from the A-B side to the A-C side, so swapping B and C in faces() would
        // swap the two positions that follow.
        const V L = arc(A, B, 0.75), R = arc(A, C, 0.75);
        out.push_back(arc(L, R, 1.0 / 3));
        out.push_back(arc(L, R, 2.0 / 3));
    }
    return out;
}

// Five decimal places; a zero that came out as -0 is the exact value 0.
double round5(double v)
{
    // Dividing a whole number by 1e5 gives the double nearest to that decimal, as a five-place
    // literal does, so exact comparison with the tables works.
    return std::round(v * 1e5) / 1e5 + 0.0;
}

}  // namespace

std::vector<Direction> ConstructDirections(int setSize)
{
    const Icosahedron ico;
    std::vector<V> points;
    switch (setSize) {
    case 26:
        points = set26(ico);
        break;
    case 42:
        points = set42(ico);
        break;
    case 91:
        points = set91(ico);
        break;
    case 162:
        points = set162(ico);
        break;
    default:
        return {};
    }
    assert((int)points.size() == setSize);
    std::vector<Direction> out;
    for (V p : points)
        out.push_back({round5(p.x), round5(p.y), round5(p.z)});
    return out;
}
