// The normals a level is drawn with. Where the source has normals of its own, each vertex
// keeps its own (a half-edge collapse makes no new vertex). Where it has none, each level gets
// normals of its own triangles: a corner's normal is the area-weighted sum of the normals of
// the triangles around its position that lie within the crease angle of its own triangle, so
// that a corner of a sharp edge takes only its side, and a texture seam (one position, two
// vertices) is smooth across. Corners of one vertex with different normals become vertices of
// their own.
#pragma once

#include "ProgressiveMesh.h"

#include <cstdint>
#include <vector>

constexpr float kDefaultCreaseAngle = 60.0f;  // degrees

struct ShadedLevel {
    std::vector<uint32_t> source;   // the level's vertex of each shaded vertex
    std::vector<float> normals;     // x, y, z per shaded vertex, of unit length
    std::vector<uint32_t> indices;  // three per triangle of the level, into the shaded vertices
    uint32_t VertexCount() const { return (uint32_t)source.size(); }
};

// `crease_degrees` (0 to 180) is used only when the level has no normals of its own; a kept
// normal of zero length is replaced by the smooth normal of its position.
ShadedLevel ShadeLevel(const Level& level, float crease_degrees);
