// The launcher's narrow text and its conversions, one rule per platform. On Linux narrow text
// is UTF-8 always, whatever locale the environment names: it is the desktop's and wxWidgets'
// convention, and a locale nobody set would turn every letter beyond ASCII into "?". On
// Windows it is the ANSI code page, as every narrow Win32 call takes it. Every conversion
// from DirectPlay's UTF-16 and every cut of narrow text at a byte limit goes through here.
#pragma once

#include <cstddef>
#include <string>

#include "DirectPlayTypes.h"

// Converts the NUL-terminated wide text into dst (dstSize bytes, always NUL-terminated when
// dstSize > 0). Text that does not fit is cut at a whole character, never inside one; a
// character the narrow text cannot hold, and an unpaired surrogate, becomes "?".
void WideToNarrow(const DPWCHAR* src, char* dst, size_t dstSize);

// The same without a size limit, for wide text of at most count units that need not end
// in a NUL (it ends at its first NUL when it has one).
std::string WideToNarrow(const DPWCHAR* src, size_t count);

// Narrow text as UTF-16. On Linux a byte that starts no valid UTF-8 character is taken as
// the Latin-1 character of that value, so that text in a foreign encoding still comes
// through letter for letter.
std::u16string NarrowToWide(const char* text);

// The length of the longest prefix of text (length bytes) that has at most limit bytes and
// ends on a whole character. A byte that starts no valid character counts as one character,
// so text in a foreign encoding is still cut at exactly limit bytes.
size_t NarrowPrefix(const char* text, size_t length, size_t limit);

#if defined(_WIN32)
// NarrowPrefix for a given code page: the ANSI one is fixed for a process, so tests of
// double-byte code pages call this.
size_t CodePagePrefix(unsigned codePage, const char* text, size_t length, size_t limit);
#endif
