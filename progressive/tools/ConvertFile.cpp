/*
 * Turns one mesh file into stored progressive meshes, the requested levels and a one-line summary.
 * ConvertFile imports the mesh, resolves the parameters against it, then converts it whole or,
 * when it is too large for one progressive mesh, hands its parts to ConvertParts, which runs
 * worker processes and reads their files back. From there both cases share one path over a vector
 * of parts. PartCounts fixes how many vertices each part gives to each level. WriteLevels extracts
 * and writes those levels and may reorder or drop counts, so the figures and the summary are made
 * after it.
 */
#include "ConvertFile.h"

#include "GltfFile.h"
#include "LevelFigures.h"
#include "MeshParts.h"
#include "QxpmFile.h"
#include "TextureChannels.h"
#include "Workers.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// The vertex count of each part for each level asked: a percentage of each part, or a count
// shared out among the parts in proportion to their vertices. Repeats (by total) are dropped.
std::vector<std::vector<uint32_t>> PartCounts(const std::vector<LevelRequest>& levels,
                                              const std::vector<ProgressiveMesh>& pms)
{
    uint32_t total = 0;
    for (const ProgressiveMesh& pm : pms)
        total += pm.VertexCount();
    std::vector<std::vector<uint32_t>> counts;
    // Runs parallel to `counts`: the vertex total of each level kept so far, which the repeat
    // check searches.
    std::vector<uint32_t> totals;
    for (const LevelRequest& request : levels) {
        std::vector<uint32_t> level;
        uint32_t sum = 0;
        for (const ProgressiveMesh& pm : pms) {
            // A count is split by size: 1000 vertices over parts of 60000 and 20000 become 750 and
            // 250. A percentage needs no split, since it means the same share of each part.
            LevelRequest share = request;
            if (!request.percent && pms.size() > 1)
                share.value = std::round(request.value * pm.VertexCount() / total);
            level.push_back(ResolveLevels({share}, pm.CoarsestVertexCount(), pm.VertexCount())[0]);
            // Summed from the resolved counts, not from the request, so two different requests
            // that resolve to the same total count as repeats and the first one stays.
            sum += level.back();
        }
        if (std::find(totals.begin(), totals.end(), sum) == totals.end()) {
            totals.push_back(sum);
            counts.push_back(level);
        }
    }
    return counts;
}

