// The state of one conversion, in named parts, each the record of its concept. The library
// keeps one for as long as it is loaded (qxProgressive.cpp), so that its storage keeps its
// capacity from one conversion to the next; PM_Convert hands it to each stage.
#pragma once

#include "CollapseOrder.h"
#include "ManyFacePricing.h"
#include "OutputTables.h"

namespace qx {

struct Conversion {
    Mesh mesh;                       // the vertices, triangles and their links
    CostRules rules;                 // the parameters of the cost
    PricingScratch scratch;          // the pricing of one vertex
    ManyFaceState many;              // the pricing of vertices with many triangles
    RemovalHeap heap;                // the removal order
    std::vector<uint32_t> affected;  // the neighbours of the vertex being collapsed
    // The collapse tree and the output stage's working data.
    std::vector<int32_t> parent_map;
    std::vector<uint16_t> renumbered;
    OutputScratch output;
};

}  // namespace qx
