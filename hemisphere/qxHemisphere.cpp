#include "qxHemisphere.h"

#include <cmath>

#include "Directions.h"

// Every intermediate is a double; values are rounded to float exactly where the result is
// defined to be a float (the two reciprocals, each delivered component and each weight),
// so the x86-64 build and the SSE2 build for 32-bit Windows deliver the same bits.
extern "C" void QX_HEMISPHERE_CALL qxHemisphereBuild(int32_t quality, int32_t fullSphere, float aboveWeight,
                                                     float totalWeight, HemisphereCallback callback, uintptr_t userData)
{
    const DirectionSet set = ChooseDirectionSet(quality, fullSphere);
    if (set.count == 0 || callback == nullptr)
        return;

    auto relativeWeight = [&](const Direction& d) { return d.z > 0 ? (double)aboveWeight : 1.0; };

    double sum = 0;
    for (int i = 0; i < set.count; ++i)
        sum += relativeWeight(set.directions[i]);
    const float inv = (float)(1.0 / sum);

    for (int i = 0; i < set.count; ++i) {
        const Direction& d = set.directions[i];
        // y up, pointing from the sky towards the centre.
        const double vx = -d.x, vy = -d.z, vz = -d.y;
        const float invLength = (float)(1.0 / std::sqrt(vx * vx + vy * vy + vz * vz));
        const float x = (float)(vx * invLength);
        const float y = (float)(vy * invLength);
        const float z = (float)(vz * invLength);
        const float weight = (float)((double)inv * relativeWeight(d) * (double)totalWeight);
        callback(x, y, z, weight, userData);
    }
}
