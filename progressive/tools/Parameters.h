// The nine PM_Init parameters as qxpm's flags, with defaults that suit a typical model.
#pragma once

#include "IndexedMesh.h"

#include <cstdint>
#include <optional>
#include <string>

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

// What the command line gave; every value left out takes its default for the mesh at hand.
struct ParameterFlags {
    std::optional<uint32_t> uv_count, uv_mask, min_vertex_count;
    std::optional<float> uv_power, length_power, curvature_power, border_angle, border_tolerance, max_keep_ratio;
};

// Takes `flag` (e.g. "--uv-power") and its value when it is one of the nine. Returns false
// when `flag` is not a parameter flag; sets `error` when the value does not parse.
bool ParseParameterFlag(const std::string& flag, const char* value, ParameterFlags* flags, std::string* error);

// The parameters for `mesh`: the flags where given, the defaults elsewhere. False with a
// message when a flag does not fit the mesh (more pairs than it has).
bool ResolveParameters(const ParameterFlags& flags, const IndexedMesh& mesh, Parameters* out, std::string* error);

// The flags and their defaults, for the usage text.
extern const char* const kParameterHelp;