// The level files of the parts beside `stem`: one per level (OBJ, PLY), or one glTF file with
// every level that has triangles, finest first. `counts` is left as the levels written and
// `levels` as their parts, extracted, for the figures; for a mesh in parts, `open_edges` gets
// the edges each level opens along the cuts (CutGapEdges).
bool WriteLevels(const std::filesystem::path& stem, const std::vector<ProgressiveMesh>& pms, uint32_t texture_pairs,
                 std::vector<std::vector<uint32_t>>* counts, const ConvertOptions& options,
                 std::vector<std::vector<Level>>* levels, std::vector<uint32_t>* open_edges, uint32_t* cut_edges,
                 std::string* message)
{
    const bool gltf = options.format == LevelFormat::Glb || options.format == LevelFormat::Gltf;
    auto total = [](const std::vector<uint32_t>& c) {
        uint32_t sum = 0;
        for (uint32_t k : c)
            sum += k;
        return sum;
    };
    // WriteGltf takes the first level as the finest and hangs the others below it, so the order
    // matters there. OBJ and PLY levels are separate files and keep the order asked.
    if (gltf)
        std::sort(counts->begin(), counts->end(),
                  [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) { return total(a) > total(b); });
    // Every level's parts, extracted and shaded, kept until the glTF file is written.
    levels->clear();
    // `levels`, `shaded` and `written` grow together, so one index means the same level in all
    // three.
    std::vector<std::vector<ShadedLevel>> shaded;
    std::vector<std::vector<uint32_t>> written;
    for (const std::vector<uint32_t>& level_counts : *counts) {
        std::vector<Level> parts;
        std::vector<ShadedLevel> shades;
        uint32_t triangles = 0;
        for (size_t p = 0; p < pms.size(); ++p) {
            parts.push_back(ExtractLevel(pms[p], level_counts[p]));
            shades.push_back(ShadeLevel(parts.back(), options.crease_angle));
            triangles += parts.back().TriangleCount();
        }
        // WriteGltf asserts that each level has triangles. The test is on the sum over the parts,
        // so a level stays when only some of its parts have run out of triangles.
        if (gltf && triangles == 0)
            continue;
        levels->push_back(std::move(parts));
        shaded.push_back(std::move(shades));
        written.push_back(level_counts);
    }
    *counts = written;
    // Holds pointers into `levels` and `shaded`, so it is filled only once both have stopped
    // growing; a later push_back could move the elements and leave the pointers dangling.
    std::vector<std::vector<LevelPart>> level_parts(levels->size());
    for (size_t l = 0; l < levels->size(); ++l)
        for (size_t p = 0; p < pms.size(); ++p)
            level_parts[l].push_back(LevelPart{&(*levels)[l][p], &shaded[l][p]});
    // With a single part there are no cuts: `open_edges` stays empty, and ConvertFile takes that
    // as the sign to leave the cuts out of the summary.
    if (pms.size() > 1) {
        std::vector<Level> whole;
        // Empty shadings, there only because a LevelPart carries a shading pointer beside its
        // level.
        std::vector<ShadedLevel> unused(pms.size());
        for (const ProgressiveMesh& pm : pms)
            whole.push_back(ExtractLevel(pm, pm.VertexCount()));
        std::vector<LevelPart> full;
        for (size_t p = 0; p < pms.size(); ++p)
            full.push_back(LevelPart{&whole[p], &unused[p]});
        // The seams are found once, on the parts at full vertex count, and each level is then
        // compared with them.
        const CutSeams seams = FindCutSeams(full);
        *cut_edges = seams.cut_edges;
        for (const std::vector<LevelPart>& parts : level_parts)
            open_edges->push_back(CutGapEdges(seams, parts));
    }

    const std::string name = stem.string();
    if (!gltf) {
        const char* extension = options.format == LevelFormat::Obj ? ".obj" : ".ply";
        // The name carries the level's total over all parts, so 750 and 250 vertices give
        // "-1000.obj". PartCounts has dropped repeated totals, so no two levels share a file name.
        for (size_t l = 0; l < levels->size(); ++l)
            if (!WriteLevel(name + "-" + std::to_string(total(written[l])) + extension, level_parts[l], options.format,
                            message))
                return false;
        return true;
    }
    // No level had triangles, or none was asked. That is a success without a glTF file, and the
    // empty `counts` keeps the summary from naming one.
    if (levels->empty())
        return true;
    std::vector<GltfLevel> gltf_levels;
    for (const std::vector<LevelPart>& parts : level_parts)
        gltf_levels.push_back(GltfLevel{parts});
    // The first part's material list serves the whole file, so the material numbers of the other
    // parts must refer to that same list.
    return WriteGltf(name + (options.format == LevelFormat::Glb ? ".glb" : ".gltf"), gltf_levels, pms[0].materials,
                     texture_pairs, message);
}

// Converts each part in a worker process of its own, each writing `<stem>.partK.qxpm`, and reads
// them back with the part's normals and materials.
bool ConvertParts(const std::vector<IndexedMesh>& parts, const Parameters& parameters, const std::string& stem,
                  unsigned jobs, std::vector<ProgressiveMesh>* pms, std::string* message)
{
    // One slot for each part, empty while the part has not failed.
    std::vector<std::string> failures(parts.size());
    auto file = [&](size_t k) { return stem + ".part" + std::to_string(k) + ".qxpm"; };
    // No limits of their own: a part is bounded by the format, and the parts' workers end with
    // the file's worker, whose limits cover them.
    const pid_t file_worker = getpid();
    RunInWorkers(
        parts.size(), std::min<unsigned>(jobs, (unsigned)parts.size()), WorkerLimits{},
        [&](size_t k, const ReportStage&) {
            // Killed with the file's worker, should its limits stop it (or have stopped it already).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal is only sent for a parent that dies after the prctl call. If the
            // parent was gone before it, the process already has another parent and must end by
            // itself.
            if (getppid() != file_worker)
                std::_Exit(1);
            WorkResult result;
            ProgressiveMesh pm;
            // The mesh built here is lost with the worker process, so the part travels back to the
            // parent as the file written here; only the result goes through RunInWorkers.
            result.ok =
                ConvertMesh(parts[k], parameters, &pm, &result.message) && WriteQxpm(file(k), pm, &result.message);
            return result;
        },
        [&](size_t k, const WorkResult& result) {
            if (!result.ok)
                failures[k] = result.message;
        });
    pms->resize(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        // Parts are checked in order after all workers are done, so the message names the lowest
        // failing part, whichever failed first in time. A part whose worker reported a failure is
        // not read.
        std::string why = failures[k];
        if (why.empty() && ReadQxpm(file(k), &(*pms)[k], &why) && AttachSourceAttributes(parts[k], &(*pms)[k], &why))
            continue;
        *message = "part " + std::to_string(k) + " of " + std::to_string(parts.size()) + " (" +
            std::to_string(parts[k].VertexCount()) + " vertices, " + std::to_string(parts[k].TriangleCount()) +
            " triangles): " + why;
        return false;
    }
    return true;
}

}  // namespace

