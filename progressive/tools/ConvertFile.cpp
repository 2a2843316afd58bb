#include "ConvertFile.h"

#include "GltfFile.h"
#include "QxpmFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

// The level files of `pm` beside `stem`: one per level (OBJ, PLY), or one glTF file with every
// level that has triangles, finest first. `counts` is left as the levels written.
bool WriteLevels(const std::filesystem::path& stem, const ProgressiveMesh& pm, uint32_t texture_pairs,
                 std::vector<uint32_t>* counts, const ConvertOptions& options, std::string* message)
{
    const std::string name = stem.string();
    if (options.format == LevelFormat::Obj || options.format == LevelFormat::Ply) {
        const char* extension = options.format == LevelFormat::Obj ? ".obj" : ".ply";
        for (uint32_t k : *counts) {
            const Level level = ExtractLevel(pm, k);
            if (!WriteLevel(name + "-" + std::to_string(k) + extension, level, ShadeLevel(level, options.crease_angle),
                            options.format, message))
                return false;
        }
        return true;
    }
    std::sort(counts->begin(), counts->end(), std::greater<uint32_t>());
    std::vector<Level> levels;
    for (uint32_t k : *counts) {
        Level level = ExtractLevel(pm, k);
        if (level.TriangleCount() > 0)
            levels.push_back(std::move(level));
    }
    counts->clear();
    if (levels.empty())
        return true;
    std::vector<ShadedLevel> shaded;
    std::vector<GltfLevel> written;
    for (const Level& level : levels) {
        shaded.push_back(ShadeLevel(level, options.crease_angle));
        counts->push_back(level.vertex_count);
    }
    for (size_t l = 0; l < levels.size(); ++l)
        written.push_back(GltfLevel{&levels[l], &shaded[l]});
    return WriteGltf(name + (options.format == LevelFormat::Glb ? ".glb" : ".gltf"), written, pm.materials,
                     texture_pairs, message);
}

}  // namespace

std::string OutputName(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

bool ConvertFile(const std::string& path, const ConvertOptions& options, std::string* message)
{
    const auto start = std::chrono::steady_clock::now();
    IndexedMesh mesh;
    Parameters parameters;
    ProgressiveMesh pm;
    if (!ImportMesh(path, &mesh, message) || !ResolveParameters(options.flags, mesh, &parameters, message) ||
        !ConvertMesh(mesh, parameters, &pm, message))
        return false;

    const std::filesystem::path dir(options.out_dir);
    const std::string name = OutputName(path);
    const std::string qxpm = (dir / (name + ".qxpm")).string();
    if (!WriteQxpm(qxpm, pm, message))
        return false;

    std::vector<uint32_t> counts = ResolveLevels(options.levels, pm.CoarsestVertexCount(), pm.VertexCount());
    if (!WriteLevels(dir / name, pm, mesh.planar_uvs ? 0 : pm.uv_count, &counts, options, message))
        return false;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Level coarsest = ExtractLevel(pm, 0);
    char text[512];
    std::snprintf(text, sizeof text,
                  "%u vertices, %u triangles; coarsest level %u vertices, %u triangles; %.2f s -> %s", pm.VertexCount(),
                  pm.TriangleCount(), coarsest.vertex_count, coarsest.TriangleCount(), seconds, qxpm.c_str());
    *message = text;
    if (!counts.empty() && (options.format == LevelFormat::Obj || options.format == LevelFormat::Ply))
        *message += " and " + std::to_string(counts.size()) + " level file(s)";
    else if (!counts.empty())
        *message += " and " + std::to_string(counts.size()) + " level(s) in " + name +
            (options.format == LevelFormat::Glb ? ".glb" : ".gltf");
    std::vector<std::string> notes;
    for (const Material& m : mesh.materials)
        if (!m.texture_note.empty() && std::find(notes.begin(), notes.end(), m.texture_note) == notes.end())
            notes.push_back(m.texture_note);
    for (const std::string& note : notes)
        *message += " (" + note + ")";
    if (mesh.source_meshes > 1)
        *message += " (" + std::to_string(mesh.source_meshes) + " meshes merged)";
    if (mesh.planar_uvs)
        *message += " (planar texture pair)";
    return true;
}
