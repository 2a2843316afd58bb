// The literal tables must be exactly what the construction gives, and the construction must
// give the published check values and horizon counts.
#include <gtest/gtest.h>

#include "DirectionConstruction.h"
#include "Directions.h"

namespace {

// Turns a set size back into the arguments that select it. Any number other than 26, 42 or 91
// yields the 162 set, so callers must pass one of the four sizes.
DirectionSet SetOfSize(int size)
{
    switch (size) {
    case 26:
        return ChooseDirectionSet(1, 0);
    case 42:
        return ChooseDirectionSet(1, 1);
    case 91:
        return ChooseDirectionSet(2, 0);
    default:
        return ChooseDirectionSet(2, 1);
    }
}

TEST(DirectionTables, EqualTheConstructionExactly)
{
    for (int size : {26, 42, 91, 162}) {
        const DirectionSet table = SetOfSize(size);
        const std::vector<Direction> built = ConstructDirections(size);
        // A wrong size ends the test here, before the loop could index past the end of either
        // array.
        ASSERT_EQ(table.count, size);
        ASSERT_EQ((int)built.size(), size);
        for (int i = 0; i < size; ++i) {
            SCOPED_TRACE(testing::Message() << "set " << size << " position " << i);
            EXPECT_EQ(table.directions[i].x, built[i].x);
            EXPECT_EQ(table.directions[i].y, built[i].y);
            EXPECT_EQ(table.directions[i].z, built[i].z);
        }
    }
}

// Compares the tables with fixed numbers, so a mistake shared by the construction and the tables
// still shows. The positions pin the order too: in the 42 set, entries 22 and 27 differ only in
// the sign of y.
TEST(DirectionTables, HoldTheCheckValues)
{
    struct Case {
        int set, position;
        Direction stored;
    } cases[] = {
        {26, 1, {0.52573, 0, 0.85065}},
        {26, 11, {0.68819, 0.5, 0.52573}},
        {26, 25, {0.95106, -0.30902, 0}},
        {42, 22, {0.95106, 0.30902, 0}},
        {42, 27, {0.95106, -0.30902, 0}},
        {42, 41, {0.42533, -0.30902, -0.85065}},
        {91, 26, {0.27327, 0, 0.96194}},
        {91, 41, {0.6382, 0.26287, 0.72361}},
        {91, 61, {0.95925, 0.16062, 0.23245}},
        {91, 90, {1, 0, 0}},
        {162, 102, {0.3618, 0.26287, 0.89443}},
        {162, 103, {0.61786, 0.26468, 0.7404}},
        {162, 118, {0.95535, -0.14904, -0.25512}},
        {162, 161, {0.65544, -0.14904, -0.7404}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " position " << c.position);
        // The DirectionSet is a temporary, but its pointer leads to a constant table, so the
        // reference stays valid.
        const Direction& d = SetOfSize(c.set).directions[c.position];
        EXPECT_EQ(d.x, c.stored.x);
        EXPECT_EQ(d.y, c.stored.y);
        EXPECT_EQ(d.z, c.stored.z);
    }
}

// The expected counts add up to the set size, as in 16 + 10 + 16 = 42. Horizon points are stored
// with z exactly 0, which lets the comparison do without a tolerance.
TEST(DirectionTables, SplitAtTheHorizonAsPublished)
{
    struct Case {
        int set, above, on, below;
    } cases[] = {{26, 16, 10, 0}, {42, 16, 10, 16}, {91, 71, 20, 0}, {162, 71, 20, 71}};
    for (const Case& c : cases) {
        const DirectionSet s = SetOfSize(c.set);
        int above = 0, on = 0, below = 0;
        for (int i = 0; i < s.count; ++i) {
            const double z = s.directions[i].z;
            (z > 0 ? above : z == 0 ? on : below)++;
        }
        EXPECT_EQ(above, c.above) << "set " << c.set;
        EXPECT_EQ(on, c.on) << "set " << c.set;
        EXPECT_EQ(below, c.below) << "set " << c.set;
    }
}

TEST(DirectionTables, FineHemisphereIsNotTheUpperHalfOfTheFineSphere)
{
    // The two fine sets subdivide differently; 20 directions above the horizon differ.
    const DirectionSet hemi = SetOfSize(91), sphere = SetOfSize(162);
    // A direction common to both sets rounds to the same five decimals, so exact equality finds
    // it. Of the 71 directions above the horizon, 51 must match. Position 41 of the 91 set,
    // (0.6382, 0.26287, 0.72361), is close to position 103 of the 162 set, (0.61786, 0.26468,
    // 0.7404), but not equal to it.
    int unmatched = 0;
    for (int i = 0; i < hemi.count; ++i) {
        const Direction& a = hemi.directions[i];
        if (a.z <= 0)
            continue;
        bool found = false;
        for (int j = 0; j < sphere.count && !found; ++j) {
            const Direction& b = sphere.directions[j];
            found = a.x == b.x && a.y == b.y && a.z == b.z;
        }
        unmatched += !found;
    }
    EXPECT_EQ(unmatched, 20);
}

}  // namespace