std::string OutputName(const std::string& path)
{
    // Only the last extension goes: "a/b/model.v2.obj" gives "model.v2".
    return std::filesystem::path(path).stem().string();
}

bool ConvertFile(const std::string& path, const ConvertOptions& options, std::string* message,
                 const ReportStage& report)
{
    const auto stage = [&](WorkStage s) {
        if (report)
            report(s);
    };
    // Started before the import, so the seconds in the summary cover reading, converting, writing
    // and measuring.
    const auto start = std::chrono::steady_clock::now();
    IndexedMesh mesh;
    Parameters parameters;
    stage(WorkStage::Reading);
    if (!ImportMesh(path, &mesh, message))
        return false;
    stage(WorkStage::Converting);
    if (!ResolveParameters(options.flags, mesh, &parameters, message))
        return false;

    const std::filesystem::path dir(options.out_dir);
    const std::string name = OutputName(path);
    const std::string stem = (dir / name).string();
    // One element for the usual case; ConvertParts resizes it to the number of parts. The code
    // below loops over it and does not ask which branch ran.
    std::vector<ProgressiveMesh> pms(1);
    std::string written;
    if (FitsOneProgressiveMesh(mesh)) {
        written = stem + ".qxpm";
        if (!ConvertMesh(mesh, parameters, &pms[0], message))
            return false;
        stage(WorkStage::Writing);
        if (!WriteQxpm(written, pms[0], message))
            return false;
    } else {
        const std::vector<IndexedMesh> parts = CutIntoParts(mesh);
        if (!ConvertParts(parts, parameters, stem, options.part_jobs, &pms, message))
            return false;
        stage(WorkStage::Writing);
        written = stem + ".part0.qxpm to .part" + std::to_string(parts.size() - 1) + ".qxpm";
    }

    // The input is indexed only when there are levels to measure.
    stage(WorkStage::Measuring);
    // Also serves as the flag for figures: when empty, distance requests are not resolved and the
    // measuring loop below does not run.
    std::optional<LevelMeasure> measure;
    if (!options.levels.empty() && options.figures)
        measure.emplace(SurfaceOf(mesh), options.measure_threads);
    // Without figures no level is asked by distance (the command line refuses it).
    std::vector<std::vector<uint32_t>> counts = measure
        ? PartCounts(ResolveDistanceLevels(options.levels, pms, *measure), pms)
        : PartCounts(options.levels, pms);
    std::vector<std::vector<Level>> levels;
    std::vector<uint32_t> open_edges;
    uint32_t cut_edges = 0;
    stage(WorkStage::Writing);
    // Planar pairs do not come from the input, so 0 is passed for them and the glTF file gets
    // neither texture coordinates nor textures.
    if (!WriteLevels(dir / name, pms, mesh.planar_uvs ? 0 : pms[0].uv_count, &counts, options, &levels, &open_edges,
                     &cut_edges, message))
        return false;
    stage(WorkStage::Measuring);
    std::string figures;
    // `counts` now lists the levels actually written, in the order of `levels`, so `l` fits both.
    for (size_t l = 0; measure && l < counts.size(); ++l) {
        const std::vector<uint32_t>& level_counts = counts[l];
        uint32_t vertices = 0;
        bool whole = true;
        for (size_t p = 0; p < pms.size(); ++p) {
            vertices += level_counts[p];
            // One reduced part is enough to have the whole level measured.
            whole = whole && level_counts[p] == pms[p].VertexCount();
        }
        // Every part whole is the input's own surface: nothing to measure.
        const LevelFigures measured =
            whole ? LevelFigures{vertices, {}, {}} : measure->Measure(LevelSurface(levels[l]), vertices);
        // The heading is put before the first level only; later ones are joined with "; ". The
        // text waits in `figures` because it closes the summary, after all the notes.
        figures += (figures.empty() ? "; levels (distance from the input, gaps; shares of the diagonal): " : "; ") +
            std::to_string(vertices) + ": " + FiguresText(measured);
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint32_t coarse_vertices = 0, coarse_triangles = 0;
    for (const ProgressiveMesh& pm : pms) {
        // Asking for 0 vertices gives the coarsest level the part has. Its counts are read from
        // the result, since they are not 0.
        const Level coarsest = ExtractLevel(pm, 0);
        coarse_vertices += coarsest.vertex_count;
        coarse_triangles += coarsest.TriangleCount();
    }
    // The buffer bounds this first piece to 511 characters; the rest is appended to the string.
    char text[512];
    std::snprintf(
        text, sizeof text, "%u vertices, %u triangles; coarsest level %u vertices, %u triangles; %.2f s -> %s",
        mesh.VertexCount(), mesh.TriangleCount(), coarse_vertices, coarse_triangles, seconds, written.c_str());
    *message = text;
    if (pms.size() > 1)
        *message += " (cut into " + std::to_string(pms.size()) + " parts: beyond the 16-bit limits)";
    if (!counts.empty() && (options.format == LevelFormat::Obj || options.format == LevelFormat::Ply))
        *message += " and " + std::to_string(counts.size()) + " level file(s)";
    else if (!counts.empty())
        *message += " and " + std::to_string(counts.size()) + " level(s) in " + name +
            (options.format == LevelFormat::Glb ? ".glb" : ".gltf");
    if (!open_edges.empty()) {
        *message += " (" + std::to_string(cut_edges) + " edges along the cuts; open at level";
        // `open_edges` has one entry for each level written, in the order of `counts`.
        for (size_t l = 0; l < open_edges.size(); ++l) {
            uint32_t vertices = 0;
            for (uint32_t k : counts[l])
                vertices += k;
            *message += " " + std::to_string(vertices) + ": " + std::to_string(open_edges[l]);
        }
        *message += ")";
    }
    // Several materials can carry the same note, which is then told once.
    std::vector<std::string> notes;
    for (const Material& m : mesh.materials)
        if (!m.texture_note.empty() && std::find(notes.begin(), notes.end(), m.texture_note) == notes.end())
            notes.push_back(m.texture_note);
    const bool gltf = options.format == LevelFormat::Glb || options.format == LevelFormat::Gltf;
    for (const Material& m : mesh.materials)
        if (gltf && mesh.planar_uvs && !m.texture.empty()) {
            // One note covers all the textured materials, hence the break.
            notes.push_back("textures left out: the file has no texture coordinates to map them");
            break;
        }
    for (const std::string& note : notes)
        *message += " (" + note + ")";
    if (mesh.source_meshes > 1)
        *message += " (" + std::to_string(mesh.source_meshes) + " meshes merged)";
    if (mesh.unused_vertices)
        *message += " (" + std::to_string(mesh.unused_vertices) + " vertices that no triangle uses left out)";
    if (mesh.dropped_triangles)
        *message += " (" + std::to_string(mesh.dropped_triangles) + " triangles without area dropped)";
    if (mesh.planar_uvs)
        *message += " (planar texture pair)";
    // With planar pairs, or when the caller set the mask or the power, 0 is passed and the mesh's
    // channels are not examined.
    const std::string flat = FlatChannelsNote(mesh.planar_uvs || options.flags.uv_mask || options.flags.uv_power
                                                  ? 0
                                                  : FlatChannels(mesh, parameters.uv_count),
                                              parameters.uv_count);
    if (!flat.empty())
        *message += " (" + flat + ")";
    *message += figures;
    return true;
}
