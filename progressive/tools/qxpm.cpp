// qxpm: try qxProgressive on mesh files and look at the levels.
//
//   qxpm convert MESH... [--levels L1,L2,...] [--out DIR] [--ply|--glb|--gltf] [--crease-angle DEG] [--no-figures]
//                [--jobs N] [parameters]
//   qxpm info FILE.qxpm
//   qxpm render MESH|FILE.qxpm [--levels ...] -o PICTURE.png [view flags] [parameters]
//
// Exit status: 0 when everything asked for was done, 1 when a file could not be read,
// converted or written (the others are still done), 2 for a command line that is wrong.
#include "ConvertFile.h"
#include "LevelFigures.h"
#include "ProgressBar.h"
#include "QxpmFile.h"
#include "Render.h"
#include "Workers.h"
#include "WholeFile.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace {

// Shown on stdout by --help, with the parameter help right after it, and on stderr when no known
// command is given. The defaults and ranges named here are written out again where the flags are
// parsed and in DefaultWorkerLimits, so a change there has to be made here as well.
const char kUsage[] = "usage:\n"
                      "  qxpm convert MESH... [--levels L1,L2,...] [--out DIR] [--ply|--glb|--gltf]\n"
                      "               [--crease-angle DEG] [--no-figures] [--jobs N] [limits] [parameters]\n"
                      "  qxpm info FILE.qxpm [--levels L1,L2,...]\n"
                      "  qxpm render MESH|FILE.qxpm [--levels L1,L2,...] -o PICTURE.png [--size WxH]\n"
                      "              [--up x|y|z] [--turn DEG] [--tilt DEG] [limits] [parameters]\n"
                      "\n"
                      "convert reads each MESH (OBJ, PLY, OFF, STL, glTF, GLB and the other formats Assimp\n"
                      "reads), merges the meshes of a file into one (node transforms applied), welds corners\n"
                      "that share position, texture pairs, normal and material, and converts it with\n"
                      "qxProgressive (a mesh beyond the 16-bit limits in parts, DIR/<name>.partK.qxpm). It writes\n"
                      "DIR/<name>.qxpm (the whole progressive mesh; checked by reading it back, refining by every\n"
                      "split and coarsening again) and, for each level, DIR/<name>-<vertices>.obj (.ply with\n"
                      "--ply); or all levels in one glTF 2.0 file, DIR/<name>.glb (--glb) or DIR/<name>.gltf and\n"
                      ".bin (--gltf), one mesh per level with MSFT_lod, one primitive per material. Level files\n"
                      "carry normals: the file's own, or the level's own smoothed up to the crease angle. Files\n"
                      "are converted in parallel worker processes (--jobs, default: one per core).\n"
                      "  --levels L1,L2,...     vertex counts or percentages of the welded vertex count, each\n"
                      "                         clamped between the coarsest level and the whole mesh (default\n"
                      "                         for glTF: 100%,30%,10%,3%; for OBJ and PLY: none), and distances:\n"
                      "                         eP% is the coarsest level within P% of the bounding-box diagonal\n"
                      "                         of the input (symmetric Hausdorff distance)\n"
                      "  --out DIR              folder for the outputs (default: the current one; made if missing)\n"
                      "  --crease-angle DEG     for a file without normals: triangles at a vertex further apart\n"
                      "                         than this (0 to 180, default 60) keep normals of their own\n"
                      "  --no-figures           leave out the figures below: most of a small file's time goes there\n"
                      "Each level written is measured: its largest (Hausdorff) and mean distance from the input,\n"
                      "as shares of the bounding-box diagonal, and the gaps it opens (border edges where the\n"
                      "input has none, such as a texture seam whose sides were collapsed apart), on its line.\n"
                      "A batch ends with one line: how many files were converted, how many refused, and which.\n"
                      "\n"
                      "info prints a .qxpm file's header, parameters and a few levels, after checking it;\n"
                      "with --levels, the figures of those levels too.\n"
                      "\n"
                      "render draws the levels (default 100%,30%,10%,3%) side by side, flat-shaded with their\n"
                      "edges, from one camera that frames the model, into a PNG; offscreen, no display needed.\n"
                      "  --size WxH             pixels of each level's picture (default 480x480)\n"
                      "  --up x|y|z             the model's up axis (default y)\n"
                      "  --turn DEG, --tilt DEG camera turned around the model and looking down (30, 15)\n"
                      "\n"
                      "Limits: each file is read, converted and drawn in a worker process of its own, stopped with\n"
                      "a message of its own when it goes past a limit; a worker that crashes while reading is\n"
                      "reported as a damaged file. The other files go on.\n"
                      "  --time-limit S         seconds per file (default 120)\n"
                      "  --memory-limit MIB     resident memory per worker (default: three quarters of the\n"
                      "                         machine's memory shared among the jobs, 512 to 4096 MiB)\n"
                      "\n";

