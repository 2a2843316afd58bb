// The output-table stage on its own: the worked example, and random collapse trees and
// buffers against the literal output steps (whole-buffer scans once per vertex).
#include "LiteralProgressive.h"
#include "OutputTables.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Stage {
    int32_t result;
    std::vector<uint16_t> buffer;
    std::vector<Vsplit> splits;
    std::vector<uint16_t> fixes;
};

constexpr uint16_t kUnwritten = 0xBEEF;

Stage RunStage(const std::vector<uint16_t>& renumbered, const std::vector<int32_t>& parent_map, uint32_t min_vertices)
{
    Stage s;
    OutputScratch scratch;
    s.buffer.assign(renumbered.size(), kUnwritten);
    s.result =
        BuildOutputTables(renumbered.data(), (uint32_t)renumbered.size(), parent_map.data(),
                          (uint32_t)parent_map.size(), min_vertices, scratch, s.buffer.data(), s.splits, s.fixes);
    return s;
}

Stage RunLiteralStage(const std::vector<uint16_t>& renumbered, const std::vector<int32_t>& parent_map,
                      uint32_t min_vertices)
{
    Stage s;
    s.buffer = renumbered;
    s.result = literal::OutputSteps(s.buffer, parent_map, min_vertices, s.splits, s.fixes);
    return s;
}

bool SameSplits(const std::vector<Vsplit>& a, const std::vector<Vsplit>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vsplit)) == 0);
}

TEST(OutputTables, WorkedExampleOfTwoTriangles)
{
    const std::vector<uint16_t> renumbered = {0, 1, 2, 0, 2, 3};
    const std::vector<int32_t> parent_map = {0, 0, 1, 2};
    for (const Stage& s : {RunStage(renumbered, parent_map, 2), RunLiteralStage(renumbered, parent_map, 2)}) {
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(s.buffer, (std::vector<uint16_t>{0, 1, 1, 0, 2, 2}));
        ASSERT_EQ(s.splits.size(), 2u);
        EXPECT_EQ(s.splits[0].parent, 1);
        EXPECT_EQ(s.splits[0].new_triangles, 1);
        EXPECT_EQ(s.splits[0].fix_entries, 1);
        EXPECT_EQ(s.splits[1].parent, 2);
        EXPECT_EQ(s.splits[1].new_triangles, 1);
        EXPECT_EQ(s.splits[1].fix_entries, 1);
        EXPECT_EQ(s.fixes, (std::vector<uint16_t>{2, 5}));
    }
}

// Random trees (parent[j] < j, or 0 for a vertex without target) over random buffers,
// degenerate triangles and keep counts beyond the vertex count included; small vertex counts
// with many triangles push splits past 255 new triangles or fixes.
TEST(OutputTables, RandomTreesMatchTheLiteralSteps)
{
    Random random(2024);
    int refused = 0;
    for (int c = 0; c < 3000; ++c) {
        const bool crowded = c % 10 == 9;
        const uint32_t n = crowded ? 1 + random.Below(4) : 1 + random.Below(40);
        std::vector<int32_t> parent_map(n, 0);
        for (uint32_t j = 1; j < n; ++j)
            parent_map[j] = random.Below(4) == 0 ? 0 : (int32_t)random.Below(j);
        const uint32_t triangles = crowded ? random.Below(400) : random.Below(60);
        std::vector<uint16_t> renumbered(3 * triangles);
        for (uint16_t& e : renumbered)
            e = (uint16_t)random.Below(n);
        const uint32_t min_vertices = random.Below(n + 3);

        const Stage fast = RunStage(renumbered, parent_map, min_vertices);
        const Stage slow = RunLiteralStage(renumbered, parent_map, min_vertices);
        ASSERT_EQ(fast.result, slow.result) << "case " << c;
        if (fast.result < 0) {
            ++refused;
            EXPECT_EQ(fast.buffer, std::vector<uint16_t>(renumbered.size(), kUnwritten)) << "case " << c;
            continue;
        }
        EXPECT_EQ(fast.buffer, slow.buffer) << "case " << c;
        EXPECT_TRUE(SameSplits(fast.splits, slow.splits)) << "case " << c;
        EXPECT_EQ(fast.fixes, slow.fixes) << "case " << c;
    }
    EXPECT_GT(refused, 10);
}

TEST(OutputTables, SingleVertexIsTheLastSplit)
{
    // With one vertex every triangle is degenerate from the start; keeping none, the one
    // split brings all of them back and rewrites every entry.
    const std::vector<uint16_t> renumbered(3 * 20, 0);
    const Stage s = RunStage(renumbered, {0}, 0);
    EXPECT_EQ(s.result, 0);
    ASSERT_EQ(s.splits.size(), 1u);
    EXPECT_EQ(s.splits[0].new_triangles, 20);
    EXPECT_EQ(s.splits[0].fix_entries, 60);
    EXPECT_EQ(s.fixes.size(), 60u);
    EXPECT_EQ(s.buffer, renumbered);
}

}  // namespace
