/*
 * Converts between UTF-16 and the ANSI code page with Win32 calls and cuts narrow text at whole
 * characters. Both WideToNarrow forms measure their input with UnitsOf and convert it with ToAnsi;
 * the sized form then trims the result through NarrowPrefix. A conversion that fails yields empty
 * text.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "WideText.h"

namespace {

int UnitsOf(const DPWCHAR* text, size_t count)
{
    size_t n = 0;
    // The middle bound keeps the result within int, the length type of WideCharToMultiByte.
    while (n < count && n < 0x7FFFFFFF && text[n] != 0)
        ++n;
    return static_cast<int>(n);
}

// The text in the ANSI code page; WideCharToMultiByte puts "?" for what the page lacks.
std::string ToAnsi(const DPWCHAR* src, int units)
{
    if (units <= 0)
        return std::string();
    // With no output buffer the call only returns the bytes needed; as units excludes the NUL, so
    // does that number.
    const int needed = WideCharToMultiByte(CP_ACP, 0, src, units, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, src, units, text.data(), needed, nullptr, nullptr) <= 0)
        return std::string();
    return text;
}

}  // namespace

size_t CodePagePrefix(unsigned codePage, const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    if (codePage == CP_UTF8) {
        size_t cut = limit;
        // Steps back over continuation bytes. For 61 C3 A9 and limit 2, text[2] is A9, so cut
        // drops to 1 and the split character goes entirely. text[limit] is readable because length
        // exceeds limit.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        return cut;
    }
    size_t used = 0;
    // Walks from the front, since a trail byte may have the value of a lead byte and cannot be
    // told apart from the cut backwards. Two double-byte characters with limit 3 give 2.
    while (used < length) {
        const size_t n = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[used])) && used + 1 < length ? 2 : 1;
        if (used + n > limit)
            break;
        used += n;
    }
    return used;
}

size_t NarrowPrefix(const char* text, size_t length, size_t limit)
{
    return CodePagePrefix(GetACP(), text, length, limit);
}

// WideCharToMultiByte fails outright, possibly leaving the buffer without a NUL, when the text
// does not fit; so the whole text is converted first and then cut at a whole character.
void WideToNarrow(const DPWCHAR* src, char* dst, size_t dstSize)
{
    if (dstSize == 0)
        return;
    dst[0] = '\0';
    if (src == nullptr)
        return;
    const std::string text = ToAnsi(src, UnitsOf(src, static_cast<size_t>(-1)));
    const size_t kept = NarrowPrefix(text.data(), text.size(), dstSize - 1);
    std::memcpy(dst, text.data(), kept);
    dst[kept] = '\0';
}

std::string WideToNarrow(const DPWCHAR* src, size_t count)
{
    return src == nullptr ? std::string() : ToAnsi(src, UnitsOf(src, count));
}

std::u16string NarrowToWide(const char* text)
{
    std::u16string out;
    if (text == nullptr || *text == '\0')
        return out;
    // The length -1 makes n include the terminating NUL, which the loop below leaves out.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return out;
    std::vector<wchar_t> units(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, units.data(), n);
    for (wchar_t u : units)
        if (u != 0)
            out += static_cast<char16_t>(u);
    return out;
}
