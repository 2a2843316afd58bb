// The .qxpm file: one progressive mesh, everything a reader needs to draw any level.
//
// Little-endian throughout; no padding. Header, 68 bytes:
//
//   offset  type     field
//        0  char[4]  magic "QXPM"
//        4  u32      version, 1
//        8  u32      vertex_count (n, at most 65536)
//       12  u32      uv_count (texture pairs per vertex, at most 16)
//       16  u32      index_count (entries of the whole buffer, a multiple of 3, at most 65536)
//       20  u32      coarse_index_count (active entries of the coarsest level)
//       24  u32      min_vertices (the library's; the coarsest level has min(min_vertices, n))
//       28  u32      split_count (n - coarsest vertex count)
//       32  u32      fix_count
//       36  u32      uv_mask
//       40  u32      min_vertex_count
//       44  f32      uv_power
//       48  f32      length_power
//       52  f32      curvature_power
//       56  f32      border_angle
//       60  f32      border_tolerance
//       64  f32      max_keep_ratio
//   (offsets 12 and 36 to 64: the conversion's PM_Init parameters, in PM_Init's order)
//
// Then, in this order:
//   vertices     n records of (3 + 2 x uv_count) f32: x, y, z, then u, v of each pair; in the
//                new order, so that the level with k vertices uses the first k
//   indices      index_count u16: the buffer left at the coarsest level; its first
//                coarse_index_count entries draw that level, the rest are brought in by splits
//   splits       split_count records of 4 bytes: u16 parent, u8 new_triangles, u8 fix_entries;
//                split s adds vertex (coarsest vertex count + s)
//   fixes        fix_count u16: buffer positions, split 0's first, ascending within a split
//   permutation  n u16: the new number of each vertex of the source file (after welding)
#pragma once

#include "ProgressiveMesh.h"

#include <string>

constexpr char kQxpmMagic[4] = {'Q', 'X', 'P', 'M'};
constexpr uint32_t kQxpmVersion = 1;
constexpr size_t kQxpmHeaderSize = 68;

// Writes `pm` to `path` whole or not at all (WholeFile.h), reading the temporary back and
// checking the round trip before it takes the final name. False with a message on any
// failure; nothing is left half-written.
bool WriteQxpm(const std::string& path, const ProgressiveMesh& pm, std::string* error);

// Reads and validates a .qxpm file: sizes, counts, every index and position in range, the
// permutation, and the refine/coarsen round trip.
bool ReadQxpm(const std::string& path, ProgressiveMesh* pm, std::string* error);
// The file's bytes in memory, both ways; what DecodeQxpm accepts encodes to the same bytes.
std::string EncodeQxpm(const ProgressiveMesh& pm);
bool DecodeQxpm(const std::string& bytes, ProgressiveMesh* pm, std::string* error);
