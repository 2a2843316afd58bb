// Finds qxHemisphereBuild the way the engine's Windows programs do: in qxHemisphere.dll,
// by its decorated export name. Elsewhere the shared library is linked directly.
#pragma once

#include "qxHemisphere.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using HemisphereBuildFunction = void(QX_HEMISPHERE_CALL*)(int32_t, int32_t, float, float, HemisphereCallback,
                                                          uintptr_t);

inline HemisphereBuildFunction FindHemisphereBuild()
{
#if defined(_WIN32)
    static HemisphereBuildFunction build = [] {
        HMODULE dll = LoadLibraryA("qxHemisphere.dll");
        FARPROC entry = dll ? GetProcAddress(dll, "_qxHemisphereBuild@24") : nullptr;
        return reinterpret_cast<HemisphereBuildFunction>(reinterpret_cast<void*>(entry));
    }();
    return build;
#else
    return &qxHemisphereBuild;
#endif
}
