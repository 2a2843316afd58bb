// hemisphere-dump QUALITY FULLSPHERE ABOVEWEIGHT TOTALWEIGHT
// Prints every direction that qxHemisphereBuild delivers for these arguments, one line each:
// its number, x, y, z and weight, with enough digits to give back the exact float.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "FindHemisphereBuild.h"

static void QX_HEMISPHERE_CALL Print(float x, float y, float z, float weight, uintptr_t userData) {
  int* number = reinterpret_cast<int*>(userData);
  std::printf("%3d  % .9g  % .9g  % .9g  %.9g\n", (*number)++, x, y, z, weight);
}

static bool ParseInt(const char* text, int32_t* out) {
  char* end;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = (int32_t)v;
  return true;
}

static bool ParseFloat(const char* text, float* out) {
  char* end;
  errno = 0;
  *out = std::strtof(text, &end);
  return !errno && end != text && !*end;
}

int main(int argc, char** argv) {
  int32_t quality, fullSphere;
  float aboveWeight, totalWeight;
  if (argc != 5 || !ParseInt(argv[1], &quality) || !ParseInt(argv[2], &fullSphere) ||
      !ParseFloat(argv[3], &aboveWeight) || !ParseFloat(argv[4], &totalWeight)) {
    std::fprintf(stderr,
                 "usage: hemisphere-dump QUALITY FULLSPHERE ABOVEWEIGHT TOTALWEIGHT\n"
                 "  QUALITY      1 (26 or 42 directions) or 2 (91 or 162); others deliver nothing\n"
                 "  FULLSPHERE   0 for the upper hemisphere, anything else for the whole sphere\n"
                 "  ABOVEWEIGHT  relative weight of a direction above the horizon (others weigh 1)\n"
                 "  TOTALWEIGHT  the sum of all delivered weights\n");
    return 2;
  }
  HemisphereBuildFunction build = FindHemisphereBuild();
  if (!build) {
    std::fprintf(stderr, "hemisphere-dump: qxHemisphere.dll or its export was not found\n");
    return 1;
  }
  int number = 0;
  std::printf("  #            x             y             z       weight\n");
  build(quality, fullSphere, aboveWeight, totalWeight, Print, reinterpret_cast<uintptr_t>(&number));
  std::printf("%d directions\n", number);
  return 0;
}
