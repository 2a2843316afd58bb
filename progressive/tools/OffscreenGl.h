// Mesa's offscreen OpenGL (OSMesa), loaded only when a picture is drawn. The library brings
// LLVM and a dozen other libraries along, whose loading and start-up were most of the time of
// a small `qxpm convert` (about 15 ms of 27), though only `render` draws.
#pragma once

#include <GL/osmesa.h>

#include <string>

// Every OpenGL and OSMesa function that qxpm calls, under its own name.
// clang-format off
#define QXPM_OFFSCREEN_GL_FUNCTIONS(X) \
    X(OSMesaCreateContextExt) X(OSMesaDestroyContext) X(OSMesaMakeCurrent) \
    X(glClear) X(glClearColor) X(glColor3f) X(glDepthFunc) X(glDisable) \
    X(glDisableClientState) X(glDrawArrays) X(glEnable) X(glEnableClientState) X(glFinish) \
    X(glFrustum) X(glLightModelfv) X(glLightModeli) X(glLightfv) X(glLineWidth) \
    X(glLoadIdentity) X(glMatrixMode) X(glNormalPointer) X(glPolygonMode) X(glPolygonOffset) \
    X(glRotatef) X(glShadeModel) X(glTranslated) X(glVertexPointer) X(glViewport)
// clang-format on

struct OffscreenGl {
#define QXPM_GL_POINTER(name) decltype(&::name) name;
    QXPM_OFFSCREEN_GL_FUNCTIONS(QXPM_GL_POINTER)
#undef QXPM_GL_POINTER
};

// The functions, loaded at the first call and kept for the process; null with a message when
// the library or one of them cannot be found.
const OffscreenGl* LoadOffscreenGl(std::string* error);
