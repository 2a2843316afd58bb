/*
 * Opens Mesa's offscreen library at run time and fills one process-wide table of function
 * pointers, stopping at the first name that is missing; the outcome, good or bad, is settled once
 * and given to each later caller.
 */
#include "OffscreenGl.h"

#include <dlfcn.h>

namespace {

bool Load(OffscreenGl* gl, std::string* error)
{
    void* library = nullptr;
    for (const char* name : {"libOSMesa.so.8", "libOSMesa.so"})
        if (!library)
            library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        *error = std::string("cannot load Mesa's offscreen OpenGL (libOSMesa): ") + dlerror();
        return false;
    }
// The header's prototype supplies only the pointer's type; `decltype` does not evaluate it, so no
// link-time reference to the library arises.
#define QXPM_GL_LOAD(name)                                                                                             \
    gl->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                             \
    if (!gl->name) {                                                                                                   \
        *error = "Mesa's offscreen OpenGL (libOSMesa) lacks " + std::string(#name);                                    \
        return false;                                                                                                  \
    }
    QXPM_OFFSCREEN_GL_FUNCTIONS(QXPM_GL_LOAD)
#undef QXPM_GL_LOAD
    return true;  // the library stays loaded for the process
}

}  // namespace

const OffscreenGl* LoadOffscreenGl(std::string* error)
{
    static OffscreenGl gl;
    static std::string failure;
    // Must follow `gl` and `failure`, which it fills. A failed load is not retried: the kept
    // message is copied out again.
    static const bool loaded = Load(&gl, &failure);
    if (!loaded) {
        *error = failure;
        return nullptr;
    }
    return &gl;
}
