// hemisphere-dump QUALITY FULLSPHERE ABOVEWEIGHT TOTALWEIGHT
// Prints every direction that qxHemisphereBuild delivers for these arguments, one line each:
// its number, x, y, z and weight, with enough digits to give back the exact float.
//
// hemisphere-dump --svg FILE [ABOVEWEIGHT]
// Draws the four direction sets side by side into an SVG picture: each direction as a point
// on the sphere where its light comes from, coloured by its weight (ABOVEWEIGHT, default 2,
// against 1 on and below the horizon), the horizon as a ring, the far side faded.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FindHemisphereBuild.h"

static void QX_HEMISPHERE_CALL Print(float x, float y, float z, float weight, uintptr_t userData)
{
    int* number = reinterpret_cast<int*>(userData);
    std::printf("%3d  % .9g  % .9g  % .9g  %.9g\n", (*number)++, x, y, z, weight);
}

static bool ParseInt(const char* text, int32_t* out)
{
    char* end;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = (int32_t)v;
    return true;
}

static bool ParseFloat(const char* text, float* out)
{
    char* end;
    errno = 0;
    *out = std::strtof(text, &end);
    return !errno && end != text && !*end;
}

struct Direction {
    float x, y, z, weight;
};

static void QX_HEMISPHERE_CALL Collect(float x, float y, float z, float weight, uintptr_t userData)
{
    reinterpret_cast<std::vector<Direction>*>(userData)->push_back(Direction{x, y, z, weight});
}

// One set in a square panel at (left, 0): an orthographic view from the front, 25 degrees
// above the horizon, z up in the picture's frame. The library delivers vectors from the sky
// towards the centre in a y-up frame, so the point drawn is the negated vector.
static void DrawSet(FILE* svg, double left, const std::vector<Direction>& set, const char* title)
{
    const double size = 300, r = 120, cx = left + size / 2, cy = 165;
    const double e = 25 * 3.14159265358979323846 / 180, ce = std::cos(e), se = std::sin(e);
    float low = set[0].weight, high = set[0].weight;
    for (const Direction& d : set)
        low = std::min(low, d.weight), high = std::max(high, d.weight);
    std::fprintf(svg, "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='#f4f6fa' stroke='#b8bfcc'/>\n", cx, cy, r);
    // The horizon: its far half dashed behind the points, its near half drawn after them.
    const double ry = r * se;
    std::fprintf(
        svg,
        "<path d='M %.1f %.1f A %.1f %.1f 0 0 1 %.1f %.1f' fill='none' stroke='#7a8599' stroke-dasharray='4 4'/>\n",
        cx - r, cy, r, ry, cx + r, cy);
    std::vector<const Direction*> order;
    for (const Direction& d : set)
        order.push_back(&d);
    // Far points first, so that near ones cover them. Depth towards the viewer: the sky
    // direction's component along the view (front is -z of the delivered frame, up is -y).
    auto depth = [&](const Direction* d) { return -d->z * ce - d->y * se; };
    std::sort(order.begin(), order.end(), [&](const Direction* a, const Direction* b) { return depth(a) < depth(b); });
    for (const Direction* d : order) {
        const double sx = -d->x, up = -d->y, toward = -d->z;  // the sky direction, y up
        const double px = cx + r * sx, py = cy - r * (up * ce - toward * se);
        const double t = high > low ? (d->weight - low) / (high - low) : 1;
        const int red = (int)(59 + t * (232 - 59)), green = (int)(111 + t * (116 - 111)),
                  blue = (int)(212 + t * (59 - 212));
        std::fprintf(svg,
                     "<circle cx='%.1f' cy='%.1f' r='%.1f' fill='rgb(%d,%d,%d)' fill-opacity='%.2f' stroke='#333' "
                     "stroke-width='0.6' stroke-opacity='%.2f'/>\n",
                     px, py, set.size() > 100 ? 4.0 : 5.5, red, green, blue, depth(d) >= 0 ? 1.0 : 0.3,
                     depth(d) >= 0 ? 0.8 : 0.2);
    }
    std::fprintf(
        svg, "<path d='M %.1f %.1f A %.1f %.1f 0 0 0 %.1f %.1f' fill='none' stroke='#3d4759' stroke-width='1.5'/>\n",
        cx - r, cy, r, ry, cx + r, cy);
    std::fprintf(svg, "<text x='%.1f' y='28' text-anchor='middle' font-size='16' font-weight='bold'>%s</text>\n", cx,
                 title);
    std::fprintf(svg,
                 "<text x='%.1f' y='312' text-anchor='middle' font-size='13' fill='rgb(200,90,40)'>above the horizon: "
                 "%.4g each</text>\n",
                 cx, high);
    std::fprintf(svg,
                 "<text x='%.1f' y='330' text-anchor='middle' font-size='13' fill='rgb(40,80,180)'>on%s the horizon: "
                 "%.4g each</text>\n",
                 cx, set.size() == 42 || set.size() == 162 ? " and below" : "", low);
}

