// qxProgressive beside its literal reference implementation and beside meshoptimizer's
// simplifier, on meshes at the index buffer's limit (about 65536 indices) and at a quarter
// and a sixteenth of it: an open grid with two texture pairs, a closed sphere, a noisy
// terrain, and the real test meshes; and on meshes with high-degree vertices: closed flat
// fans of 2,000 and 4,000 triangles around one vertex, an open one of 21,845 (the format's
// limit; a closed one would need one split to rewrite 21,845 corners, and is refused), a
// cone's tip in 4,000 and in 21,845 triangles (and the latter with one corner that is not a
// number, for the library alone), and a random soup of 2,000 vertices and 20,000 triangles.
//
// Every Literal/... benchmark of a generated mesh runs once, of a real mesh three times (it
// is n^2, and far worse on a high-degree vertex, so only the regular meshes have one).
// Meshopt/... simplifies the mesh with meshopt_simplify in one go down to the index count of
// the library's coarsest level (one level, with its own error metric, where the library
// orders every vertex); MeshoptLevels/... (the real meshes and the generated ones at the
// limit) builds eight levels down to the same count, each from the previous one, the index
// counts in a geometric series. The Library/... benchmark of the same mesh, run after them,
// reports:
//   x_literal   the literal implementation's time divided by the library's;
//   x_meshopt   the library's time divided by meshopt_simplify's (lower is better);
//   x_meshopt8  the library's time divided by that of meshoptimizer's eight levels;
//   fastest_ms  the library's fastest conversion;
//   x_regular   for a high-degree mesh, the library's time divided by its time on a regular
//               grid of about the same index count;
//   peak_bytes  the most heap the library held during one conversion, measured in a child
//               process forked before any conversion, so that no storage kept from an
//               earlier mesh hides what a first conversion needs;
//   same_tables 1 when both produced identical tables.
// The ratios compare the fastest iteration of each side, so that the pauses of a shared
// machine do not decide them; the Time column is the mean.
// A Literal/... benchmark reports its own peak_bytes. The BigO rows fit the library's times
// over the three sizes of each generated mesh.
#include "TestMeshes.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>

// ---- heap accounting: every allocation carries its size in front ----

namespace {

std::atomic<size_t> g_live_bytes{0};
std::atomic<size_t> g_peak_bytes{0};
constexpr size_t kHeader = 16;  // keeps the default new alignment

void* Allocate(size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
        throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t live = g_live_bytes.fetch_add(size) + size;
    size_t peak = g_peak_bytes.load();
    while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live)) {}
    return static_cast<char*>(block) + kHeader;
}

