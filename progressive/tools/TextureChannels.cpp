/*
 * Measures how far each texture channel spreads over the vertices, gathers the flat ones in a bit
 * mask and puts that mask into words.
 */
#include "TextureChannels.h"

#include <algorithm>
#include <cmath>

uint32_t FlatChannels(const IndexedMesh& mesh, uint32_t uv_count)
{
    uint32_t flat = 0;
    // Channels are interleaved per vertex: with 2 of them the stride is 4, so channel 1 of vertex
    // 3 starts at 4 * 3 + 2 = 14.
    const uint32_t stride = 2 * mesh.uv_count;
    for (uint32_t c = 0; c < uv_count && c < mesh.uv_count && c < 32; ++c) {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
            for (int a = 0; a < 2; ++a) {
                const float x = mesh.uvs[stride * v + 2 * c + a];
                lo[a] = std::min(lo[a], x);
                hi[a] = std::max(hi[a], x);
            }
        // Both extents must be small; a channel that varies in u alone is kept.
        if (hi[0] - lo[0] <= kFlatChannelSpan && hi[1] - lo[1] <= kFlatChannelSpan)
            flat |= 1u << c;
    }
    return flat;
}

std::string FlatChannelsNote(uint32_t flat, uint32_t uv_count)
{
    if (!flat)
        return "";
    std::string which;
    int count = 0;
    for (uint32_t c = 0; c < 32; ++c)
        if (flat >> c & 1) {
            which += (which.empty() ? "" : ", ") + std::to_string(c);
            ++count;
        }
    // Shifting by 32 is undefined, hence the separate case. With 3 channels `all` is 7, so a
    // `flat` of 5 leaves channel 1 in the cost.
    const uint32_t all = uv_count >= 32 ? ~0u : (1u << uv_count) - 1;
    return std::string(count == 1 ? "texture pair " : "texture pairs ") + which +
        (count == 1 ? " is constant" : " are constant") +
        ((flat & all) == all ? ": no texture term in the cost, as for a file without texture coordinates"
                             : ": not used in the cost");
}
