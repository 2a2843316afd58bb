// The GUI tests start the window system once, as the program does, and then drive the real
// windows from the test thread.
#include <gtest/gtest.h>

#include <cstring>

#include "afx/CWinApp.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    if (!AfxWinInit(argc, argv)) {
        std::fprintf(stderr, "no display: the GUI tests need one (xvfb-run -a)\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    AfxWinTerm();
    return result;
}
