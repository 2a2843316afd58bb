// The nine PM_Init parameters in one record, the one the tests, the benchmark and qxpm hand
// to the library, with qxpm's defaults for a typical model; and qxpm's flags for them.
#pragma once

#include "qxProgressive.h"

#include <cstdint>
#include <optional>
#include <string>

struct IndexedMesh;

// qxpm resolves four of them for the mesh at hand (ResolveParameters): every texture channel
// of the file, all of those in the mask, no texture term for the planar stand-in pair, and
// a border tolerance of 1 % of the bounding-box diagonal. A caller with no mesh at hand gets
// the values below: no pairs, and only border vertices on a straight line may move.
struct Parameters {
    uint32_t uv_count = 0;
    uint32_t uv_mask = 0;
    uint32_t min_vertex_count = 0;
    float uv_power = 1.0f;
    float length_power = 1.0f;
    float curvature_power = 1.0f;
    float border_angle = 150.0f;
    float border_tolerance = 0.0f;
    float max_keep_ratio = 1.0f;
};

inline void InitLibrary(const Parameters& p)
{
    PM_Init(p.uv_count, p.uv_mask, p.min_vertex_count, p.uv_power, p.length_power, p.curvature_power, p.border_angle,
            p.border_tolerance, p.max_keep_ratio);
}

// What the command line gave; every value left out takes its default for the mesh at hand.
struct ParameterFlags {
    std::optional<uint32_t> uv_count, uv_mask, min_vertex_count;
    std::optional<float> uv_power, length_power, curvature_power, border_angle, border_tolerance, max_keep_ratio;
    std::optional<float> border_tolerance_percent;  // --border-tolerance P%: of the box diagonal
};

// Takes `flag` (e.g. "--uv-power") and its value when it is one of the nine. Returns false
// when `flag` is not a parameter flag; sets `error` when the value does not parse.
bool ParseParameterFlag(const std::string& flag, const char* value, ParameterFlags* flags, std::string* error);

// The parameters for `mesh`: the flags where given, the defaults elsewhere. False with a
// message when a flag does not fit the mesh (more pairs than it has).
bool ResolveParameters(const ParameterFlags& flags, const IndexedMesh& mesh, Parameters* out, std::string* error);

// The flags and their defaults, for the usage text.
extern const char* const kParameterHelp;
