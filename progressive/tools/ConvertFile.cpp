/*
 * Carries one mesh file through import, parameter resolution, conversion and writing, stopping at
 * the first step that fails. Each step fills a local object that later steps read, and the same
 * message string receives either a failing step's reason or the final summary. The .qxpm file is
 * written before the level files, so it is already on disk if a level fails.
 */
#include "ConvertFile.h"

#include "QxpmFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

std::string OutputName(const std::string& path)
{
    // Only the last extension goes: "scans/bunny.v2.ply" gives "bunny.v2". Inputs differing only
    // in folder or last extension therefore share output names.
    return std::filesystem::path(path).stem().string();
}

bool ConvertFile(const std::string& path, const ConvertOptions& options, std::string* message)
{
    const auto start = std::chrono::steady_clock::now();
    IndexedMesh mesh;
    Parameters parameters;
    ProgressiveMesh pm;
    // The order matters: parameters are resolved against the imported mesh, and the conversion
    // needs both.
    if (!ImportMesh(path, &mesh, message) || !ResolveParameters(options.flags, mesh, &parameters, message) ||
        !ConvertMesh(mesh, parameters, &pm, message))
        return false;

    const std::filesystem::path dir(options.out_dir);
    const std::string name = OutputName(path);
    const std::string qxpm = (dir / (name + ".qxpm")).string();
    if (!WriteQxpm(qxpm, pm, message))
        return false;

    const char* extension = options.format == LevelFormat::Obj ? ".obj" : ".ply";
    const std::vector<uint32_t> counts = ResolveLevels(options.levels, pm.CoarsestVertexCount(), pm.VertexCount());
    for (uint32_t k : counts) {
        const std::string level_path = (dir / (name + "-" + std::to_string(k) + extension)).string();
        if (!WriteLevel(level_path, ExtractLevel(pm, k), options.format, message))
            return false;
    }

    // Taken after the last write, so the time covers reading, converting and writing.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Level coarsest = ExtractLevel(pm, 0);
    char text[512];
    std::snprintf(text, sizeof text,
                  "%u vertices, %u triangles; coarsest level %u vertices, %u triangles; %.2f s -> %s", pm.VertexCount(),
                  pm.TriangleCount(), coarsest.vertex_count, coarsest.TriangleCount(), seconds, qxpm.c_str());
    *message = text;
    if (!counts.empty())
        *message += " and " + std::to_string(counts.size()) + " level file(s)";
    if (mesh.source_meshes > 1)
        *message += " (" + std::to_string(mesh.source_meshes) + " meshes merged)";
    if (mesh.planar_uvs)
        *message += " (planar texture pair)";
    return true;
}
