// ASCII case-insensitive comparison of two NUL-terminated byte strings: A to Z compare as a to
// z, and every other byte, those from 128 up too, compares as it is. Not the C library's
// strcasecmp or _stricmp: those fold by the locale (the GTK build runs in the environment's),
// and a byte of a UTF-8 sequence must never be taken for a letter of some 8-bit code page.
#pragma once

inline unsigned char FoldAscii(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Negative, zero or positive as a comes before, with or after b.
inline int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const unsigned char x = FoldAscii(*a), y = FoldAscii(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}
