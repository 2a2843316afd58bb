// Checks every property that a successful conversion's tables must have, by replaying them:
// the permutation is a bijection, each split's parent stands lower than the vertex it adds,
// the coarsest range uses only its vertices, refining by every split (checking each fix
// position's old value) restores all triangles of the input, renumbered, and coarsening by
// every split in reverse returns to the returned buffer.
#pragma once

#include "TestMeshes.h"

#include <gtest/gtest.h>

testing::AssertionResult TablesAreConsistent(const TestMesh& mesh, const Tables& tables);

// The buffer after refining the returned one by every split: the renumbered, reordered input.
std::vector<uint16_t> RefineFully(const Tables& tables);
