#include <climits>
#include <cstring>
#include <cwchar>

#include "WideText.h"

namespace {

// The next code point of UTF-16 text; an unpaired surrogate comes out as "?", as the
// Windows conversion's default character.
char32_t NextCodePoint(const DPWCHAR*& p) {
  const char32_t unit = *p++;
  if (unit >= 0xD800 && unit <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
    const char32_t low = *p++;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) return U'?';
  return unit;
}

}  // namespace

// Character by character through the locale's multibyte conversion, so that a field that
// fills up ends on a whole character, and a shifting encoding still gets back to its initial
// state before the NUL.
void WideToNarrow(const DPWCHAR* src, char* dst, size_t dstSize) {
  if (dstSize == 0) return;
  dst[0] = '\0';
  if (src == nullptr) return;

  std::mbstate_t state{};
  size_t used = 0;
  for (const DPWCHAR* p = src; *p != 0;) {
    const wchar_t c = static_cast<wchar_t>(NextCodePoint(p));
    char bytes[MB_LEN_MAX];
    std::mbstate_t next = state;
    size_t n = std::wcrtomb(bytes, c, &next);
    if (n == static_cast<size_t>(-1)) {
      next = state;
      n = std::wcrtomb(bytes, L'?', &next);
      if (n == static_cast<size_t>(-1)) break;
    }
    char ending[MB_LEN_MAX];
    std::mbstate_t after = next;
    const size_t endingSize = std::wcrtomb(ending, L'\0', &after);  // back to initial, NUL
    if (endingSize == static_cast<size_t>(-1) || used + n + endingSize > dstSize) break;
    std::memcpy(dst + used, bytes, n);
    used += n;
    state = next;
  }
  // Every committed character left room for the ending of its state.
  if (std::wcrtomb(dst + used, L'\0', &state) == static_cast<size_t>(-1)) dst[used] = '\0';
}
