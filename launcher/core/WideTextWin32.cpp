#include <windows.h>

#include <cstring>
#include <vector>

#include "WideText.h"

namespace {

// The longest prefix of text of at most limit bytes that ends on a character of code page cp.
size_t CharacterPrefix(UINT cp, const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  if (cp == CP_UTF8) {
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
  }
  size_t used = 0;
  while (used < length) {
    const size_t n = IsDBCSLeadByteEx(cp, static_cast<BYTE>(text[used])) && used + 1 < length ? 2 : 1;
    if (used + n > limit) break;
    used += n;
  }
  return used;
}

}  // namespace

// WideCharToMultiByte fails outright, possibly leaving the buffer without a NUL, when the text
// does not fit; so the whole text is converted first and then cut on a character boundary.
void WideToNarrow(const DPWCHAR* src, char* dst, size_t dstSize) {
  if (dstSize == 0) return;
  dst[0] = '\0';
  if (src == nullptr) return;
  const int needed = WideCharToMultiByte(CP_ACP, 0, src, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  std::vector<char> text(static_cast<size_t>(needed));
  if (WideCharToMultiByte(CP_ACP, 0, src, -1, text.data(), needed, nullptr, nullptr) <= 0) return;
  const size_t length = std::strlen(text.data());
  const size_t kept = CharacterPrefix(GetACP(), text.data(), length, dstSize - 1);
  std::memcpy(dst, text.data(), kept);
  dst[kept] = '\0';
}
