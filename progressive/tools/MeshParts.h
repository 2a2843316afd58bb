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

// Where the parts of a mesh meet: every part's vertices numbered by position (bit for bit,
// across the parts), and which positions lie on a cut (used by two parts or more).
struct CutSeams {
    std::vector<std::vector<uint32_t>> position;  // per part, per vertex of its full level
    std::vector<bool> on_cut;                     // per position
    uint32_t cut_edges = 0;                       // edges along the cuts at full detail
    std::vector<uint64_t> border_edges;           // edges between cut positions already open at full detail, sorted
};

// From the parts at full detail; a level of part p uses the first vertices of its full level.
CutSeams FindCutSeams(const std::vector<LevelPart>& full);

// The gaps a level opens along the cuts: edges between two positions on a cut that only one
// triangle of the joined level has, but for those already open at full detail (the mesh's own
// border where it meets a cut). At full detail the parts meet there edge to edge; where a level
// collapsed a cut vertex on one side only, the two sides' edges no longer match and each counts.
uint32_t CutGapEdges(const CutSeams& seams, const std::vector<LevelPart>& level);
