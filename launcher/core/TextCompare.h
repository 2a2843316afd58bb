// ASCII case-insensitive comparison of two NUL-terminated byte strings, by the platform's own
// call; bytes from 128 up compare as they are.
#pragma once

#ifdef _WIN32
#include <string.h>
inline int CompareNoCase(const char* a, const char* b)
{
    return _stricmp(a, b);
}
#else
#include <strings.h>
inline int CompareNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b);
}
#endif
