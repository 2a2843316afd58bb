// qxHemisphereBuild as a caller sees it: through the shared library natively, and under
// Windows through the DLL loaded by its decorated export name, the way existing callers
// find it. The golden checksums pin every delivered bit, so the x86-64 build and the
// 32-bit Windows DLL must deliver exactly the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tools/FindHemisphereBuild.h"

namespace {

HemisphereBuildFunction Build()
{
    return FindHemisphereBuild();
}

struct Delivery {
    float x, y, z, weight;
    uintptr_t userData;
};

void QX_HEMISPHERE_CALL Record(float x, float y, float z, float weight, uintptr_t userData)
{
    reinterpret_cast<std::vector<Delivery>*>(userData)->push_back({x, y, z, weight, userData});
}

std::vector<Delivery> Deliver(int quality, int fullSphere, float aboveWeight, float totalWeight)
{
    std::vector<Delivery> out;
    HemisphereBuildFunction build = Build();
    if (build)
        build(quality, fullSphere, aboveWeight, totalWeight, Record, reinterpret_cast<uintptr_t>(&out));
    return out;
}

TEST(HemisphereBuild, IsFoundUnderItsExportName)
{
    ASSERT_NE(Build(), nullptr);
}

TEST(HemisphereBuild, OtherQualitiesDeliverNothing)
{
    for (int quality : {0, 3, -1, 100})
        for (int full : {0, 1})
            EXPECT_TRUE(Deliver(quality, full, 2, 1).empty()) << quality;
}

TEST(HemisphereBuild, DeliversEachSetWithItsSize)
{
    EXPECT_EQ(Deliver(1, 0, 1, 1).size(), 26u);
    EXPECT_EQ(Deliver(1, 7, 1, 1).size(), 42u);
    EXPECT_EQ(Deliver(2, 0, 1, 1).size(), 91u);
    EXPECT_EQ(Deliver(2, -1, 1, 1).size(), 162u);
}

TEST(HemisphereBuild, CoarseHemisphereWithDoubleWeightAboveTheHorizon)
{
    const std::vector<Delivery> d = Deliver(1, 0, 2, 1);
    ASSERT_EQ(d.size(), 26u);
    // 16 directions above weigh 2, 10 on the horizon weigh 1: 42 in all.
    const float inv = (float)(1.0 / 42.0);
    const float above = (float)((double)inv * 2.0), on = inv;
    for (size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(d[i].weight, i < 16 ? above : on) << i;
    EXPECT_NEAR(above, 2.0 / 42, 1e-8);
    EXPECT_NEAR(on, 1.0 / 42, 1e-8);
    // The zenith first, pointing down; then (0.52573, 0, 0.85065) in the y-up frame.
    EXPECT_EQ(d[0].x, -0.0f);
    EXPECT_EQ(d[0].y, -1.0f);
    EXPECT_EQ(d[0].z, -0.0f);
    EXPECT_NEAR(d[1].x, -0.525731, 1e-6);
    EXPECT_NEAR(d[1].y, -0.850651, 1e-6);
    EXPECT_EQ(d[1].z, -0.0f);
}

TEST(HemisphereBuild, WeightEdgeCases)
{
    // aboveWeight 1: every direction weighs the same.
    for (const Delivery& e : Deliver(2, 1, 1, 3))
        EXPECT_EQ(e.weight, (float)((double)(float)(1.0 / 162) * 3));
    // aboveWeight 0: everything goes to the directions on and below the horizon, and those
    // below weigh the same as those on it.
    const std::vector<Delivery> d = Deliver(1, 1, 0, 1);
    const float share = (float)(1.0 / 26);
    for (const Delivery& e : d)
        EXPECT_EQ(e.weight, e.y < 0 && std::fabs(e.y) > 1e-6f ? 0.0f : share);
    // totalWeight 0 leaves every weight 0.
    for (const Delivery& e : Deliver(2, 0, 5, 0))
        EXPECT_EQ(e.weight, 0.0f);
}

TEST(HemisphereBuild, WeightsOfOneCallAddUpToTheTotal)
{
    for (int quality : {1, 2})
        for (int full : {0, 1})
            for (float above : {0.0f, 0.5f, 1.0f, 2.0f, 10.0f})
                for (float total : {1.0f, 3.5f, 100.0f}) {
                    double sum = 0;
                    for (const Delivery& e : Deliver(quality, full, above, total))
                        sum += e.weight;
                    EXPECT_NEAR(sum, total, total * 1e-6) << quality << " " << full << " " << above;
                }
}

TEST(HemisphereBuild, DeliversUnitVectorsFromTheSkyTowardsTheCentre)
{
    for (int quality : {1, 2})
        for (int full : {0, 1}) {
            int pointingDown = 0;
            for (const Delivery& e : Deliver(quality, full, 1, 1)) {
                EXPECT_NEAR(std::sqrt((double)e.x * e.x + (double)e.y * e.y + (double)e.z * e.z), 1.0, 1e-6);
                pointingDown += e.y < -1e-6f;
            }
            EXPECT_EQ(pointingDown, quality == 1 ? 16 : 71);
        }
    const std::vector<Delivery> d = Deliver(2, 1, 1, 1);
    EXPECT_NEAR(d[103].x, -0.61786, 2e-5);
    EXPECT_NEAR(d[103].y, -0.74040, 2e-5);
    EXPECT_NEAR(d[103].z, -0.26468, 2e-5);
}

TEST(HemisphereBuild, HandsUserDataToEveryCall)
{
    std::vector<Delivery> out;
    Build()(1, 1, 1, 1, Record, reinterpret_cast<uintptr_t>(&out));
    ASSERT_EQ(out.size(), 42u);
    for (const Delivery& e : out)
        EXPECT_EQ(e.userData, reinterpret_cast<uintptr_t>(&out));
}

TEST(HemisphereBuild, NullCallbackDeliversNothing)
{
    Build()(1, 0, 1, 1, nullptr, 0);
}

uint64_t Checksum(const std::vector<Delivery>& deliveries)
{
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the bits of every delivered float
    for (const Delivery& e : deliveries) {
        const float v[4] = {e.x, e.y, e.z, e.weight};
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, v, sizeof v);
        for (unsigned char b : bytes)
            h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

TEST(HemisphereBuild, DeliversTheSameBitsOnEveryPlatform)
{
    struct Case {
        int quality, full;
        float above, total;
        uint64_t checksum;
    } cases[] = {
        {1, 0, 2.0f, 1.0f, 0x5acf2ea92923304cull},  {1, 1, 2.0f, 1.0f, 0x48f81e29f096a5c9ull},
        {2, 0, 2.0f, 1.0f, 0x67fd98ad91fd5917ull},  {2, 1, 2.0f, 1.0f, 0x360ec87444a7178cull},
        {1, 0, 0.3f, 7.25f, 0xe5157538a08884fcull}, {2, 1, 1.0f, 100.0f, 0x894d16b7ab793e0dull},
        {2, 0, 0.0f, 1.0f, 0xddd6271c59604d4eull},  {1, 1, 10.0f, 0.001f, 0x4680ef0a245f6aa1ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Checksum(Deliver(c.quality, c.full, c.above, c.total)), c.checksum)
            << "quality " << c.quality << ", fullSphere " << c.full << ", aboveWeight " << c.above << ", totalWeight "
            << c.total;
}

}  // namespace
