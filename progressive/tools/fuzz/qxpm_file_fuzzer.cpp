// libFuzzer over the .qxpm decoder and the levels drawn from what it accepts: any bytes are
// refused with a message or give tables whose every level can be drawn. What is accepted
// encodes back to the same bytes (the format has one spelling of each mesh), and every level
// from the coarsest to the whole mesh uses only its own vertices.
#include "ProgressiveMesh.h"
#include "QxpmFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A broken promise names itself before the abort that libFuzzer reports.
#define REQUIRE(condition)                                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "qxpm_file_fuzzer: fails %s\n", #condition);                                          \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace {

void CheckLevel(const ProgressiveMesh& pm, uint32_t asked)
{
    const Level level = ExtractLevel(pm, asked);
    REQUIRE(level.vertex_count >= pm.CoarsestVertexCount() && level.vertex_count <= pm.VertexCount());
    REQUIRE(level.positions.size() == 3 * (size_t)level.vertex_count);
    REQUIRE(level.uvs.size() == 2 * (size_t)pm.uv_count * level.vertex_count);
    REQUIRE(level.indices.size() % 3 == 0 && level.indices.size() <= pm.indices.size());
    for (uint16_t v : level.indices)
        REQUIRE(v < level.vertex_count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ProgressiveMesh pm;
    std::string error;
    if (!DecodeQxpm(bytes, &pm, &error)) {
        REQUIRE(!error.empty());
        return 0;
    }
    REQUIRE(EncodeQxpm(pm) == bytes);

    const uint32_t n = pm.VertexCount(), coarsest = pm.CoarsestVertexCount();
    for (uint32_t asked : {0u, coarsest, coarsest + (n - coarsest) / 2, n, n + 1, 0xFFFFFFFFu})
        CheckLevel(pm, asked);
    // The whole mesh draws the whole buffer.
    REQUIRE(ExtractLevel(pm, n).indices.size() == pm.indices.size());
    return 0;
}
