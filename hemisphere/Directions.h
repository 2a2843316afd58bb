// The four constant direction sets, in a frame with z up, each coordinate the exact
// geodesic construction rounded to five decimal places.
#pragma once

struct Direction {
    double x, y, z;
};

struct DirectionSet {
    const Direction* directions;
    int count;
};

// quality 1 or 2 and fullSphere 0 or not; an empty set for any other quality.
DirectionSet ChooseDirectionSet(int quality, int fullSphere);

extern const Direction kDirections26[26];
extern const Direction kDirections42[42];
extern const Direction kDirections91[91];
extern const Direction kDirections162[162];
