#include <utf8.h>

#include <cstring>

#include "WideText.h"

namespace {

// The next code point of UTF-16 text of at most end units; an unpaired surrogate comes out
// as "?", as the Windows conversion's default character does.
char32_t NextCodePoint(const DPWCHAR*& p, const DPWCHAR* end)
{
    const char32_t unit = static_cast<char16_t>(*p++);
    if (unit >= 0xD800 && unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
        const char32_t low = static_cast<char16_t>(*p++);
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return U'?';
    return unit;
}

const DPWCHAR* EndOf(const DPWCHAR* text, size_t count)
{
    const DPWCHAR* end = text;
    while (static_cast<size_t>(end - text) < count && *end != 0)
        ++end;
    return end;
}

}  // namespace

void WideToNarrow(const DPWCHAR* src, char* dst, size_t dstSize)
{
    if (dstSize == 0)
        return;
    dst[0] = '\0';
    if (src == nullptr)
        return;
    const DPWCHAR* end = EndOf(src, static_cast<size_t>(-1) / sizeof(DPWCHAR));
    size_t used = 0;
    for (const DPWCHAR* p = src; p < end;) {
        char bytes[4];
        const size_t n = static_cast<size_t>(utf8::append(NextCodePoint(p, end), bytes) - bytes);
        if (used + n > dstSize - 1)
            break;  // whole characters only
        std::memcpy(dst + used, bytes, n);
        used += n;
    }
    dst[used] = '\0';
}

std::string WideToNarrow(const DPWCHAR* src, size_t count)
{
    std::string out;
    if (src == nullptr)
        return out;
    const DPWCHAR* end = EndOf(src, count);
    for (const DPWCHAR* p = src; p < end;)
        utf8::append(NextCodePoint(p, end), std::back_inserter(out));
    return out;
}

std::u16string NarrowToWide(const char* text)
{
    std::u16string out;
    if (text == nullptr)
        return out;
    const char* end = text + std::strlen(text);
    for (const char* p = text; p < end;) {
        const char* bad = utf8::find_invalid(p, end);
        utf8::utf8to16(p, bad, std::back_inserter(out));
        if (bad == end)
            break;
        out += static_cast<char16_t>(static_cast<unsigned char>(*bad));
        p = bad + 1;
    }
    return out;
}

size_t NarrowPrefix(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    const char* const end = text + length;
    const char* const cut = text + limit;
    // Valid runs hold whole characters; each byte between them is a character of its own.
    for (const char* p = text;;) {
        const char* bad = utf8::find_invalid(p, end);
        if (bad >= cut) {
            if (bad == cut)
                return limit;
            const char* q = cut;  // inside a valid run: back to the start of its character
            while (q > p && (static_cast<unsigned char>(*q) & 0xC0) == 0x80)
                --q;
            return static_cast<size_t>(q - text);
        }
        p = bad + 1;
    }
}
