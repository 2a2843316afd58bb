// Writing one level as a mesh file that any modeller opens.
#pragma once

#include "LevelNormals.h"
#include "ProgressiveMesh.h"

#include <string>
#include <vector>

enum class LevelFormat { Obj, Ply, Glb, Gltf };

// One part of a level as it is written: a mesh beyond the 16-bit limits is converted in parts,
// and its level files join them again.
struct LevelPart {
    const Level* level;
    const ShadedLevel* shaded;
};

// OBJ: v lines (the level's vertices), vt lines of the first texture pair, vn lines (one per
// shaded vertex) and f lines v/vt/vn (1-based). PLY: binary little-endian, one vertex per
// shaded vertex with float x y z, nx ny nz, then u v of the first pair and u1 v1 ... of the
// others, and a face list of uchar counts and uint indices. Floats are written exactly (OBJ
// with 9 significant digits). Written whole or not at all (WholeFile.h); false with a
// message when the file cannot be written.
// The parts follow one another, each part's vertices after the previous part's.
bool WriteLevel(const std::string& path, const std::vector<LevelPart>& parts, LevelFormat format, std::string* error);
