/*
 * Turns command-line text into conversion parameters in two steps, because some defaults depend on
 * the mesh. ParseParameterFlag stores what was given in optionals, which keeps an absent flag
 * apart from an explicit 0. ResolveParameters then needs the imported mesh to fill in the rest,
 * check the pair count and turn a percentage into a length.
 */
#include "Parameters.h"

#include "Surface.h"
#include "TextureChannels.h"

#include "IndexedMesh.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The defaults named in this text are set in ResolveParameters; a change to one needs the same
// change in the other.
const char* const kParameterHelp =
    "Conversion parameters (PM_Init's nine; defaults suit a typical model):\n"
    "  --uv-count N           texture pairs per vertex: the first N of the file's channels\n"
    "                         (default: all of them, at most 16; files without any get one\n"
    "                         planar pair, the position projected on the bounding box's two\n"
    "                         longest axes, scaled so that the longest spans 0 to 1)\n"
    "  --uv-mask M            pairs that take part in the texture cost, bit i for pair i\n"
    "                         (default: all but a constant one; 0x.. for hexadecimal)\n"
    "  --min-vertex-count N   least vertex count of the coarsest level (default 0: as coarse\n"
    "                         as the locked border vertices allow)\n"
    "  --uv-power P           exponent of the texture term (default 1; 0 with the planar pair,\n"
    "                         which is no texture of the model, or when every pair is constant)\n"
    "  --length-power P       exponent of the edge length (default 1)\n"
    "  --curvature-power P    exponent of the curvature term (default 1)\n"
    "  --border-angle DEG     a border vertex may move only where the border's opening angle\n"
    "                         exceeds this (default 150: bends of less than 30 degrees)\n"
    "  --border-tolerance D   ... and only if it lies within D of the line through its border\n"
    "                         neighbours; D% for a share of the bounding-box diagonal (default\n"
    "                         0: only a vertex on a straight border, which keeps texture seams\n"
    "                         from opening; 1% reaches coarser levels, with gaps at the seams)\n"
    "  --max-keep-ratio R     refuse a mesh whose coarsest level keeps more than this share\n"
    "                         of its vertices (default 1: never refused for this)\n";

namespace {

// Base 0 lets the prefix choose the base: "0x1F" is 31 and "010" is 8. The leading minus is
// refused explicitly because strtoull accepts it and wraps the value round. Parsing in a wider
// type lets 4294967296 be rejected instead of cut to 0. `out` is untouched on failure.
bool ParseUnsigned(const char* text, uint32_t* out)
{
    char* end;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno || end == text || *end || text[0] == '-' || v > UINT32_MAX)
        return false;
    *out = (uint32_t)v;
    return true;
}

