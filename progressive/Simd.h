// The one switch of the SSE2 paths: on where the compiler targets SSE2 (every x86-64 build,
// and the 32-bit Windows build, which asks for it) unless the build turns them off
// (QX_PROGRESSIVE_SCALAR, see CMakeLists.txt). Each SSE2 path has a whole scalar twin beside
// it that gives the same results, and the tests run both against the same checksums.
#pragma once

#if defined(__SSE2__) && !defined(QX_PROGRESSIVE_SCALAR)
#define QX_SSE2 1
#include <emmintrin.h>
#endif
