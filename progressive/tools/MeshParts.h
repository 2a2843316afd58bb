// A mesh beyond the 16-bit limits of a progressive mesh, cut into parts that each fit.
//
// The cut is spatial, so that each part is one coherent piece of surface: the triangles are
// split in two at the median of their centres along the longest axis of their bounds, and
// each half again, until every part fits. The cut edges are borders of both parts, which the
// collapse cost protects; each part is then converted on its own and the level files join
// the parts again.
#pragma once

#include "IndexedMesh.h"

#include <vector>

// Whether `mesh` fits one progressive mesh (16-bit vertex numbers and fix positions).
bool FitsOneProgressiveMesh(const IndexedMesh& mesh);

// The parts of `mesh`, each within the limits and with its vertices in the mesh's order; their
// triangles, in the mesh's order within each part, are the mesh's. Every part shares the
// mesh's materials.
std::vector<IndexedMesh> CutIntoParts(const IndexedMesh& mesh);

struct LevelPart;

// The gaps a level opens along the cuts: edges that only one triangle of the joined level has,
// between two positions on a cut (positions that two parts share at full detail, `full`).
// There the parts meet edge to edge; where a level collapsed a cut vertex on one side only, the
// edges of the two sides no longer match and each side's edge counts. `cut_edges` gets the
// edges along the cuts at full detail, for scale.
uint32_t CutGapEdges(const std::vector<LevelPart>& full, const std::vector<LevelPart>& level, uint32_t* cut_edges);
