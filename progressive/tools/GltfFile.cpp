/*
 * Writes levels of detail as one glTF 2.0 file, either a .glb or a .gltf with a .bin beside it.
 * WriteGltf walks the levels and lets Primitive and MaterialJson append raw bytes to a shared
 * Document and return JSON text that refers to those bytes by index. Such an index is a position
 * in one of the Document's lists, so entries are only ever appended. Each level becomes one mesh
 * and one node; the first node is the scene and names the others as its coarser versions. The
 * lists are joined into the final JSON at the end, when the buffer's size is known.
 */
#include "GltfFile.h"

#include "WholeFile.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// glTF's numbers for component types and buffer targets.
constexpr int kUnsignedByte = 5121, kUnsignedShort = 5123, kUnsignedInt = 5125, kFloat = 5126;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// Nine significant digits are enough to bring any float back exactly, so the bounds written as
// text agree with the floats in the buffer.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// A JSON string. Names come from the input file: control characters are escaped and bytes
// that are not UTF-8 become '?', since a glTF file must be UTF-8 throughout.
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        // The lead byte tells the length of the sequence: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is
        // 14, so 3; 0xF0 >> 3 is 30, so 4. A continuation byte such as 0x80 cannot lead and gives
        // 0.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the string is invalid, and this test also keeps the
        // loop below from reading past the end.
        bool valid = length > 0 && i + length <= s.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = ((unsigned char)s[i + k] >> 6) == 2;
        if (!valid) {
            out += '?';
            // Only one byte is skipped, so a good character after a broken lead byte survives:
            // 0xC3 followed by "A" becomes "?A".
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out.append(s, i, length);
        }
        i += length;
    }
    return out + "\"";
}

template <typename T> std::string List(const std::vector<T>& values, std::string (*item)(T))
{
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            out += ',';
        out += item(values[i]);
    }
    return out + "]";
}

// Int and Real are plain functions so that List can take them by pointer; the overloaded
// std::to_string would not pick out one type.
std::string Int(int v)
{
    return std::to_string(v);
}

std::string Real(double v)
{
    return Number(v);
}

// The JSON arrays of the file and the binary buffer behind them.
struct Document {
    // The one buffer of the file; a view's byteOffset counts from its start.
    std::string bin;
    std::vector<std::string> views, accessors, meshes, nodes, materials, textures, images;
    // Grows in step with `textures`, so a place here is also the texture's index. The pointers are
    // not owned: the materials must outlive the Document.
    std::vector<const std::vector<uint8_t>*> pictures;  // of each texture, so that one picture is stored once

    // A buffer view of `bytes`, 4-aligned.
    int View(const void* bytes, size_t size, int target)
    {
        bin.append((const char*)bytes, size);
        std::string view = "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size() - size) +
            ",\"byteLength\":" + std::to_string(size);
        // A target of 0 means none is written, as for pictures, which are neither vertex data nor
        // indices.
        if (target)
            view += ",\"target\":" + std::to_string(target);
        views.push_back(view + "}");
        // Pads after the data, so the next view starts aligned: 6 bytes at offset 0 get 2 zeros
        // and the next view begins at 8. The outer % 4 turns a padding of 4 into 0. The view's
        // byteLength leaves the padding out.
        bin.append((4 - bin.size() % 4) % 4, '\0');
        return (int)views.size() - 1;
    }

    // `count` is in elements, not bytes or floats: 10 positions are 120 bytes and a count of 10.
    // `bounds` is JSON text with its own leading comma. Each accessor gets a view to itself, so it
    // needs no offset or stride.
    int Accessor(const void* bytes, size_t size, int target, int component, size_t count, const char* type,
                 const std::string& bounds = "")
    {
        const int view = View(bytes, size, target);
        accessors.push_back("{\"bufferView\":" + std::to_string(view) +
                            ",\"componentType\":" + std::to_string(component) + ",\"count\":" + std::to_string(count) +
                            ",\"type\":\"" + type + "\"" + bounds + "}");
        return (int)accessors.size() - 1;
    }
};

