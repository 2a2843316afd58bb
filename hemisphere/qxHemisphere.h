/* qxHemisphere: fixed sets of weighted light directions over the sky hemisphere or the
   whole sphere, handed to the caller one by one through a callback.

   quality 1 gives the coarse sets (26 directions for the hemisphere, 42 for the sphere),
   quality 2 the fine ones (91 and 162); any other quality delivers nothing. The delivered
   frame has y up and every vector points from the sky towards the centre, so directions
   above the horizon have y < 0. Each direction above the horizon weighs aboveWeight
   relative to 1 for those on or below it, scaled so that one call's weights add up to
   totalWeight.

   On 32-bit Windows both functions use the standard Windows calling convention (the
   called function removes the arguments) and the DLL exports "_qxHemisphereBuild@24";
   elsewhere the export is the plain C name qxHemisphereBuild. userData is handed to every
   callback call unchanged: 32 bits on 32-bit Windows, pointer-sized elsewhere, so that a
   caller can pass a pointer to its own context. */
#ifndef QX_HEMISPHERE_H
#define QX_HEMISPHERE_H

#include <stdint.h>

#if defined(_WIN32)
#define QX_HEMISPHERE_CALL __stdcall
#else
#define QX_HEMISPHERE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void(QX_HEMISPHERE_CALL* HemisphereCallback)(float x, float y, float z, float weight, uintptr_t userData);

#if !defined(_WIN32)
__attribute__((visibility("default")))
#endif
void QX_HEMISPHERE_CALL
qxHemisphereBuild(int32_t quality, int32_t fullSphere, float aboveWeight, float totalWeight,
                  HemisphereCallback callback, uintptr_t userData);

#ifdef __cplusplus
}
#endif

#endif
