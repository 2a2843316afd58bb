/*
 * Joins the parts of one level into a single OBJ or PLY file, written from the callback of
 * WriteWholeFile. Both writers total the counts for their heading first, then put out the vertex
 * data of the parts in order, then the faces, shifting each part's indices by what the earlier
 * parts wrote. OBJ indexes positions and normals apart and so keeps the level's own vertices; PLY
 * has one index per corner and so needs the shaded vertices.
 */
#include "LevelFile.h"

#include "WholeFile.h"

#include <cstdio>
#include <cstring>

namespace {

void WriteObj(FILE* f, const std::vector<LevelPart>& parts)
{
    uint32_t vertices = 0, triangles = 0;
    for (const LevelPart& part : parts) {
        vertices += part.level->vertex_count;
        triangles += part.level->TriangleCount();
    }
    std::fprintf(f, "# qxpm level: %u vertices, %u triangles", vertices, triangles);
    // With one part the format string has no conversion, and printf ignores the surplus argument.
    std::fprintf(f, parts.size() > 1 ? " in %zu parts\n" : "\n", parts.size());
    for (const LevelPart& part : parts)
        for (uint32_t i = 0; i < part.level->vertex_count; ++i)
            std::fprintf(f, "v %.9g %.9g %.9g\n", part.level->positions[3 * i], part.level->positions[3 * i + 1],
                         part.level->positions[3 * i + 2]);
    // The first part decides for the whole file, so the list must not be empty and the parts must
    // agree on having pairs.
    const bool pairs = parts[0].level->uv_count > 0;
    for (const LevelPart& part : parts)
        for (uint32_t i = 0; pairs && i < part.level->vertex_count; ++i)
            std::fprintf(f, "vt %.9g %.9g\n", part.level->uvs[2 * part.level->uv_count * i],
                         part.level->uvs[2 * part.level->uv_count * i + 1]);
    for (const LevelPart& part : parts)
        for (uint32_t i = 0; i < part.shaded->VertexCount(); ++i)
            std::fprintf(f, "vn %.9g %.9g %.9g\n", part.shaded->normals[3 * i], part.shaded->normals[3 * i + 1],
                         part.shaded->normals[3 * i + 2]);
    uint32_t first_vertex = 1, first_normal = 1;  // OBJ counts from 1
    for (const LevelPart& part : parts) {
        const std::vector<uint16_t>& indices = part.level->indices;
        for (size_t t = 0; t < indices.size(); t += 3) {
            std::fputc('f', f);
            for (size_t c = t; c < t + 3; ++c) {
                // Both index lists run corner for corner, so one c serves the two. After a part of
                // 10 vertices and 12 normals, a corner with indices 4 and 6 is written as 15//19.
                // The vt number equals the v number because each level vertex wrote one of both.
                const unsigned v = indices[c] + first_vertex, n = part.shaded->indices[c] + first_normal;
                if (pairs)
                    std::fprintf(f, " %u/%u/%u", v, v, n);
                else
                    std::fprintf(f, " %u//%u", v, n);
            }
            std::fputc('\n', f);
        }
        // The two offsets advance apart, since a part can have more normals than vertices.
        first_vertex += part.level->vertex_count;
        first_normal += part.shaded->VertexCount();
    }
}

void PutU32(FILE* f, uint32_t v)
{
    // Shifts put the lowest byte first whatever the machine's own order, as the PLY heading
    // declares: 0x01020304 goes out as 04 03 02 01.
    const unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                (unsigned char)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutF32(FILE* f, float v)
{
    uint32_t bits;
    // Copies the bits instead of converting the value, so 1.0f goes out as 0x3f800000.
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(f, bits);
}

// One vertex per shaded vertex: a level vertex whose corners have two normals is written twice.
void WritePly(FILE* f, const std::vector<LevelPart>& parts)
{
    uint32_t vertices = 0, shaded = 0, triangles = 0;
    for (const LevelPart& part : parts) {
        vertices += part.level->vertex_count;
        shaded += part.shaded->VertexCount();
        triangles += part.level->TriangleCount();
    }
    // Sets the declared properties and the stride into every part's `uvs`, so all parts must share
    // this count.
    const uint32_t uv_count = parts[0].level->uv_count;
    std::fprintf(f, "ply\nformat binary_little_endian 1.0\ncomment qxpm level of %u vertices\n", vertices);
    std::fprintf(f, "element vertex %u\nproperty float x\nproperty float y\nproperty float z\n", shaded);
    std::fprintf(f, "property float nx\nproperty float ny\nproperty float nz\n");
    for (uint32_t c = 0; c < uv_count; ++c) {
        if (c == 0)
            std::fprintf(f, "property float u\nproperty float v\n");
        else
            std::fprintf(f, "property float u%u\nproperty float v%u\n", c, c);
    }
    std::fprintf(f, "element face %u\nproperty list uchar uint vertex_indices\nend_header\n", triangles);
    for (const LevelPart& part : parts)
        for (uint32_t i = 0; i < part.shaded->VertexCount(); ++i) {
            // Leads back to the level's vertex: its copies repeat position and pairs and differ in
            // the normal.
            const uint32_t v = part.shaded->source[i];
            for (int a = 0; a < 3; ++a)
                PutF32(f, part.level->positions[3 * v + a]);
            for (int a = 0; a < 3; ++a)
                PutF32(f, part.shaded->normals[3 * i + a]);
            for (uint32_t c = 0; c < 2 * uv_count; ++c)
                PutF32(f, part.level->uvs[2 * uv_count * v + c]);
        }
    // PLY counts vertices from 0, and the offset grows by shaded vertices because those are what
    // was written above.
    uint32_t first = 0;
    for (const LevelPart& part : parts) {
        for (size_t t = 0; t < part.shaded->indices.size(); t += 3) {
            std::fputc(3, f);
            for (int c = 0; c < 3; ++c)
                PutU32(f, part.shaded->indices[t + c] + first);
        }
        first += part.shaded->VertexCount();
    }
}

}  // namespace

bool WriteLevel(const std::string& path, const std::vector<LevelPart>& parts, LevelFormat format, std::string* error)
{
    return WriteWholeFile(
        path,
        [&](FILE* f, std::string*) {
            if (format == LevelFormat::Obj)
                WriteObj(f, parts);
            else
                WritePly(f, parts);
            return true;
        },
        error);
}
