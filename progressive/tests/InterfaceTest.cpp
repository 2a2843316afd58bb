// The exported records and their member functions.
#include "qxProgressive.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// These are defined in a C source file, so C linkage is needed for the linker to find their
// unmangled names.
extern "C" size_t CSizeOfResult(void);
extern "C" size_t COffsetOfMinVertices(void);
extern "C" int CConvertRefusesTooFewIndices(void);

namespace {

TEST(P_UV, DistIsTheEuclideanDistance)
{
    struct Case {
        P_UV a, b;
        float expected;
    };
    // The expected values are compared exactly, without a tolerance. The 3-4-5 triangles have
    // whole-number results, so no rounding is involved there.
    const Case cases[] = {
        {{0.0f, 0.0f}, {3.0f, 4.0f}, 5.0f},
        {{1.5f, -2.0f}, {1.5f, -2.0f}, 0.0f},
        {{-1.0f, 2.0f}, {2.0f, -2.0f}, 5.0f},
        // Squares formed in float would underflow to 0.
        {{0.0f, 0.0f}, {1e-30f, 0.0f}, 1e-30f},
    };
    for (const Case& c : cases) {
        // The table entries are const; these copies can be used whether or not dist is a const
        // member.
        P_UV a = c.a, b = c.b;
        EXPECT_EQ(a.dist(b), c.expected);
        EXPECT_EQ(b.dist(a), c.expected);
    }
}

TEST(P_UV, AssignmentCopiesBothCoordinates)
{
    const P_UV source = {0.25f, -7.0f};
    P_UV target = {1.0f, 1.0f};
    P_UV& returned = (target = source);
    // Assignment has to return the target itself, not a copy, for chained assignments to work.
    EXPECT_EQ(&returned, &target);
    EXPECT_EQ(target.u, 0.25f);
    EXPECT_EQ(target.v, -7.0f);
}

// Reads the record through memcpy to fix its byte layout: parent 0x1234 is stored as 0x34, 0x12,
// followed by the two counts. Passing through an assigned copy also checks that assignment carries
// all three fields.
TEST(Vsplit, IsFourLittleEndianBytes)
{
    static_assert(sizeof(Vsplit) == 4);
    Vsplit split;
    split.parent = 0x1234;
    split.new_triangles = 5;
    split.fix_entries = 250;
    Vsplit copy;
    Vsplit& returned = (copy = split);
    EXPECT_EQ(&returned, &copy);
    unsigned char bytes[4];
    std::memcpy(bytes, &copy, 4);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 5);
    EXPECT_EQ(bytes[3], 250);
}

// Comparing the size and the offset of the last field between the C and C++ builds exposes a
// difference in packing or field width that would shift what callers read.
TEST(PM_Result, HasSevenFieldsInOrderAndTheSameLayoutInC)
{
    EXPECT_LT(offsetof(PM_Result, permutation), offsetof(PM_Result, permutation_count));
    EXPECT_LT(offsetof(PM_Result, permutation_count), offsetof(PM_Result, splits));
    EXPECT_LT(offsetof(PM_Result, splits), offsetof(PM_Result, split_count));
    EXPECT_LT(offsetof(PM_Result, split_count), offsetof(PM_Result, fixes));
    EXPECT_LT(offsetof(PM_Result, fixes), offsetof(PM_Result, fix_count));
    EXPECT_LT(offsetof(PM_Result, fix_count), offsetof(PM_Result, min_vertices));
    EXPECT_EQ(CSizeOfResult(), sizeof(PM_Result));
    EXPECT_EQ(COffsetOfMinVertices(), offsetof(PM_Result, min_vertices));
    EXPECT_TRUE(CConvertRefusesTooFewIndices());
}

// Assignment is shallow: both records refer to the same arrays, so copying a result does not
// extend the life of its tables.
TEST(PM_Result, CopyPointsToTheSameArrays)
{
    uint16_t permutation[2] = {1, 0};
    Vsplit splits[1] = {};
    uint16_t fixes[1] = {3};
    PM_Result a = {permutation, 2, splits, 1, fixes, 1, 1};
    PM_Result b = {};
    PM_Result& returned = (b = a);
    EXPECT_EQ(&returned, &b);
    EXPECT_EQ(b.permutation, permutation);
    EXPECT_EQ(b.permutation_count, 2);
    EXPECT_EQ(b.splits, splits);
    EXPECT_EQ(b.split_count, 1);
    EXPECT_EQ(b.fixes, fixes);
    EXPECT_EQ(b.fix_count, 1);
    EXPECT_EQ(b.min_vertices, 1);
}

}  // namespace
