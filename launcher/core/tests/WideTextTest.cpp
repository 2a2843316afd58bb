/*
 * Checks how UTF-16 units turn into the launcher's narrow text and back, and how narrow text is
 * cut at a byte limit without splitting a character. The halves under _WIN32 exclude each other,
 * since the expected bytes are UTF-8 on one side and a code page's on the other. Narrow feeds both
 * through the fixed-size field form of WideToNarrow, and the form that returns a string is
 * compared with it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "HostList.h"
#include "WideText.h"

namespace {

typedef std::basic_string<DPWCHAR> Wide;

Wide WideOf(std::u16string text)
{
    return Wide(text.begin(), text.end());
}

// The buffer is fixed, so size may be smaller than HOST_TEXT_SIZE but not larger.
std::string Narrow(const Wide& text, size_t size = HOST_TEXT_SIZE)
{
    char out[HOST_TEXT_SIZE];
    // With this filler a terminator that was not written shows as trailing x's instead of passing
    // on a zero left there by chance.
    std::memset(out, 'x', sizeof out);
    WideToNarrow(text.c_str(), out, size);
    return out;
}

}  // namespace

#if !defined(_WIN32)
// The environment's locale changes nothing: the narrow text is UTF-8 under "C" too, where the
// locale's own conversion would give "?" for every letter beyond ASCII.
TEST(WideText, LinuxNarrowTextIsUtf8WhateverTheLocale)
{
    // Copied at once, because the next setlocale call may overwrite the text the pointer refers
    // to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    const Wide zurich = WideOf(u"Z\u00FCrich-\u00D8_\u6771\u4EAC");
    EXPECT_EQ(Narrow(zurich), "Z\xC3\xBCrich-\xC3\x98_\xE6\x9D\xB1\xE4\xBA\xAC");
    EXPECT_EQ(WideToNarrow(zurich.c_str(), zurich.size()), Narrow(zurich));
    EXPECT_EQ(NarrowToWide("Z\xC3\xBCrich-\xC3\x98_\xE6\x9D\xB1\xE4\xBA\xAC"), u"Z\u00FCrich-\u00D8_\u6771\u4EAC");
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(WideText, ConversionsTable)
{
    struct Case {
        const char* what;
        Wide wide;
        size_t size;
        std::string narrow;
    };
    // In UTF-8 this takes 3 + 2 + 4 + 1 + 1 = 11 bytes. Size 10 leaves 9 for text, which ends
    // exactly after the surrogate pair's character.
    const DPWCHAR mixed[] = {0x63, 0x61, 0x66, 0xE9, 0xD83D, 0xDE00, 0xD800, 0x78, 0};
    const Case cases[] = {
        {"ASCII", WideOf(u"arena2"), HOST_TEXT_SIZE, "arena2"},
        {"pairs joined, a lone surrogate is ?", mixed, HOST_TEXT_SIZE, "caf\xC3\xA9\xF0\x9F\x98\x80?x"},
        {"cut before a character that does not fit", mixed, 4, "caf"},
        {"a 4-byte character fits only whole", mixed, 10, "caf\xC3\xA9\xF0\x9F\x98\x80"},
        {"126 letters and a 2-byte one: 127 bytes hold only the letters", Wide(126, DPWCHAR('a')) + DPWCHAR(0xE9),
         HOST_TEXT_SIZE, std::string(126, 'a')},
        {"long names fill the field", Wide(500, DPWCHAR('q')), HOST_TEXT_SIZE, std::string(127, 'q')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(c.wide, c.size), c.narrow) << c.what;
    // Starts non-empty, so the null source passes only if a terminator is really written.
    char out[4] = "old";
    WideToNarrow(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(WideToNarrow(mixed, 4), "caf\xC3\xA9") << "at most count units";
}

TEST(WideText, PrefixesEndOnWholeCharacters)
{
    struct Case {
        const char* what;
        std::string text;
        size_t limit, kept;
    };
    // In the last row 0xFF counts one byte and the first pair two, which makes 3; the second pair
    // would end at 5, past the limit of 4.
    const Case cases[] = {
        {"short text whole", "abc", 5, 3},
        {"ASCII at the limit", "abcdef", 4, 4},
        {"2-byte character across the limit", "abc\xC3\xA9", 4, 3},
        {"3-byte character across the limit", "a\xE6\x9D\xB1", 3, 1},
        {"bytes that are no UTF-8 count one each", "ab\xE9\xE9\xE9", 4, 4},
        {"a stray continuation byte is a character", "a\x80\x80\x80", 2, 2},
        {"valid after invalid", "\xFF\xC3\xA9\xC3\xA9", 4, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowPrefix(c.text.data(), c.text.size(), c.limit), c.kept) << c.what;
    // Latin-1 bytes come through as the Latin-1 characters of their value.
    EXPECT_EQ(NarrowToWide("caf\xE9 \xC3\xA9"), u"caf\u00E9 \u00E9");
}
#else
TEST(WideText, WindowsNarrowTextIsTheAnsiCodePage)
{
    // The tests' Wine runs with code page 1252, which holds é and Ø in one byte each and has no 東.
    const Wide zurich = WideOf(u"Z\u00FCrich-\u00D8_\u6771");
    EXPECT_EQ(Narrow(zurich), "Z\xFCrich-\xD8_?");
    EXPECT_EQ(WideToNarrow(zurich.c_str(), zurich.size()), "Z\xFCrich-\xD8_?");
    EXPECT_EQ(NarrowToWide("caf\xE9"), u"caf\u00E9");
    // Here the accented letter is one byte and fits as the 127th, so only the z is cut.
    EXPECT_EQ(Narrow(Wide(126, DPWCHAR('a')) + DPWCHAR(0xE9) + DPWCHAR('z')), std::string(126, 'a') + "\xE9");
    EXPECT_EQ(Narrow(Wide(500, DPWCHAR('q'))), std::string(127, 'q'));
}

TEST(WideText, DoubleByteCodePagesAreCutAtWholeCharacters)
{
    // Code page 932: 0x82 leads a two-byte character.
    const std::string text = std::string(3, 'a') + "\x82\xA0" + "b";
    // A limit of 4 falls between 0x82 and 0xA0, so the cut moves back to 3. Under 1252 the same
    // bytes are single characters and 4 stands.
    EXPECT_EQ(CodePagePrefix(932, text.data(), text.size(), 4), 3u);
    EXPECT_EQ(CodePagePrefix(932, text.data(), text.size(), 5), 5u);
    EXPECT_EQ(CodePagePrefix(1252, text.data(), text.size(), 4), 4u);
}
#endif
