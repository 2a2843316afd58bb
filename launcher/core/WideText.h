// DirectPlay's wide (UTF-16) strings as narrow text of the system's code page.
#pragma once

#include <cstddef>

#include "DirectPlayTypes.h"

// Converts the NUL-terminated wide text into dst (dstSize bytes, always NUL-terminated when
// dstSize > 0). Text that does not fit is cut at a character boundary, never inside a
// multi-byte character; a character the code page cannot represent becomes "?".
// Windows: WideCharToMultiByte with CP_ACP. Linux: the current locale's narrow encoding
// (LC_CTYPE; the program sets it from the environment at start-up).
void WideToNarrow(const DPWCHAR* src, char* dst, size_t dstSize);
