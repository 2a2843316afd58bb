// A texture channel that spans nothing is left out of the cost; with none left, the cost has
// no texture term. The fixture: two channels over a few vertices.
#include "Parameters.h"
#include "TextureChannels.h"

#include <gtest/gtest.h>

namespace {

// Builds a unit square of two triangles, with four texture floats per vertex: two pairs. Pair 0
// varies only in its first coordinate and pair 1 only in its second, so a span of 0 makes that
// whole pair constant.
IndexedMesh TwoChannels(float span0, float span1)
{
    IndexedMesh mesh;
    mesh.uv_count = 2;
    for (int v = 0; v < 4; ++v) {
        mesh.positions.insert(mesh.positions.end(), {(float)(v & 1), (float)(v >> 1), 0});
        // Runs 0, 1/3, 2/3, 1, so the last vertex reaches the full span: span0 = 0.5 takes pair 0
        // from 0.25 to 0.75.
        const float t = (float)v / 3;
        mesh.uvs.insert(mesh.uvs.end(), {0.25f + span0 * t, 0.5f, 0.75f, 0.5f + span1 * t});
    }
    mesh.indices = {0, 1, 3, 0, 3, 2};
    return mesh;
}

TEST(TextureChannels, AFlatChannelLeavesTheCost)
{
    struct Case {
        const char* what;
        float span0, span1;
        // Bit i stands for pair i: flat 1 leaves mask 2. With both flat the mask stays 3, and
        // uv_power 0 drops the term instead.
        uint32_t flat, mask;
        float uv_power;
    };
    // In float, 0.5 + 1e-7 still differs from 0.5, so the third case needs a tolerance, not an
    // equality test.
    const Case kCases[] = {
        {"both used", 0.5f, 0.5f, 0, 3, 1},
        {"the first constant", 0, 0.5f, 1, 2, 1},
        {"the second within float noise", 0.5f, 1e-7f, 2, 1, 1},
        {"a small atlas patch still counts", 1e-3f, 1e-3f, 0, 3, 1},
        {"both constant: no texture term", 0, 0, 3, 3, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const IndexedMesh mesh = TwoChannels(c.span0, c.span1);
        EXPECT_EQ(FlatChannels(mesh, 2), c.flat);
        Parameters p;
        std::string error;
        ASSERT_TRUE(ResolveParameters(ParameterFlags(), mesh, &p, &error)) << error;
        EXPECT_EQ(p.uv_mask, c.mask);
        EXPECT_EQ(p.uv_power, c.uv_power);
    }
    // What the user asks for stands.
    ParameterFlags flags;
    // Without these flags, this mesh gives mask 3 and power 0, as in the last case.
    flags.uv_mask = 1;
    flags.uv_power = 2;
    Parameters p;
    std::string error;
    ASSERT_TRUE(ResolveParameters(flags, TwoChannels(0, 0), &p, &error));
    EXPECT_EQ(p.uv_mask, 1u);
    EXPECT_EQ(p.uv_power, 2);
    EXPECT_EQ(FlatChannelsNote(1, 2), "texture pair 0 is constant: not used in the cost");
    EXPECT_EQ(FlatChannelsNote(3, 2),
              "texture pairs 0, 1 are constant: no texture term in the cost, as for a file without texture "
              "coordinates");
}

}  // namespace