void Release(void* p)
{
    if (p == nullptr)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    g_live_bytes.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

// Peak heap above what was live when the measurement started.
struct HeapWatch {
    size_t base;
    HeapWatch() : base(g_live_bytes.load()) { g_peak_bytes.store(base); }
    size_t Peak() const { return g_peak_bytes.load() - base; }
};

// Seconds since `start`, by the steady clock.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}

// ---- meshes ----

namespace {

struct MeshCase {
    std::string name;
    TestMesh mesh;
    Parameters params;
    std::string regular;  // for a high-degree mesh: the grid of about its index count
};

// The mesh of a family with about `indices` indices.
TestMesh MakeMesh(const std::string& family, uint32_t indices)
{
    if (family == "sphere") {
        uint32_t d = 1;
        while (36 * (d + 1) * (d + 1) <= indices)
            ++d;
        return Sphere(d, 0, 8, 0.0f);
    }
    uint32_t side = 1;
    while (6 * (side + 1) * (side + 1) <= indices)
        ++side;
    if (family == "grid")
        return Grid(side, side, 2, 1, 0.3f, 0.0f, false);
    return Terrain(side, side, 0, 9, 10.0f);
}

// Every pair in the cost, and the border of the figures measured so far (90 degrees and a
// tolerance of 1, more lenient than qxpm's 150 degrees), so that they stay comparable.
Parameters ParamsFor(const TestMesh& mesh)
{
    Parameters p;
    p.uv_count = mesh.uv_pairs;
    p.uv_mask = 0xFFFFFFFFu;
    p.border_angle = 90.0f;
    p.border_tolerance = 1.0f;
    return p;
}

std::map<std::string, MeshCase> g_cases;
std::map<std::string, double> g_literal_seconds;
std::map<std::string, uint64_t> g_literal_checksum;
std::map<std::string, size_t> g_library_peak;
std::map<std::string, double> g_meshopt_seconds;
std::map<std::string, double> g_meshopt_levels_seconds;
std::map<std::string, double> g_regular_seconds;  // the library on a regular grid

// Create the vertices and convert, through the exported functions.
Tables ConvertWithLibrary(const MeshCase& c)
{
    return RunLibrary(c.mesh, c.params);
}

// The case of a benchmark: its family, with the index count as the argument when it has one.
std::string KeyOf(const benchmark::State& state, const std::string& family)
{
    return state.range(0) != 0 ? family + "/" + std::to_string(state.range(0)) : family;
}

void LiteralBenchmark(benchmark::State& state, const std::string& family)
{
    const std::string key = KeyOf(state, family);
    const MeshCase& c = g_cases.at(key);
    Tables tables;
    size_t peak = 0;
    double seconds = INFINITY;  // the fastest conversion
    for (auto _ : state) {
        const HeapWatch watch;
        const auto start = std::chrono::steady_clock::now();
        tables = RunLiteral(c.mesh, c.params);
        seconds = std::min(seconds, SecondsSince(start));
        peak = watch.Peak();
    }
    g_literal_seconds[key] = seconds;
    g_literal_checksum[key] = Checksum(tables);
    state.counters["indices"] = (double)c.mesh.indices.size();
    state.counters["vertices"] = c.mesh.VertexCount();
    state.counters["peak_bytes"] = (double)peak;
    state.SetComplexityN((int64_t)c.mesh.indices.size());
}

// meshopt_simplify down to the library's coarsest level; its buffers are made before timing.
void MeshoptBenchmark(benchmark::State& state, const std::string& family)
{
    const std::string key = KeyOf(state, family);
    const MeshCase& c = g_cases.at(key);
    const Tables library = ConvertWithLibrary(c);
    const size_t target = library.result > 0 ? (size_t)library.result : 0;
    const std::vector<unsigned int> indices(c.mesh.indices.begin(), c.mesh.indices.end());
    std::vector<unsigned int> destination(indices.size());
    size_t reached = 0;
    double fastest = INFINITY;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(reached = meshopt_simplify(destination.data(), indices.data(), indices.size(),
                                                            c.mesh.xyz.data(), c.mesh.VertexCount(), 3 * sizeof(float),
                                                            target, FLT_MAX, 0, nullptr));
        fastest = std::min(fastest, SecondsSince(start));
    }
    g_meshopt_seconds[key] = fastest;
    state.counters["indices"] = (double)indices.size();
    state.counters["target_indices"] = (double)target;
    state.counters["reached_indices"] = (double)reached;
}

// meshopt_simplify eight times, each level from the previous one, the targets a geometric
// series from the whole buffer down to the library's coarsest level; buffers made before
// timing, the input copied in before each run's clock starts.
constexpr int kMeshoptLevels = 8;

void MeshoptLevelsBenchmark(benchmark::State& state, const std::string& family)
{
    const std::string key = KeyOf(state, family);
    const MeshCase& c = g_cases.at(key);
    const Tables library = ConvertWithLibrary(c);
    const size_t target = library.result > 0 ? (size_t)library.result : 0;
    const std::vector<unsigned int> indices(c.mesh.indices.begin(), c.mesh.indices.end());
    std::vector<size_t> targets;
    const double step = std::pow((double)std::max<size_t>(target, 3) / (double)indices.size(), 1.0 / kMeshoptLevels);
    for (int level = 1; level < kMeshoptLevels; ++level)
        targets.push_back((size_t)((double)indices.size() * std::pow(step, level)));
    targets.push_back(target);
    std::vector<unsigned int> from(indices.size()), to(indices.size());
    size_t reached = 0;
    double fastest = INFINITY;
    for (auto _ : state) {
        std::copy(indices.begin(), indices.end(), from.begin());
        const auto start = std::chrono::steady_clock::now();
        reached = indices.size();
        for (const size_t level_target : targets) {
            reached = meshopt_simplify(to.data(), from.data(), reached, c.mesh.xyz.data(), c.mesh.VertexCount(),
                                       3 * sizeof(float), level_target, FLT_MAX, 0, nullptr);
            std::swap(from, to);
        }
        benchmark::DoNotOptimize(from.data());
        fastest = std::min(fastest, SecondsSince(start));
    }
    g_meshopt_levels_seconds[key] = fastest;
    state.counters["indices"] = (double)indices.size();
    state.counters["target_indices"] = (double)target;
    state.counters["reached_indices"] = (double)reached;
}

void LibraryBenchmark(benchmark::State& state, const std::string& family)
{
    const std::string key = KeyOf(state, family);
    const MeshCase& c = g_cases.at(key);
    Tables tables;
    double seconds = INFINITY;  // the fastest conversion
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tables = ConvertWithLibrary(c));
        seconds = std::min(seconds, SecondsSince(start));
    }
    if (tables.result < 0)
        state.SkipWithError("the mesh was refused");
    state.counters["indices"] = (double)c.mesh.indices.size();
    state.counters["vertices"] = c.mesh.VertexCount();
    state.counters["peak_bytes"] = (double)g_library_peak[key];
    state.counters["fastest_ms"] = 1000.0 * seconds;
    const auto literal = g_literal_seconds.find(key);
    if (literal != g_literal_seconds.end()) {
        state.counters["x_literal"] = literal->second / seconds;
        state.counters["same_tables"] = g_literal_checksum[key] == Checksum(tables) ? 1 : 0;
    }
    const auto meshopt = g_meshopt_seconds.find(key);
    if (meshopt != g_meshopt_seconds.end() && meshopt->second > 0.0)
        state.counters["x_meshopt"] = seconds / meshopt->second;
    const auto levels = g_meshopt_levels_seconds.find(key);
    if (levels != g_meshopt_levels_seconds.end() && levels->second > 0.0)
        state.counters["x_meshopt8"] = seconds / levels->second;
    if (!c.regular.empty()) {
        double& regular = g_regular_seconds[c.regular];
        if (regular == 0.0) {
            const MeshCase& grid = g_cases.at(c.regular);
            regular = INFINITY;
            for (int run = 0; run < 5; ++run) {
                const auto grid_start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(ConvertWithLibrary(grid));
                regular = std::min(regular, SecondsSince(grid_start));
            }
        }
        state.counters["x_regular"] = seconds / regular;
    }
    state.SetComplexityN((int64_t)c.mesh.indices.size());
}

