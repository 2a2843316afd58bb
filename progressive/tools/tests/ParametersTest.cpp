// --border-tolerance: a length, or a share of the bounding-box diagonal; 0 by default.
#include "IndexedMesh.h"
#include "Parameters.h"

#include <gtest/gtest.h>

namespace {

TEST(Parameters, BorderToleranceIsALengthOrAShareOfTheDiagonal)
{
    IndexedMesh mesh;  // a box of 3 x 4 x 12: a diagonal of 13
    mesh.positions = {0, 0, 0, 3, 4, 12, 3, 0, 0};
    mesh.indices = {0, 1, 2};
    struct Case {
        const char* value;  // nullptr: the flag left out
        float tolerance;
        bool parses;
    };
    const Case kCases[] = {{nullptr, 0, true}, {"0.5", 0.5f, true}, {"10%", 1.3f, true},
                           {"-1%", 0, false},  {"1x", 0, false},    {"%", 0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "left out");
        ParameterFlags flags;
        std::string error;
        if (c.value) {
            EXPECT_TRUE(ParseParameterFlag("--border-tolerance", c.value, &flags, &error));
        }
        EXPECT_EQ(error.empty(), c.parses) << error;
        if (!c.parses)
            continue;
        Parameters p;
        ASSERT_TRUE(ResolveParameters(flags, mesh, &p, &error)) << error;
        EXPECT_NEAR(p.border_tolerance, c.tolerance, 1e-6);
    }
}

}  // namespace