// One primitive: the triangles of one material in a level, with the vertices they use.
std::string Primitive(Document* doc, const Level& level, const ShadedLevel& shaded, uint32_t material,
                      uint32_t texture_pairs, int material_index)
{
    // `local` gives a shaded vertex its number within this primitive, and `used` leads back.
    // Triangles 7 2 9 and 9 2 4 give `used` 7, 2, 9, 4 and indices 0 1 2 2 1 3.
    std::vector<uint32_t> local(shaded.VertexCount(), UINT32_MAX), used, indices;
    for (size_t t = 0; t < level.indices.size() / 3; ++t) {
        const uint32_t m = level.triangle_materials.empty() ? 0 : level.triangle_materials[t];
        if (m != material)
            continue;
        for (int c = 0; c < 3; ++c) {
            // The shading must keep the level's triangle order, because the material is looked up
            // by the level's triangle and the corners by the shaded one.
            const uint32_t v = shaded.indices[3 * t + c];
            if (local[v] == UINT32_MAX) {
                local[v] = (uint32_t)used.size();
                used.push_back(v);
            }
            indices.push_back(local[v]);
        }
    }
    // WriteGltf calls this only for a material it found in the part; the bounds below would stay
    // infinite without a vertex.
    assert(!indices.empty());
    const size_t n = used.size();
    std::vector<float> positions(3 * n), normals(3 * n), pairs(2 * n);
    float lo[3], hi[3];
    std::fill(lo, lo + 3, std::numeric_limits<float>::infinity());
    std::fill(hi, hi + 3, -std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < n; ++i) {
        // Shading can split a vertex, so normals are read by shaded vertex, while positions and
        // texture pairs are read by the level vertex it came from.
        const uint32_t v = shaded.source[used[i]];
        for (int a = 0; a < 3; ++a) {
            positions[3 * i + a] = level.positions[3 * v + a];
            normals[3 * i + a] = shaded.normals[3 * used[i] + a];
            lo[a] = std::min(lo[a], positions[3 * i + a]);
            hi[a] = std::max(hi[a], positions[3 * i + a]);
        }
    }
    // glTF requires min and max on the POSITION accessor.
    const std::string bounds = ",\"min\":[" + Number(lo[0]) + "," + Number(lo[1]) + "," + Number(lo[2]) +
        "],\"max\":[" + Number(hi[0]) + "," + Number(hi[1]) + "," + Number(hi[2]) + "]";
    std::string attributes = "\"POSITION\":" +
        std::to_string(doc->Accessor(positions.data(), 4 * positions.size(), kArrayBuffer, kFloat, n, "VEC3", bounds)) +
        ",\"NORMAL\":" +
        std::to_string(doc->Accessor(normals.data(), 4 * normals.size(), kArrayBuffer, kFloat, n, "VEC3"));
    // `texture_pairs` must not exceed the level's uv_count. `pairs` can be reused for each set,
    // because View has copied the bytes.
    for (uint32_t c = 0; c < texture_pairs; ++c) {
        // The importer's pairs have v up from the picture's bottom, glTF's down from its top.
        for (size_t i = 0; i < n; ++i) {
            // A vertex's pairs lie together: with 2 pairs a vertex, pair 1 of vertex 5 starts at
            // float 2 * (2 * 5 + 1) = 22. The cast keeps the product from wrapping at 32 bits.
            const float* uv = &level.uvs[2 * ((size_t)level.uv_count * shaded.source[used[i]] + c)];
            pairs[2 * i] = uv[0];
            pairs[2 * i + 1] = 1.0f - uv[1];
        }
        attributes += ",\"TEXCOORD_" + std::to_string(c) +
            "\":" + std::to_string(doc->Accessor(pairs.data(), 4 * pairs.size(), kArrayBuffer, kFloat, n, "VEC2"));
    }
    // The largest value of each type is the primitive-restart index, which a list may not use.
    int accessor;
    // The limits are on the vertex count: 255 vertices use indices up to 254, while 256 would need
    // 255 and so move to 16 bits. Likewise 65535 vertices end at 65534.
    if (n <= 255) {
        const std::vector<uint8_t> small(indices.begin(), indices.end());
        accessor =
            doc->Accessor(small.data(), small.size(), kElementArrayBuffer, kUnsignedByte, small.size(), "SCALAR");
    } else if (n <= 65535) {
        const std::vector<uint16_t> small(indices.begin(), indices.end());
        accessor =
            doc->Accessor(small.data(), 2 * small.size(), kElementArrayBuffer, kUnsignedShort, small.size(), "SCALAR");
    } else {
        accessor = doc->Accessor(indices.data(), 4 * indices.size(), kElementArrayBuffer, kUnsignedInt, indices.size(),
                                 "SCALAR");
    }
    // No mode is given, which in glTF means separate triangles.
    return "{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(accessor) +
        ",\"material\":" + std::to_string(material_index) + "}";
}

