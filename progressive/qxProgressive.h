/*
 * qxProgressive: turns one indexed triangle mesh at a time into a progressive mesh.
 *
 * Calling order for one mesh:
 *   1. PM_Init with the reduction parameters (also forgets any vertices made before);
 *   2. PM_CreateVertex once per vertex, in vertex-buffer order, index 0, 1, 2, ...;
 *   3. PM_Convert once with the triangle index buffer, which it rewrites in place;
 *   4. read *result, its three arrays and the rewritten buffer. They stay valid until the
 *      next PM_Init or PM_Convert. After a successful PM_Convert the next mesh may start at
 *      step 2 with the same parameters.
 *
 * All state is library-global: one mesh and one caller at a time.
 * The header is plain C; C++ callers also get the records' member functions.
 */
#ifndef QX_PROGRESSIVE_H
#define QX_PROGRESSIVE_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(QX_PROGRESSIVE_BUILD)
#define PM_API __declspec(dllexport)
#else
#define PM_API __declspec(dllimport)
#endif
#define PM_CALL __cdecl
#else
#define PM_API __attribute__((visibility("default")))
#define PM_CALL
#endif

#ifdef __cplusplus
#include <cmath>
#endif

/* The records are plain structures. In C++ their copy assignment (the implicit one) copies
 * every field and returns the assigned record; a copied PM_Result points to the same arrays.
 * qxProgressive.dll also exports the members (the three assignments and P_UV::dist) for
 * Windows callers whose own header imports the classes; this header keeps them inline. */

/* One texture-coordinate pair. */
typedef struct P_UV {
    float u;
    float v;
#ifdef __cplusplus
    /* Euclidean distance to another pair, formed in double and rounded once to float. */
    float dist(P_UV& other)
    {
        const double du = (double)u - (double)other.u;
        const double dv = (double)v - (double)other.v;
        return (float)std::sqrt(du * du + dv * dv);
    }
#endif
} P_UV;

/* One vertex split. Split s adds the vertex with new number min_vertices + s. */
typedef struct Vsplit {
    uint16_t parent;       /* new number of the vertex it was collapsed onto (0: none) */
    uint8_t new_triangles; /* triangles the split appends to the active index range */
    uint8_t fix_entries;   /* consecutive entries of `fixes` that the split consumes */
} Vsplit;

/* What PM_Convert returns. The arrays belong to the library. */
typedef struct PM_Result {
    uint16_t* permutation;     /* new number of every vertex, indexed by creation position */
    int32_t permutation_count; /* number of vertices */
    Vsplit* splits;
    int32_t split_count;
    uint16_t* fixes; /* index-buffer positions that the splits rewrite, split by split */
    int32_t fix_count;
    int32_t min_vertices; /* vertex count of the coarsest level */
} PM_Result;

#ifdef __cplusplus
extern "C" {
#endif

/* Stores the parameters and forgets every vertex made so far. Nothing is validated, except
 * that uv_count above 16 is taken as 16 (a vertex holds 16 pairs). */
PM_API void PM_CALL PM_Init(uint32_t uv_count, uint32_t uv_mask, uint32_t min_vertex_count, float uv_power,
                            float length_power, float curvature_power, float border_angle, float border_tolerance,
                            float max_keep_ratio);

/* Makes the vertex at the next creation position and returns an opaque handle to it. `uv`
 * holds uv_count pairs and is not read when uv_count is 0 (a null `uv` reads as zero pairs).
 * `index` must equal the creation position (0 for the first vertex after PM_Init or after a
 * finished conversion, then 1, 2, ...), and a mesh holds at most 65536 vertices. A vertex
 * that breaks either rule returns a null handle and makes the mesh unconvertible: every
 * PM_Convert refuses it until the next PM_Init. */
PM_API void* PM_CALL PM_CreateVertex(float x, float y, float z, int32_t index, const P_UV* uv);

/* Converts the mesh. Returns -1 when the mesh is refused (the result block is then zero and
 * the index buffer unchanged), otherwise the number of indices of the coarsest level.
 * Refused: fewer than 96 or more than 65536 indices; an index value not below the number of
 * vertices; an unconvertible mesh (see PM_CreateVertex); a coarsest level that would keep
 * more than max_keep_ratio of the vertices; a split that would need more than 255 new
 * triangles or fix entries. Entries after the last full triangle are neither read nor
 * written. */
PM_API int32_t PM_CALL PM_Convert(uint16_t* indices, uint32_t index_count, PM_Result* result);

#ifdef __cplusplus
}
#endif

#endif
