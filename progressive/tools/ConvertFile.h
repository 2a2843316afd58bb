// `qxpm convert` for one file: read, weld, convert, write DIR/<name>.qxpm (checked by reading
// it back) and the requested levels: one OBJ or PLY file each, or all in one glTF file.
#pragma once

#include "LevelFile.h"
#include "LevelList.h"
#include "LevelNormals.h"
#include "Parameters.h"
#include "Workers.h"

#include <string>
#include <vector>

struct ConvertOptions {
    std::string out_dir = ".";
    std::vector<LevelRequest> levels;
    LevelFormat format = LevelFormat::Obj;
    float crease_angle = kDefaultCreaseAngle;  // degrees, for levels of a file without normals
    unsigned part_jobs = 1;                    // worker processes for the parts of one large mesh
    unsigned measure_threads = 1;              // threads for the levels' distance figures
    bool figures = true;                       // measure each level written (distance, gaps)
    ParameterFlags flags;
};

// The name the outputs of `path` take: its file name without the last extension.
std::string OutputName(const std::string& path);

// On success `message` is the file's summary line (without the file name); on failure the
// reason. Writes nothing to the terminal; tells `report` (when given) each stage it enters.
bool ConvertFile(const std::string& path, const ConvertOptions& options, std::string* message,
                 const ReportStage& report = nullptr);