// Returns the exit status for a wrong command line, so that a command can end with `return
// Usage(...)`. Convert and Render call it only before they touch the output folder.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "qxpm: %s\n(qxpm --help shows the commands)\n", problem.c_str());
    return 2;
}

// Goes by the first four bytes, not by the file's extension. A file that cannot be opened or is
// shorter than four bytes gives false; Render then hands it to ImportMesh, whose message tells
// what is wrong.
bool IsQxpmFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char magic[4] = {};
    const bool is = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, kQxpmMagic, 4) == 0;
    std::fclose(f);
    return is;
}

// --time-limit and --memory-limit as given; what is left out takes its default for the jobs.
struct LimitFlags {
    // Empty means the flag was not given, which has to differ from 0, since 0 means no limit in
    // WorkerLimits.
    std::optional<double> seconds;
    std::optional<uint64_t> mebibytes;

    // Called after all flags are parsed, because the default memory share depends on the number of
    // jobs, and --jobs may come after the limit flags.
    WorkerLimits Resolve(unsigned jobs) const
    {
        WorkerLimits limits = DefaultWorkerLimits(jobs);
        if (seconds)
            limits.seconds = *seconds;
        // MiB to bytes. TakeCommonFlag lets through at most 2^24 MiB, so the shift ends at 2^44
        // and cannot overflow.
        if (mebibytes)
            limits.bytes = *mebibytes << 20;
        return limits;
    }
};

// The flags of convert and render: --levels, the nine parameters and the worker's limits.
// Returns 1 when `argv[i]` (and its value) was taken, 0 when it is not one of them, -1 after
// a usage error.
int TakeCommonFlag(int argc, char** argv, int* i, std::vector<LevelRequest>* levels, ParameterFlags* flags,
                   LimitFlags* limits, std::string* error)
{
    // `error` must be empty on entry, as the parameter flags below are judged by whether it was
    // filled; the callers pass a fresh string for each argument. When a value is taken, *i is left
    // on it, and the caller's own ++i then moves past it.
    const std::string flag = argv[*i];
    // Null when the flag is the last argument; each branch has to allow for that.
    const char* value = *i + 1 < argc ? argv[*i + 1] : nullptr;
    if (flag == "--levels") {
        if (!value) {
            *error = "--levels needs a list such as 100%,25%,1000";
            return -1;
        }
        ++*i;
        return ParseLevelList(value, levels, error) ? 1 : -1;
    }
    if (flag == "--time-limit" || flag == "--memory-limit") {
        const bool time = flag == "--time-limit";
        char* end = nullptr;
        const double v = value ? std::strtod(value, &end) : 0;
        // The test for a missing value comes first, because `end` is still null then and must not
        // be followed. *end refuses "120s" and end == value refuses an empty text. The range is
        // written as what must hold and then negated, so that NaN, which fails every comparison,
        // is refused as well. A limit of 0 is refused too, so the command line cannot switch a
        // limit off.
        if (!value || *end || end == value || !(time ? v > 0 && v <= 1e6 : v >= 64 && v <= 1 << 24)) {
            *error = time ? "--time-limit needs a number of seconds above 0"
                          : "--memory-limit needs a number of MiB from 64 to 16777216";
            return -1;
        }
        ++*i;
        // A fraction of a MiB is dropped: 100.5 becomes 100. Seconds keep theirs.
        if (time)
            limits->seconds = v;
        else
            limits->mebibytes = (uint64_t)v;
        return 1;
    }
    // False means that the flag is not a parameter either, and the caller goes on to its own
    // flags. True with a filled error means a parameter with a wrong value.
    if (!ParseParameterFlag(flag, value, flags, error))
        return 0;
    ++*i;
    return error->empty() ? 1 : -1;
}

