#include "LevelFile.h"

#include "WholeFile.h"

#include <cstdio>
#include <cstring>

namespace {

void WriteObj(FILE* f, const Level& level, const ShadedLevel& shaded)
{
    std::fprintf(f, "# qxpm level: %u vertices, %u triangles\n", level.vertex_count, level.TriangleCount());
    for (uint32_t i = 0; i < level.vertex_count; ++i)
        std::fprintf(f, "v %.9g %.9g %.9g\n", level.positions[3 * i], level.positions[3 * i + 1],
                     level.positions[3 * i + 2]);
    const bool pairs = level.uv_count > 0;
    for (uint32_t i = 0; pairs && i < level.vertex_count; ++i)
        std::fprintf(f, "vt %.9g %.9g\n", level.uvs[2 * level.uv_count * i], level.uvs[2 * level.uv_count * i + 1]);
    for (uint32_t i = 0; i < shaded.VertexCount(); ++i)
        std::fprintf(f, "vn %.9g %.9g %.9g\n", shaded.normals[3 * i], shaded.normals[3 * i + 1],
                     shaded.normals[3 * i + 2]);
    for (size_t t = 0; t < level.indices.size(); t += 3) {
        std::fputc('f', f);
        for (size_t c = t; c < t + 3; ++c) {
            const unsigned v = level.indices[c] + 1u, n = shaded.indices[c] + 1u;
            if (pairs)
                std::fprintf(f, " %u/%u/%u", v, v, n);
            else
                std::fprintf(f, " %u//%u", v, n);
        }
        std::fputc('\n', f);
    }
}

void PutU32(FILE* f, uint32_t v)
{
    const unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                (unsigned char)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutF32(FILE* f, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(f, bits);
}

// One vertex per shaded vertex: a level vertex whose corners have two normals is written twice.
void WritePly(FILE* f, const Level& level, const ShadedLevel& shaded)
{
    std::fprintf(f, "ply\nformat binary_little_endian 1.0\ncomment qxpm level of %u vertices\n", level.vertex_count);
    std::fprintf(f, "element vertex %u\nproperty float x\nproperty float y\nproperty float z\n", shaded.VertexCount());
    std::fprintf(f, "property float nx\nproperty float ny\nproperty float nz\n");
    for (uint32_t c = 0; c < level.uv_count; ++c) {
        if (c == 0)
            std::fprintf(f, "property float u\nproperty float v\n");
        else
            std::fprintf(f, "property float u%u\nproperty float v%u\n", c, c);
    }
    std::fprintf(f, "element face %u\nproperty list uchar uint vertex_indices\nend_header\n", level.TriangleCount());
    for (uint32_t i = 0; i < shaded.VertexCount(); ++i) {
        const uint32_t v = shaded.source[i];
        for (int a = 0; a < 3; ++a)
            PutF32(f, level.positions[3 * v + a]);
        for (int a = 0; a < 3; ++a)
            PutF32(f, shaded.normals[3 * i + a]);
        for (uint32_t c = 0; c < 2 * level.uv_count; ++c)
            PutF32(f, level.uvs[2 * level.uv_count * v + c]);
    }
    for (size_t t = 0; t < shaded.indices.size(); t += 3) {
        std::fputc(3, f);
        for (int c = 0; c < 3; ++c)
            PutU32(f, shaded.indices[t + c]);
    }
}

}  // namespace

bool WriteLevel(const std::string& path, const Level& level, const ShadedLevel& shaded, LevelFormat format,
                std::string* error)
{
    return WriteWholeFile(path, [&](FILE* f, std::string*) {
        if (format == LevelFormat::Obj)
            WriteObj(f, level, shaded);
        else
            WritePly(f, level, shaded);
        return true;
    }, error);
}
