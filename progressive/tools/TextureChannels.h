// Texture channels that cannot help the cost. The texture term multiplies the others, so a
// channel whose pairs are all equal makes every move cost 0 and leaves the collapse order to
// ties: the levels fall apart. Such a channel, or one that spans (almost) nothing, is left out
// of the cost; when no channel is left the cost has no texture term, as for a file without
// texture coordinates. The channels stay in the outputs as they are.
#pragma once

#include "IndexedMesh.h"

#include <cstdint>
#include <string>

// The largest extent in u or v (texture units, 1 = the whole picture) a channel may have and
// still count as spanning nothing: float noise around one value.
constexpr float kFlatChannelSpan = 1e-5f;

// Bit c set for each of the first `uv_count` channels of `mesh` whose u and v each span no
// more than kFlatChannelSpan over the vertices.
uint32_t FlatChannels(const IndexedMesh& mesh, uint32_t uv_count);

// What the summary line says of them: "" when none, else e.g. "texture pair 0 is constant: not
// used in the cost".
std::string FlatChannelsNote(uint32_t flat, uint32_t uv_count);