// Works in three steps: parse and check the whole command line, prepare the output folder and find
// name clashes, then run one worker for each file. Nothing is written to disk in the first step,
// so a wrong flag at the end of a long command leaves no half-done batch.
int Convert(int argc, char** argv)
{
    ConvertOptions options;
    std::vector<std::string> files;
    // sysconf gives -1 when it cannot tell the number of cores; one job is used then.
    long jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    LimitFlags limits;
    // argv[0] is the program and argv[1] the command, so the flags start at 2.
    for (int i = 2; i < argc; ++i) {
        std::string error;
        const int taken = TakeCommonFlag(argc, argv, &i, &options.levels, &options.flags, &limits, &error);
        if (taken < 0)
            return Usage(error);
        if (taken)
            continue;
        const std::string arg = argv[i];
        // Checked once here for the flags that take a value, so that the ++i in their branches
        // below stays inside argv.
        if ((arg == "--out" || arg == "--jobs" || arg == "--crease-angle") && i + 1 == argc)
            return Usage(arg + " needs a value");
        if (arg == "--out") {
            options.out_dir = argv[++i];
        } else if (arg == "--ply" || arg == "--glb" || arg == "--gltf") {
            const LevelFormat format = arg == "--ply" ? LevelFormat::Ply
                : arg == "--glb"                      ? LevelFormat::Glb
                                                      : LevelFormat::Gltf;
            // Obj stands for no format chosen yet, since no flag sets it. Giving the same format
            // twice is accepted; --ply followed by --glb is not.
            if (options.format != LevelFormat::Obj && options.format != format)
                return Usage("convert writes one level format: --ply, --glb or --gltf");
            options.format = format;
        } else if (arg == "--no-figures") {
            options.figures = false;
        } else if (arg == "--crease-angle") {
            char* end;
            const float degrees = std::strtof(argv[++i], &end);
            // *end refuses trailing text such as "45deg", and the negated range refuses NaN.
            if (*end || !(degrees >= 0 && degrees <= 180))
                return Usage("--crease-angle needs a number of degrees from 0 to 180");
            options.crease_angle = degrees;
        } else if (arg == "--jobs") {
            char* end;
            jobs = std::strtol(argv[++i], &end, 10);
            if (*end || jobs < 1 || jobs > 256)
                return Usage("--jobs needs a number from 1 to 256");
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is not taken for a flag; it goes on as a file name.
            return Usage("convert does not know " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        return Usage("convert needs at least one mesh file");
    // Checked after the loop, because --no-figures may come before or after --levels.
    for (const LevelRequest& request : options.levels)
        if (request.distance && !options.figures)
            return Usage("--levels with a distance (eP%) measures the levels; it does not go with --no-figures");
    // A glTF file holds nothing but its levels, so it needs some; for OBJ and PLY an empty list
    // means that no level files are written. The list is a constant, so its error is not looked
    // at.
    if (options.levels.empty() && (options.format == LevelFormat::Glb || options.format == LevelFormat::Gltf)) {
        std::string unused;
        ParseLevelList("100%,30%,10%,3%", &options.levels, &unused);
    }
    std::error_code made;
    std::filesystem::create_directories(options.out_dir, made);
    // Whether the folder is there decides, not the error code, so a folder that already existed is
    // fine. The code only supplies the reason for the message.
    if (!std::filesystem::is_directory(options.out_dir)) {
        std::fprintf(stderr, "qxpm: cannot make the output folder %s: %s\n", options.out_dir.c_str(),
                     made.message().c_str());
        return 1;
    }
    // Temporaries of an earlier run that was killed in this folder; never under a final name.
    RemoveLeftovers(options.out_dir);

    // Two inputs of one name would write the same outputs: the later ones are refused.
    std::map<std::string, std::string> first_of_name;
    // One text for each file, empty when there is no clash. The worker of a clashing file returns
    // it as its failure, so that the file is reported and counted like any other refused one.
    std::vector<std::string> clash(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        // try_emplace leaves an existing entry alone, so the map keeps the first file of each
        // name, and each later one is told about that first file. The check has to come before the
        // workers start, as they run side by side and could not see each other's outputs.
        auto [it, fresh] = first_of_name.try_emplace(OutputName(files[i]), files[i]);
        if (!fresh)
            clash[i] =
                "its outputs would overwrite those of " + it->second + " (same name); convert it into another --out";
    }

    // A mesh cut into parts converts them in workers of its own, sharing the jobs left over.
    options.part_jobs = (unsigned)std::max<long>(1, jobs / std::min<long>(jobs, (long)files.size()));
    // With 16 jobs, 4 files get 16 / 4 = 4 each and 6 files get 2; with 8 jobs, 100 files get 8 /
    // 8 = 1 and a single file gets all 8. The divisor is at least 1, since there is at least one
    // file and one job.
    options.measure_threads = options.part_jobs;  // the cores the other files leave
    ProgressBar bar(files.size());
    std::vector<std::string> refused;
    const unsigned workers = (unsigned)std::min<long>(jobs, (long)files.size());
    // The memory share is worked out for all the jobs, not for the workers started here: 4 files
    // with 16 jobs start 4 workers, but each may start 4 more for its parts, and these need room
    // too.
    RunInWorkers(
        files.size(), workers, limits.Resolve((unsigned)jobs),
        [&](size_t i, const ReportStage& report) {
            // This runs in the forked worker. It sees the files, options and clashes as they were
            // at the fork, and what it changes in memory is lost; only the result and the stage
            // reports go back through the pipe.
            WorkResult result;
            if (!clash[i].empty())
                result.message = clash[i];
            else
                result.ok = ConvertFile(files[i], options, &result.message, report);
            return result;
        },
        [&](size_t i, const WorkResult& result) {
            // This runs in the parent, for one result at a time, so `refused` and the bar need no
            // lock.
            if (!result.ok)
                refused.push_back(files[i]);
            bar.Done(result.ok ? stdout : stderr,
                     (result.ok ? "" : "qxpm: ") + files[i] + ": " + (result.ok ? "" : "error: ") + result.message);
        });
    // A single file has already said everything on its own line.
    if (files.size() > 1) {
        // In the order given, whatever order the workers ended in.
        std::string which;
        for (const std::string& file : files)
            if (std::find(refused.begin(), refused.end(), file) != refused.end())
                which += (which.empty() ? " (" : ", ") + file;
        std::fprintf(refused.empty() ? stdout : stderr, "qxpm: %zu files: %zu converted, %zu refused%s\n", files.size(),
                     files.size() - refused.size(), refused.size(), which.empty() ? "" : (which + ")").c_str());
    }
    return refused.empty() ? 0 : 1;
}

// Works in this process, without a worker or its limits. It prints the header and a table of
// levels counted from the splits; only with --levels does it build and measure levels.
int Info(int argc, char** argv)
{
    std::vector<LevelRequest> levels;
    std::string error;
    // The order is fixed: the file first, then --levels and its list, which makes exactly five
    // arguments.
    if (argc == 5 && std::string(argv[3]) == "--levels") {
        if (!ParseLevelList(argv[4], &levels, &error))
            return Usage(error);
    } else if (argc != 3) {
        return Usage("info takes one .qxpm file and --levels");
    }
    ProgressiveMesh pm;
    if (!ReadQxpm(argv[2], &pm, &error)) {
        std::fprintf(stderr, "qxpm: %s: error: %s\n", argv[2], error.c_str());
        return 1;
    }
    const Parameters& p = pm.parameters;
    std::printf("%s: qxpm version %u\n", argv[2], kQxpmVersion);
    std::printf("  vertices        %u\n", pm.VertexCount());
    std::printf("  triangles       %u (%zu index entries)\n", pm.TriangleCount(), pm.indices.size());
    std::printf("  texture pairs   %u per vertex\n", pm.uv_count);
    std::printf("  coarsest level  %u vertices, %u index entries (min_vertices %u)\n", pm.CoarsestVertexCount(),
                pm.coarse_index_count, pm.min_vertices);
    std::printf("  splits          %zu, fixes %zu\n", pm.splits.size(), pm.fixes.size());
    std::printf("  parameters      uv_count %u, uv_mask 0x%x, min_vertex_count %u, uv_power %g,\n"
                "                  length_power %g, curvature_power %g, border_angle %g,\n"
                "                  border_tolerance %g, max_keep_ratio %g\n",
                p.uv_count, p.uv_mask, p.min_vertex_count, p.uv_power, p.length_power, p.curvature_power,
                p.border_angle, p.border_tolerance, p.max_keep_ratio);
    std::printf("  round trip      ok (refined by every split, coarsened by every split)\n");
    std::printf("  levels          vertices  triangles\n");
    // Triangle counts follow from the splits alone: each adds its new triangles.
    size_t triangles = pm.coarse_index_count / 3;
    const uint32_t coarsest = pm.CoarsestVertexCount();
    std::vector<uint32_t> shown;
    // Rounded to the nearest count and raised to the coarsest level. For 1000 vertices and a
    // coarsest level of 50 this gives 50, 50, 100, 300 and 1000. Repeats do no harm, as the list
    // is only searched.
    for (double percent : {1.0, 3.0, 10.0, 30.0, 100.0})
        shown.push_back(std::max(coarsest, (uint32_t)(pm.VertexCount() * percent / 100 + 0.5)));
    std::printf("  %25u %10zu\n", coarsest, triangles);
    // A split adds one vertex, so k is the vertex count after split s. It is raised before the
    // search, which keeps the coarsest level, printed above, from being printed again. In the
    // example above the rows are 50, 100, 300 and 1000.
    for (uint32_t s = 0, k = coarsest; s < pm.splits.size(); ++s) {
        triangles += pm.splits[s].new_triangles;
        ++k;
        if (std::find(shown.begin(), shown.end(), k) != shown.end())
            std::printf("  %25u %10zu\n", k, triangles);
    }
    // Left here because measuring needs the surface of each level, which costs far more than the
    // table above.
    if (levels.empty())
        return 0;
    // The whole mesh is the input's surface: the same positions and triangles.
    const std::vector<ProgressiveMesh> pms(1, pm);
    // No other workers run beside info, so the measuring may use every core.
    const LevelMeasure measure(SurfaceOf(ExtractLevel(pm, pm.VertexCount())),
                               (unsigned)std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("  levels asked    vertices  triangles  distance from the whole mesh, gaps (of the diagonal)\n");
    // The requests by distance are settled first, with the help of the measure; ResolveLevels then
    // turns the list into vertex counts between the coarsest level and the whole mesh.
    for (uint32_t k : ResolveLevels(ResolveDistanceLevels(levels, pms, measure), coarsest, pm.VertexCount())) {
        const Level level = ExtractLevel(pm, k);
        std::printf("  %25u %10u  %s\n", k, level.TriangleCount(),
                    FiguresText(measure.Measure(SurfaceOf(level), k)).c_str());
    }
    return 0;
}

// Parses the flags, then does all the work in one worker, so that a damaged file or a limit ends
// in an ordinary error message. The picture reaches the disk from the worker; this process gets
// only the text to print.
int Render(int argc, char** argv)
{
    std::vector<LevelRequest> levels;
    std::string unused;
    // The default is set before the flags are read, so `levels` is filled even when --levels is
    // not given.
    ParseLevelList("100%,30%,10%,3%", &levels, &unused);
    ParameterFlags flags;
    LimitFlags limits;
    RenderOptions view;
    std::string input, output;
    for (int i = 2; i < argc; ++i) {
        std::string error;
        const int taken = TakeCommonFlag(argc, argv, &i, &levels, &flags, &limits, &error);
        if (taken < 0)
            return Usage(error);
        if (taken)
            continue;
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        const bool takes_value = arg == "-o" || arg == "--size" || arg == "--up" || arg == "--turn" || arg == "--tilt";
        // Makes the ++i in the branches below stay inside argv.
        if (takes_value && !has_value)
            return Usage(arg + " needs a value");
        if (arg == "-o") {
            output = argv[++i];
        } else if (arg == "--size") {
            unsigned w = 0, h = 0;
            char extra;
            // The %c catches anything after the height: "480x480" fills two fields and passes,
            // "480x480px" fills three and "480" only one, and both are refused.
            if (std::sscanf(argv[++i], "%ux%u%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 4096 || h > 4096)
                return Usage("--size needs WIDTHxHEIGHT, each from 64 to 4096");
            view.panel_width = w;
            view.panel_height = h;
        } else if (arg == "--up") {
            const std::string up = argv[++i];
            if (up != "x" && up != "y" && up != "z")
                return Usage("--up needs x, y or z");
            view.up = up[0];
        } else if (arg == "--turn" || arg == "--tilt") {
            char* end;
            const float degrees = std::strtof(argv[++i], &end);
            // Any finite angle will do, a negative one too; "nan" and "inf", which strtof accepts,
            // are refused.
            if (*end || !std::isfinite(degrees))
                return Usage(arg + " needs a number of degrees");
            (arg == "--turn" ? view.turn : view.tilt) = degrees;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("render does not know " + arg);
        } else if (input.empty()) {
            input = arg;
        } else {
            return Usage("render takes one mesh or .qxpm file");
        }
    }
    if (input.empty() || output.empty())
        return Usage("render needs a mesh or .qxpm file and -o PICTURE.png");
    // Counts the requests as given, before any of them is turned into a vertex count, so it fails
    // before the mesh is read.
    if (levels.size() > 16)
        return Usage("render draws at most 16 levels");

    // A bare file name has no parent path; its folder is the current one.
    const std::string picture_folder = std::filesystem::path(output).parent_path().string();
    RemoveLeftovers(picture_folder.empty() ? "." : picture_folder);
    // The mesh is read, converted and drawn in a guarded worker, as convert's are.
    WorkResult outcome;
    // With a count of 1 the last function is called exactly once before this returns, so `outcome`
    // is set by the time it is read below.
    RunInWorkers(
        1, 1, limits.Resolve(1),
        [&](size_t, const ReportStage& report) {
            ProgressiveMesh pm;
            IndexedMesh mesh;
            Parameters parameters;
            WorkResult result;
            // Reported before the file is opened, so that a crash in the importer is told as a
            // damaged file. Each later stage is likewise reported before its work starts.
            report(WorkStage::Reading);
            const bool qxpm = IsQxpmFile(input);
            // A .qxpm file fills `pm` directly; any other file fills `mesh`, which the next stage
            // turns into `pm`. From there on both kinds go the same way.
            if (qxpm ? !ReadQxpm(input, &pm, &result.message) : !ImportMesh(input, &mesh, &result.message))
                return result;
            report(WorkStage::Converting);
            Image picture;
            // The parameters are resolved after the import because they depend on the mesh. For a
            // .qxpm file this is skipped, so the parameter flags have no effect on it.
            if (!qxpm &&
                (!ResolveParameters(flags, mesh, &parameters, &result.message) ||
                 !ConvertMesh(mesh, parameters, &pm, &result.message)))
                return result;
            report(WorkStage::Measuring);
            const std::vector<ProgressiveMesh> pms(1, pm);
            // The yardstick is the whole mesh, not the file as read, so the captions give each
            // level's distance from the full level.
            const LevelMeasure measure(SurfaceOf(ExtractLevel(pm, pm.VertexCount())),
                                       (unsigned)std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
            const std::vector<uint32_t> counts =
                ResolveLevels(ResolveDistanceLevels(levels, pms, measure), pm.CoarsestVertexCount(), pm.VertexCount());
            // One caption for each entry of `counts`, in the same order.
            std::vector<std::string> captions;
            for (uint32_t k : counts)
                captions.push_back(FiguresText(measure.Measure(SurfaceOf(ExtractLevel(pm, k)), k)));
            if (!RenderLevels(pm, counts, view, &picture, &result.message, captions))
                return result;
            report(WorkStage::Writing);
            if (!WritePng(output, picture, &result.message))
                return result;
            // Only the two numbers go through the fixed buffer; the output path can be of any
            // length and is joined on as a string.
            char text[256];
            std::snprintf(text, sizeof text, "%u vertices, %u triangles -> ", pm.VertexCount(), pm.TriangleCount());
            result.message =
                text + output + " (" + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ")";
            // Set last: `ok` starts as false, so each early return above is a failure with the
            // message its step left.
            result.ok = true;
            return result;
        },
        [&](size_t, const WorkResult& result) { outcome = result; });
    // Also covers a worker that crashed or was stopped, for which RunInWorkers made the message
    // itself.
    if (!outcome.ok) {
        std::fprintf(stderr, "qxpm: %s: error: %s\n", input.c_str(), outcome.message.c_str());
        return 1;
    }
    std::printf("%s: %s\n", input.c_str(), outcome.message.c_str());
    return 0;
}

}  // namespace

// Picks the command and returns its exit status. Without an argument the command is empty, matches
// nothing and ends in the usage text with status 2.
int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "convert")
        return Convert(argc, argv);
    if (command == "info")
        return Info(argc, argv);
    if (command == "render")
        return Render(argc, argv);
    // Help that was asked for is a success and goes to stdout, where it can be piped; the same
    // text after an unknown command goes to stderr.
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s%s", kUsage, kParameterHelp);
        std::printf("\nExit status: 0 when all is done, 1 when a file failed, 2 for a wrong command line.\n");
        return 0;
    }
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
