// The vector of the mesh model and its operations. Components are stored as 32-bit floats;
// a difference or a cross product is formed in double and rounded per component, a dot
// product or a length is double and not rounded, and every sum takes z first, then y, then x.
#pragma once

#include <cmath>
#include <cstdio>

namespace qx {

struct Vector3f {
    float x, y, z;
};

inline Vector3f Difference(const Vector3f& a, const Vector3f& b)
{
    return {(float)((double)a.x - (double)b.x), (float)((double)a.y - (double)b.y), (float)((double)a.z - (double)b.z)};
}

inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return {(float)((double)a.y * b.z - (double)a.z * b.y), (float)((double)a.z * b.x - (double)a.x * b.z),
            (float)((double)a.x * b.y - (double)a.y * b.x)};
}

inline double Dot(const Vector3f& a, const Vector3f& b)
{
    return (double)a.z * b.z + (double)a.y * b.y + (double)a.x * b.x;
}

inline double Length(const Vector3f& a)
{
    return std::sqrt(Dot(a, a));
}

inline Vector3f Normalize(const Vector3f& a)
{
    double len = std::sqrt(Dot(a, a));
    if (len == 0.0) {
        std::fputs("Cant normalize ZERO vector\n", stdout);
        len = 0.1;
    }
    const double scale = 1.0 / len;
    return {(float)(a.x * scale), (float)(a.y * scale), (float)(a.z * scale)};
}

// A triangle's normal widened to double, the three components together, so that one face
// term reads two records.
struct WideNormal {
    double x, y, z;
};

// Whether a triangle's normal (or its widened copy) is finite. A finite one is unit or zero,
// and a non-finite one has a NaN component (Normalize turns an infinite one into NaN), so
// the sum of the components is finite exactly when they all are.
template <typename Normal> bool IsFiniteNormal(const Normal& n)
{
    return std::isfinite(n.x + n.y + n.z);
}

}  // namespace qx
