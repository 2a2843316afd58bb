/*
 * Brings meshes and levels into one plain form, positions plus indices, and joins or measures
 * them; each surface holds its own copy of the data.
 */
#include "Surface.h"

#include <algorithm>
#include <cmath>

Surface SurfaceOf(const IndexedMesh& mesh)
{
    return Surface{mesh.positions, mesh.indices};
}

Surface SurfaceOf(const Level& level)
{
    Surface surface;
    // Only the first vertex_count vertices are taken, whatever more the level's array holds.
    surface.positions.assign(level.positions.begin(), level.positions.begin() + 3 * (size_t)level.vertex_count);
    surface.indices.assign(level.indices.begin(), level.indices.end());
    return surface;
}

void AppendSurface(const Surface& part, Surface* whole)
{
    // Read before the insert below: with 4 vertices in `whole`, corners 0, 1, 2 of `part` become
    // 4, 5, 6.
    const uint32_t base = (uint32_t)whole->VertexCount();
    whole->positions.insert(whole->positions.end(), part.positions.begin(), part.positions.end());
    for (uint32_t v : part.indices)
        whole->indices.push_back(base + v);
}

double BoxDiagonal(const std::vector<float>& positions)
{
    // Without this the untouched infinities below would give infinity instead of 0.
    if (positions.empty())
        return 0;
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < positions.size() / 3; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], (double)positions[3 * i + a]);
            hi[a] = std::max(hi[a], (double)positions[3 * i + a]);
        }
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

double BoxDiagonal(const Surface& surface)
{
    return BoxDiagonal(surface.positions);
}
