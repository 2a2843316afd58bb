// The entry point of the Windows GUI test programs: console programs (their output reaches
// the terminal under Wine) that start the layer as the launcher does and run every test on
// the one user-interface thread.
#include <cstdio>

#include <gtest/gtest.h>

#include "afx/afx.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    InitCommonControls();
    if (!AfxWinInit(argc, argv)) {
        std::fprintf(stderr, "no window system (is DISPLAY set?)\n");
        return 1;
    }
    // The socket layer, as the launcher has it before its first window.
    if (!AfxSocketInit()) {
        std::fprintf(stderr, "no socket layer\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    AfxWinTerm();
    return result;
}