// One conversion in a child process that has converted nothing before.
size_t FreshPeak(const MeshCase& c)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const HeapWatch watch;
        const Tables tables = ConvertWithLibrary(c);
        // What the library holds, without the copies of the tables kept here.
        size_t peak = watch.Peak();
        const size_t copies =
            (tables.permutation.capacity() + tables.fixes.capacity() + tables.buffer.capacity()) * sizeof(uint16_t) +
            tables.splits.capacity() * sizeof(Vsplit);
        peak = peak > copies ? peak - copies : 0;
        ssize_t written = write(fds[1], &peak, sizeof peak);
        _exit(written == (ssize_t)sizeof peak ? 0 : 1);
    }
    close(fds[1]);
    size_t peak = 0;
    if (read(fds[0], &peak, sizeof peak) != (ssize_t)sizeof peak)
        peak = 0;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return peak;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);

    std::vector<std::string> keys;
    for (const char* family : {"grid", "sphere", "terrain"}) {
        std::vector<std::string> family_keys;
        for (uint32_t indices : {4096u, 16384u, 65536u}) {
            const std::string key = std::string(family) + "/" + std::to_string(indices);
            TestMesh mesh = MakeMesh(family, indices);
            const Parameters params = ParamsFor(mesh);
            g_cases[key] = {key, std::move(mesh), params, ""};
            family_keys.push_back(key);
        }
        keys.insert(keys.end(), family_keys.begin(), family_keys.end());
    }
    TestMesh homer, polygon;
    if (LoadOff(MeshPath("homer.off"), homer)) {
        SetPairs(homer, 1, 1);
        g_cases["homer.off"] = {"homer.off", homer, ParamsFor(homer), ""};
        keys.push_back("homer.off");
    }
    if (LoadOff(MeshPath("polygon_mesh.off"), polygon)) {
        const TestMesh cropped = Crop(polygon, 16344, 65536 / 3);
        g_cases["polygon_mesh.off/65535"] = {"polygon_mesh.off/65535", cropped, ParamsFor(cropped), ""};
        keys.push_back("polygon_mesh.off/65535");
    }
    // High-degree vertices, each beside a regular grid of about its index count.
    const std::vector<std::string> hubs = {"fan/2000", "fan/4000", "fan/21845", "cone/4000", "cone/21845", "soup/2000"};
    // And a cone's tip with one corner that is not a number, in the middle of its triangles,
    // for the library alone.
    const std::string nan_hub = "cone/21845/nan";
    auto add_hub = [&](const std::string& key, TestMesh mesh) {
        const std::string regular = "regular/" + std::to_string(mesh.indices.size());
        if (!g_cases.count(regular)) {
            TestMesh grid = MakeMesh("grid", (uint32_t)mesh.indices.size());
            g_cases[regular] = {regular, grid, ParamsFor(grid), ""};
        }
        g_cases[key] = {key, std::move(mesh), Parameters{}, regular};
        g_cases[key].params = ParamsFor(g_cases[key].mesh);
        keys.push_back(key);
    };
    add_hub("fan/2000", Hub(2000, 0.0f, true, 0));
    add_hub("fan/4000", Hub(4000, 0.0f, true, 0));
    add_hub("fan/21845", Hub(21846, 0.0f, false, 0));  // open: a closed one needs a split of 21,845 fixes
    add_hub("cone/4000", Hub(4000, 0.5f, true, 0));
    add_hub("cone/21845", Hub(21846, 0.5f, false, 0));
    TestMesh nan_cone = Hub(21846, 0.5f, false, 0);
    nan_cone.xyz[3 * 10000 + 1] = NAN;
    add_hub(nan_hub, std::move(nan_cone));
    add_hub("soup/2000", Soup(2000, 20000, 0, 5));
    for (const std::string& key : keys)
        g_library_peak[key] = FreshPeak(g_cases.at(key));

    // Literal first, so that each library run can report the ratio.
    const char* families[] = {"grid", "sphere", "terrain"};
    const std::vector<std::string> files = {"homer.off", "polygon_mesh.off/65535"};
    for (const char* family : families)
        benchmark::RegisterBenchmark((std::string("Literal/") + family).c_str(), LiteralBenchmark, std::string(family))
            ->Arg(4096)
            ->Arg(16384)
            ->Arg(65536)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oNSquared);
    for (const std::string& file : files)
        if (g_cases.count(file))
            benchmark::RegisterBenchmark(("Literal/" + file).c_str(), LiteralBenchmark, file)
                ->Arg(0)
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    for (const char* family : families)
        benchmark::RegisterBenchmark((std::string("Meshopt/") + family).c_str(), MeshoptBenchmark, std::string(family))
            ->Arg(4096)
            ->Arg(16384)
            ->Arg(65536)
            ->Unit(benchmark::kMillisecond);
    for (const std::string& key : files)
        if (g_cases.count(key))
            benchmark::RegisterBenchmark(("Meshopt/" + key).c_str(), MeshoptBenchmark, key)
                ->Arg(0)
                ->Unit(benchmark::kMillisecond);
    for (const std::string& key : hubs)
        benchmark::RegisterBenchmark(("Meshopt/" + key).c_str(), MeshoptBenchmark, key)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond);
    for (const char* family : families)
        benchmark::RegisterBenchmark((std::string("MeshoptLevels/") + family).c_str(), MeshoptLevelsBenchmark,
                                     std::string(family))
            ->Arg(65536)
            ->Unit(benchmark::kMillisecond);
    for (const std::string& key : files)
        if (g_cases.count(key))
            benchmark::RegisterBenchmark(("MeshoptLevels/" + key).c_str(), MeshoptLevelsBenchmark, key)
                ->Arg(0)
                ->Unit(benchmark::kMillisecond);
    for (const char* family : families)
        benchmark::RegisterBenchmark((std::string("Library/") + family).c_str(), LibraryBenchmark, std::string(family))
            ->Arg(4096)
            ->Arg(16384)
            ->Arg(65536)
            ->Unit(benchmark::kMillisecond)
            ->Complexity(benchmark::oNLogN);
    for (const std::string& file : files)
        if (g_cases.count(file))
            benchmark::RegisterBenchmark(("Library/" + file).c_str(), LibraryBenchmark, file)
                ->Arg(0)
                ->Unit(benchmark::kMillisecond);
    for (const std::string& key : hubs)
        benchmark::RegisterBenchmark(("Library/" + key).c_str(), LibraryBenchmark, key)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Library/" + nan_hub).c_str(), LibraryBenchmark, nan_hub)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