// The texture only with texture pairs to map it: glTF requires TEXCOORD_0 of a primitive whose
// material has one.
std::string MaterialJson(Document* doc, const Material& m, bool with_texture)
{
    // Both factors are written out because glTF takes a missing metallicFactor as 1, which would
    // make the surface metal.
    std::string pbr = "\"baseColorFactor\":[" + Number(m.base_color[0]) + "," + Number(m.base_color[1]) + "," +
        Number(m.base_color[2]) + "," + Number(m.base_color[3]) + "],\"metallicFactor\":0,\"roughnessFactor\":1";
    if (with_texture && !m.texture.empty()) {
        // Pictures are compared by their bytes, so materials that hold equal copies share one
        // texture. Reaching the end of the list means the picture is new.
        size_t texture = 0;
        while (texture < doc->pictures.size() && *doc->pictures[texture] != m.texture)
            ++texture;
        if (texture == doc->pictures.size()) {
            const int view = doc->View(m.texture.data(), m.texture.size(), 0);
            doc->images.push_back("{\"bufferView\":" + std::to_string(view) + ",\"mimeType\":" + Quote(m.texture_mime) +
                                  "}");
            doc->textures.push_back("{\"source\":" + std::to_string(doc->images.size() - 1) + "}");
            doc->pictures.push_back(&m.texture);
        }
        pbr += ",\"baseColorTexture\":{\"index\":" + std::to_string(texture) + "}";
    }
    std::string json = "{";
    if (!m.name.empty())
        json += "\"name\":" + Quote(m.name) + ",";
    json += "\"pbrMetallicRoughness\":{" + pbr + "}";
    // Without an alphaMode glTF treats the material as opaque and ignores its alpha.
    if (m.base_color[3] < 1)
        json += ",\"alphaMode\":\"BLEND\"";
    return json + "}";
}

std::string Join(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]";
}

// The buffer's file name, which the .gltf names as a URI: the .gltf's own name with .bin where
// it needs no escaping. Readers do not all undo a URI's percent escapes (Assimp looks for
// "%20" literally), so every byte but the URI's unreserved characters (and '~' itself) is
// written as ~XX instead: the URI is then the file name, and two names never meet.
std::string BinFileName(const std::string& stem)
{
    std::string out;
    // Unsigned, so that a byte above 0x7F prints as two hex digits and fits `escape`. "my mesh"
    // gives "my~20mesh.bin".
    for (unsigned char c : stem + ".bin") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            out += (char)c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "~%02X", c);
            out += escape;
        }
    }
    return out;
}

// Lowest byte first whatever the machine's own order, as the .glb header and chunk lengths
// require.
void PutU32(std::string* out, uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out->push_back((char)(v >> (8 * b)));
}

}  // namespace

// Counts the levels' own vertices. The primitives can hold more, since shading and material
// borders repeat some.
uint32_t GltfLevel::VertexCount() const
{
    uint32_t count = 0;
    for (const LevelPart& part : parts)
        count += part.level->vertex_count;
    return count;
}

uint32_t GltfLevel::TriangleCount() const
{
    uint32_t count = 0;
    for (const LevelPart& part : parts)
        count += part.level->TriangleCount();
    return count;
}

// The share of the screen down to which each level is used: half for the first, then in proportion
// to triangles, but strictly falling. Counts 1000, 1000, 250 give 0.5, 0.4995, 0.125. The max
// avoids a division by zero.
std::vector<double> ScreenCoverage(const std::vector<uint32_t>& triangle_counts)
{
    std::vector<double> coverage;
    for (uint32_t triangles : triangle_counts) {
        double c = 0.5 * triangles / std::max(1u, triangle_counts.front());
        if (!coverage.empty())
            c = std::min(c, coverage.back() * 0.999);
        coverage.push_back(c);
    }
    return coverage;
}