static int DrawSvg(const char* path, float aboveWeight)
{
    HemisphereBuildFunction build = FindHemisphereBuild();
    if (!build) {
        std::fprintf(stderr, "hemisphere-dump: qxHemisphere.dll or its export was not found\n");
        return 1;
    }
    FILE* svg = std::fopen(path, "wb");  // the same bytes on every system
    if (!svg) {
        std::fprintf(stderr, "hemisphere-dump: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::fprintf(
        svg,
        "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='345' font-family='DejaVu Sans, sans-serif'>\n"
        "<rect width='1200' height='345' fill='white'/>\n");
    const struct {
        int32_t quality, fullSphere;
        const char* title;
    } kSets[] = {
        {1, 0, "26 (quality 1, hemisphere)"},
        {1, 1, "42 (quality 1, sphere)"},
        {2, 0, "91 (quality 2, hemisphere)"},
        {2, 1, "162 (quality 2, sphere)"},
    };
    for (int i = 0; i < 4; ++i) {
        std::vector<Direction> set;
        build(kSets[i].quality, kSets[i].fullSphere, aboveWeight, 1.0f, Collect, reinterpret_cast<uintptr_t>(&set));
        DrawSet(svg, 300.0 * i, set, kSets[i].title);
    }
    std::fprintf(svg, "</svg>\n");
    const bool ok = std::fclose(svg) == 0;
    if (!ok)
        std::fprintf(stderr, "hemisphere-dump: cannot write %s\n", path);
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--svg") == 0) {
        float aboveWeight = 2;
        if (argc < 3 || argc > 4 || (argc == 4 && !ParseFloat(argv[3], &aboveWeight))) {
            std::fprintf(stderr, "usage: hemisphere-dump --svg FILE [ABOVEWEIGHT]\n");
            return 2;
        }
        return DrawSvg(argv[2], aboveWeight);
    }
    int32_t quality, fullSphere;
    float aboveWeight, totalWeight;
    if (argc != 5 || !ParseInt(argv[1], &quality) || !ParseInt(argv[2], &fullSphere) ||
        !ParseFloat(argv[3], &aboveWeight) || !ParseFloat(argv[4], &totalWeight)) {
        std::fprintf(stderr,
                     "usage: hemisphere-dump QUALITY FULLSPHERE ABOVEWEIGHT TOTALWEIGHT\n"
                     "  QUALITY      1 (26 or 42 directions) or 2 (91 or 162); others deliver nothing\n"
                     "  FULLSPHERE   0 for the upper hemisphere, anything else for the whole sphere\n"
                     "  ABOVEWEIGHT  relative weight of a direction above the horizon (others weigh 1)\n"
                     "  TOTALWEIGHT  the sum of all delivered weights\n"
                     "       hemisphere-dump --svg FILE [ABOVEWEIGHT]\n"
                     "  draws the four sets into an SVG picture (ABOVEWEIGHT default 2, total 1)\n");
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