// The whole text must be a number, so "1.5x" and an empty string fail. strtof also accepts "inf"
// and "nan", which the finite test turns away.
bool ParseReal(const char* text, float* out)
{
    char* end;
    errno = 0;
    const float v = std::strtof(text, &end);
    if (errno || end == text || *end || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

}  // namespace

// The result says whether the flag is one of these, not whether its value was good: a bad or
// missing value still returns true, with the message in `error`. The caller has to look at both,
// and `error` is not cleared on success.
bool ParseParameterFlag(const std::string& flag, const char* value, ParameterFlags* flags, std::string* error)
{
    // A pointer to member ties each flag name to the field it sets, so a new flag of either kind
    // needs only a table row here, besides its field and its default.
    struct UnsignedFlag {
        const char* name;
        std::optional<uint32_t> ParameterFlags::*field;
    };
    struct RealFlag {
        const char* name;
        std::optional<float> ParameterFlags::*field;
    };
    static const UnsignedFlag kUnsigned[] = {
        {"--uv-count", &ParameterFlags::uv_count},
        {"--uv-mask", &ParameterFlags::uv_mask},
        {"--min-vertex-count", &ParameterFlags::min_vertex_count},
    };
    static const RealFlag kReal[] = {
        {"--uv-power", &ParameterFlags::uv_power},
        {"--length-power", &ParameterFlags::length_power},
        {"--curvature-power", &ParameterFlags::curvature_power},
        {"--border-angle", &ParameterFlags::border_angle},
        {"--border-tolerance", &ParameterFlags::border_tolerance},
        {"--max-keep-ratio", &ParameterFlags::max_keep_ratio},
    };
    for (const UnsignedFlag& f : kUnsigned) {
        if (flag != f.name)
            continue;
        uint32_t v;
        if (!value || !ParseUnsigned(value, &v))
            *error = flag + " needs a whole number of 0 or more";
        else
            flags->*f.field = v;
        return true;
    }
    // This must come before the table of real flags, where ParseReal would refuse the trailing
    // "%". The share is kept as given because no mesh is at hand yet; ResolveParameters scales it,
    // so 1% of a diagonal of 20 becomes 0.2. A lone "%" leaves no digits and is refused.
    if (flag == "--border-tolerance" && value && *value && value[std::strlen(value) - 1] == '%') {
        float v;
        const std::string number(value, std::strlen(value) - 1);
        if (!ParseReal(number.c_str(), &v) || v < 0)
            *error = flag + " needs a number, or a percentage of the diagonal";
        else
            flags->border_tolerance_percent = v;
        return true;
    }
    for (const RealFlag& f : kReal) {
        if (flag != f.name)
            continue;
        float v;
        if (!value || !ParseReal(value, &v))
            *error = flag + " needs a number";
        else
            flags->*f.field = v;
        return true;
    }
    return false;
}

// Writes `out` only on success; a pair count above the mesh's own is the one thing refused here.
bool ResolveParameters(const ParameterFlags& flags, const IndexedMesh& mesh, Parameters* out, std::string* error)
{
    Parameters p;
    p.uv_count = flags.uv_count.value_or(mesh.uv_count);
    if (p.uv_count > mesh.uv_count) {
        *error = "--uv-count " + std::to_string(p.uv_count) + ": the mesh has " + std::to_string(mesh.uv_count) +
            " texture pair(s) per vertex";
        return false;
    }
    // A constant channel is left out of the cost (TextureChannels.h); with none left, the cost
    // has no texture term: the mask keeps every pair, since the library needs one, and the
    // power is 0.
    const uint32_t all = p.uv_count >= 32 ? ~0u : (1u << p.uv_count) - 1;
    // With three pairs `all` is binary 111; if only pair 1 is constant, `flat` is 010 and the
    // default mask 101. The planar pair is not examined, as it is never treated as texture.
    const uint32_t flat = mesh.planar_uvs ? 0 : FlatChannels(mesh, p.uv_count);
    const bool textured = !mesh.planar_uvs && (all & ~flat) != 0;
    p.uv_mask = flags.uv_mask.value_or(textured ? all & ~flat : all);
    p.min_vertex_count = flags.min_vertex_count.value_or(0);
    // The default follows what the mesh holds, not a mask given by flag; an explicit power wins
    // even over the planar pair's 0.
    p.uv_power = flags.uv_power.value_or(textured ? 1.0f : 0.0f);
    p.length_power = flags.length_power.value_or(1.0f);
    p.curvature_power = flags.curvature_power.value_or(1.0f);
    p.border_angle = flags.border_angle.value_or(150.0f);
    // 0 by default, measured on the models of assimp-testmodels: against 1% of the diagonal,
    // the textured ones' levels at half their vertices open 3.5 times less gap length at
    // about the same distance, the others' hardly any, for coarsest levels a little finer.
    if (!flags.border_tolerance_percent)
        p.border_tolerance = flags.border_tolerance.value_or(0.0f);
    else
        p.border_tolerance = (float)(*flags.border_tolerance_percent / 100 * BoxDiagonal(mesh.positions));
    p.max_keep_ratio = flags.max_keep_ratio.value_or(1.0f);
    *out = p;
    return true;
}
