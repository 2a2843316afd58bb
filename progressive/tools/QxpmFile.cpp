/*
 * Turns a progressive mesh into the bytes of a .qxpm file and back, and saves and loads those
 * bytes. EncodeQxpm and DecodeQxpm spell out the same field sequence through Writer and Reader, so
 * a change to one needs the matching change in the other and, for header fields, in
 * kQxpmHeaderSize. Reader does no bounds checks; DecodeQxpm compares the sizes before it reads the
 * body, then tests the tables and ends with CheckRoundTrip. WriteQxpm uses both directions: the
 * temporary file is decoded, encoded again and compared with the bytes meant for it.
 */
#include "QxpmFile.h"

#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Byte order is written out, so that the file reads the same on any host.
struct Writer {
    std::string bytes;
    void U8(uint8_t v) { bytes.push_back((char)v); }
    void U16(uint16_t v)
    {
        U8((uint8_t)v);
        U8((uint8_t)(v >> 8));
    }
    // Low half first, and within a half the low byte first: 0x00010203 goes out as 03 02 01 00.
    void U32(uint32_t v)
    {
        U16((uint16_t)v);
        U16((uint16_t)(v >> 16));
    }
    void F32(float v)
    {
        uint32_t bits;
        // The bit pattern is copied, not converted, so the value comes back without rounding.
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
};

// Holds a reference, so the string must outlive the reader. The read methods advance `at`
// unchecked; the caller must know beforehand that enough bytes remain.
struct Reader {
    const std::string& bytes;
    size_t at = 0;
    // Subtracting cannot wrap as long as `at` is not past the end, whereas `at + count` could for
    // a huge count.
    bool Has(size_t count) const { return bytes.size() - at >= count; }
    uint8_t U8() { return (uint8_t)bytes[at++]; }
    uint16_t U16()
    {
        // The low byte gets a statement of its own because C++ does not fix the order in which the
        // two operands of | are evaluated.
        const uint16_t lo = U8();
        return (uint16_t)(lo | U8() << 8);
    }
    uint32_t U32()
    {
        const uint32_t lo = U16();
        return lo | (uint32_t)U16() << 16;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

}  // namespace

// Writes the tables as they stand. The permutation must have one entry per vertex and the splits'
// fix entries must add up to the number of fixes, or DecodeQxpm will refuse the result.
std::string EncodeQxpm(const ProgressiveMesh& pm)
{
    Writer w;
    w.bytes.append(kQxpmMagic, 4);
    w.U32(kQxpmVersion);
    w.U32(pm.VertexCount());
    w.U32(pm.uv_count);
    w.U32((uint32_t)pm.indices.size());
    w.U32(pm.coarse_index_count);
    w.U32(pm.min_vertices);
    w.U32((uint32_t)pm.splits.size());
    w.U32((uint32_t)pm.fixes.size());
    // The uv_count in here is not written: pm.uv_count above stands for both, and decoding sets
    // both from that one field.
    const Parameters& p = pm.parameters;
    w.U32(p.uv_mask);
    w.U32(p.min_vertex_count);
    for (float v :
         {p.uv_power, p.length_power, p.curvature_power, p.border_angle, p.border_tolerance, p.max_keep_ratio})
        w.F32(v);
    // Interleaves two separate arrays into vertex records. With uv_count 2, vertex 3 takes
    // positions[9] to [11] and then uvs[12] to [15].
    for (uint32_t i = 0; i < pm.VertexCount(); ++i) {
        for (int a = 0; a < 3; ++a)
            w.F32(pm.positions[3 * i + a]);
        for (uint32_t c = 0; c < 2 * pm.uv_count; ++c)
            w.F32(pm.uvs[2 * pm.uv_count * i + c]);
    }
    for (uint16_t v : pm.indices)
        w.U16(v);
    for (const Vsplit& s : pm.splits) {
        w.U16(s.parent);
        w.U8(s.new_triangles);
        w.U8(s.fix_entries);
    }
    for (uint16_t v : pm.fixes)
        w.U16(v);
    for (uint16_t v : pm.permutation)
        w.U16(v);
    return w.bytes;
}

bool DecodeQxpm(const std::string& bytes, ProgressiveMesh* out, std::string* error)
{
    Reader r{bytes};
    if (!r.Has(kQxpmHeaderSize) || std::memcmp(bytes.data(), kQxpmMagic, 4) != 0) {
        *error = "not a .qxpm file (no QXPM header)";
        return false;
    }
    r.at = 4;
    const uint32_t version = r.U32();
    if (version != kQxpmVersion) {
        *error = "a .qxpm file of version " + std::to_string(version) + "; this qxpm reads version " +
            std::to_string(kQxpmVersion);
        return false;
    }
    const uint32_t n = r.U32(), uv_count = r.U32(), index_count = r.U32(), coarse = r.U32();
    const uint32_t min_vertices = r.U32(), split_count = r.U32(), fix_count = r.U32();
    // Filled locally and moved to the caller after the last check, so a refused file leaves *out
    // as it was.
    ProgressiveMesh pm;
    Parameters& p = pm.parameters;
    p.uv_count = uv_count;
    p.uv_mask = r.U32();
    p.min_vertex_count = r.U32();
    for (float* v :
         {&p.uv_power, &p.length_power, &p.curvature_power, &p.border_angle, &p.border_tolerance, &p.max_keep_ratio})
        *v = r.F32();
    // Checked before any table is sized from these counts. A split's fix count is one byte and
    // there are at most as many splits as vertices, hence 255 times kMaxVertices.
    if (n > kMaxVertices || uv_count > 16 || index_count > kMaxIndexEntries || index_count % 3 ||
        fix_count > 255u * kMaxVertices) {
        *error = "the header's counts are beyond the format's limits";
        return false;
    }
    // For 100 vertices with one texture pair, 300 indices, 40 splits and 90 fixes this is 2000 +
    // 600 + 160 + 180 + 200 = 3140 bytes, so the file must have 3208. The exact match keeps the
    // unchecked reads below inside the string and also refuses trailing bytes.
    const size_t body = (size_t)n * (3 + 2 * uv_count) * 4 + (size_t)index_count * 2 + (size_t)split_count * 4 +
        (size_t)fix_count * 2 + (size_t)n * 2;
    if (split_count > n || bytes.size() != kQxpmHeaderSize + body) {
        *error = "the file's size does not match its header (truncated or damaged)";
        return false;
    }
    pm.uv_count = uv_count;
    pm.min_vertices = min_vertices;
    pm.coarse_index_count = coarse;
    pm.positions.resize(3 * (size_t)n);
    pm.uvs.resize(2 * (size_t)uv_count * n);
    for (uint32_t i = 0; i < n; ++i) {
        for (int a = 0; a < 3; ++a)
            pm.positions[3 * i + a] = r.F32();
        for (uint32_t c = 0; c < 2 * uv_count; ++c)
            pm.uvs[2 * uv_count * i + c] = r.F32();
    }
    pm.indices.resize(index_count);
    for (uint16_t& v : pm.indices)
        v = r.U16();
    pm.splits.resize(split_count);
    size_t fix_sum = 0;
    for (Vsplit& s : pm.splits) {
        s.parent = r.U16();
        s.new_triangles = r.U8();
        s.fix_entries = r.U8();
        fix_sum += s.fix_entries;
    }
    pm.fixes.resize(fix_count);
    for (uint16_t& v : pm.fixes)
        v = r.U16();
    pm.permutation.resize(n);
    for (uint16_t& v : pm.permutation)
        v = r.U16();

    // A split's fixes start where those of the split before it end, so the entries must use up the
    // table exactly.
    if (fix_sum != fix_count) {
        *error = "the splits' fix entries do not add up to the fix count";
        return false;
    }
    for (uint16_t at : pm.fixes)
        if (at >= index_count) {
            *error = "a fix position lies beyond the index buffer";
            return false;
        }
    for (const Vsplit& s : pm.splits)
        if (s.parent >= n) {
            *error = "a split's parent is not a vertex of the mesh";
            return false;
        }
    // n entries, all below n and none repeated, must name each vertex exactly once.
    std::vector<bool> seen(n, false);
    for (uint16_t v : pm.permutation) {
        if (v >= n || seen[v]) {
            *error = "the permutation is not a permutation of the vertices";
            return false;
        }
        seen[v] = true;
    }
    std::string why;
    // This also covers the index values, which no loop above tests: coarse entries must lie below
    // the coarsest vertex count, entries a split brings in may not exceed its own vertex, and the
    // splits must reach the whole buffer.
    if (!CheckRoundTrip(pm, &why)) {
        *error = "the tables fail the round trip: " + why;
        return false;
    }
    *out = std::move(pm);
    return true;
}

bool ReadQxpm(const std::string& path, ProgressiveMesh* pm, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string("cannot open the file: ") + std::strerror(errno);
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "cannot read the file";
        return false;
    }
    return DecodeQxpm(bytes, pm, error);
}

bool WriteQxpm(const std::string& path, const ProgressiveMesh& pm, std::string* error)
{
    const std::string bytes = EncodeQxpm(pm);
    return WriteWholeFile(
        path,
        [&](FILE* file, std::string*) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            return true;
        },
        error,
        [&](const std::string& temporary, std::string* why) {
            // The same mesh is the one that encodes to the bytes written.
            ProgressiveMesh back;
            // A file that does not decode leaves its reason in `why`, which is appended to the
            // message; one that decodes but encodes differently adds no reason of its own.
            if (ReadQxpm(temporary, &back, why) && EncodeQxpm(back) == bytes)
                return true;
            *why = "the written file " + path + " does not read back as the same progressive mesh" +
                (why->empty() ? std::string() : ": " + *why);
            return false;
        });
}
