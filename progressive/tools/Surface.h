// A triangle surface as the figures of a level read it: positions and three corners per
// triangle. A level, the input mesh or the union of several parts all become one.
#pragma once

#include "IndexedMesh.h"
#include "ProgressiveMesh.h"

#include <cstdint>
#include <vector>

struct Surface {
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<uint32_t> indices;  // three per triangle

    size_t VertexCount() const { return positions.size() / 3; }
    size_t TriangleCount() const { return indices.size() / 3; }
};

Surface SurfaceOf(const IndexedMesh& mesh);
Surface SurfaceOf(const Level& level);

// Appends `part` to `whole`, its corners renumbered after the vertices already there.
void AppendSurface(const Surface& part, Surface* whole);

// The length of the bounding box's diagonal of x, y, z per vertex (0 for no vertex).
double BoxDiagonal(const std::vector<float>& positions);
double BoxDiagonal(const Surface& surface);
