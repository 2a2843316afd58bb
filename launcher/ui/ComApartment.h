// The COM apartment the client page joins for DirectPlay. Outside Windows the DirectPlay
// objects are the project's own and need no apartment; the calls stay in the page so that
// it reads the same on both platforms.
#pragma once

#ifdef _WIN32
#include <objbase.h>
#else
constexpr unsigned COINIT_MULTITHREADED = 0;
inline long CoInitializeEx(void*, unsigned)
{
    return 0;
}
inline void CoUninitialize()
{
}
#endif