bool WriteGltf(const std::string& path, const std::vector<GltfLevel>& levels, const std::vector<Material>& materials,
               uint32_t texture_pairs, std::string* error)
{
    assert(!levels.empty());
    // Stands in when the input has no materials, so that each primitive still has one to name.
    const std::vector<Material> plain(1);
    const std::vector<Material>& kinds = materials.empty() ? plain : materials;
    Document doc;
    // Only the materials some level uses are written, in the file's order.
    std::vector<int> written(kinds.size(), -1);
    std::vector<uint32_t> triangle_counts;
    for (const GltfLevel& level : levels) {
        assert(level.TriangleCount() > 0);
        triangle_counts.push_back(level.TriangleCount());
        std::vector<std::string> primitives;
        for (const LevelPart& part : level.parts) {
            const std::vector<uint32_t>& of_triangle = part.level->triangle_materials;
            // A part that has no triangles left at this level gets no primitive, though the
            // level's other parts do.
            std::vector<bool> present(kinds.size(), of_triangle.empty() && part.level->TriangleCount() > 0);
            for (uint32_t m : of_triangle)
                present[m < kinds.size() ? m : 0] = true;
            for (uint32_t m = 0; m < kinds.size(); ++m) {
                if (!present[m])
                    continue;
                // Maps the input's material number to its place in the file, set at first use. If
                // only the third of three is used, `written` ends as -1, -1, 0.
                if (written[m] < 0) {
                    doc.materials.push_back(MaterialJson(&doc, kinds[m], texture_pairs > 0));
                    written[m] = (int)doc.materials.size() - 1;
                }
                primitives.push_back(Primitive(&doc, *part.level, *part.shaded, m, texture_pairs, written[m]));
            }
        }
        doc.meshes.push_back("{\"name\":\"level " + std::to_string(level.VertexCount()) +
                             " vertices\",\"primitives\":" + Join(primitives) + "}");
    }
    // Node indices of the coarser levels. Mesh, node and level share one number, because each loop
    // appends once a level.
    std::vector<int> lower;
    for (size_t l = 1; l < levels.size(); ++l)
        lower.push_back((int)l);
    for (size_t l = 0; l < levels.size(); ++l) {
        // The scene lists node 0 alone, so a reader that does not know MSFT_lod shows the finest
        // level and passes over the rest.
        std::string node = "{\"mesh\":" + std::to_string(l) + ",\"name\":\"level " +
            std::to_string(levels[l].VertexCount()) + " vertices\"";
        if (l == 0 && levels.size() > 1)
            node += ",\"extensions\":{\"MSFT_lod\":{\"ids\":" + List(lower, Int) +
                "}},\"extras\":{\"MSFT_screencoverage\":" + List(ScreenCoverage(triangle_counts), Real) + "}";
        doc.nodes.push_back(node + "}");
    }

    const bool binary = std::filesystem::path(path).extension() == ".glb";
    const std::filesystem::path bin_path =
        std::filesystem::path(path).replace_filename(BinFileName(std::filesystem::path(path).stem().string()));
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"qxpm\"}";
    if (levels.size() > 1)
        json += ",\"extensionsUsed\":[\"MSFT_lod\"]";
    json += ",\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":" + Join(doc.nodes) +
        ",\"meshes\":" + Join(doc.meshes) + ",\"materials\":" + Join(doc.materials);
    // Left out when empty, since glTF does not allow empty arrays at the top level.
    if (!doc.textures.empty())
        json += ",\"textures\":" + Join(doc.textures) + ",\"images\":" + Join(doc.images);
    json += ",\"accessors\":" + Join(doc.accessors) + ",\"bufferViews\":" + Join(doc.views) +
        ",\"buffers\":[{\"byteLength\":" + std::to_string(doc.bin.size());
    // In a .glb the buffer has no URI, which is how it refers to the binary chunk.
    if (!binary)
        json += ",\"uri\":" + Quote(bin_path.filename().string());
    json += "}]}";

    // The buffer goes first, and the .gltf that names it is written only if that worked.
    if (!binary)
        return WriteWholeFile(bin_path.string(), doc.bin, error) && WriteWholeFile(path, json, error);
    // Chunks must be multiples of 4 bytes: the JSON is filled with spaces, which it allows, and
    // View has already padded the buffer.
    json.append((4 - json.size() % 4) % 4, ' ');
    assert(doc.bin.size() % 4 == 0);
    std::string glb = "glTF";
    PutU32(&glb, 2);
    // The full length, taken after the padding: a 12-byte header and 8 bytes before each chunk.
    // With 1000 bytes of JSON and 600 of buffer it is 1628.
    PutU32(&glb, (uint32_t)(12 + 8 + json.size() + 8 + doc.bin.size()));
    PutU32(&glb, (uint32_t)json.size());
    glb += "JSON";
    glb += json;
    PutU32(&glb, (uint32_t)doc.bin.size());
    // The length is given because the chunk type ends in a zero byte, which += would drop.
    glb.append("BIN\0", 4);
    glb += doc.bin;
    return WriteWholeFile(path, glb, error);
}
