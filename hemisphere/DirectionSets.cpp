/*
 * Maps quality and fullSphere to a constant table and its length; the result points into that
 * table.
 */
#include "Directions.h"

DirectionSet ChooseDirectionSet(int quality, int fullSphere)
{
    if (quality == 1)
        return fullSphere ? DirectionSet{kDirections42, 42} : DirectionSet{kDirections26, 26};
    if (quality == 2)
        return fullSphere ? DirectionSet{kDirections162, 162} : DirectionSet{kDirections91, 91};
    return DirectionSet{nullptr, 0};
}
