// The folder of the running test program: the build's bin folder, where the stand-in engine
// and drifter-scan lie beside it.
#pragma once

#include <unistd.h>

#include <string>

inline std::string binFolder()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, size_t(n));
    return p.substr(0, p.rfind('/'));
}
