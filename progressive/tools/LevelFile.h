// Writing one level as a mesh file that any modeller opens.
#pragma once

#include "ProgressiveMesh.h"

#include <string>

enum class LevelFormat { Obj, Ply };

// OBJ: v lines, vt lines of the first texture pair, and f lines v/vt (1-based). PLY: binary
// little-endian, float x y z, then u v of the first pair and u1 v1 ... of the others, and a
// face list of uchar counts and uint indices. Floats are written exactly (OBJ with 9
// significant digits). False with a message when the file cannot be written.
bool WriteLevel(const std::string& path, const Level& level, LevelFormat format, std::string* error);
