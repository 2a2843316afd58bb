// `qxpm render`: levels of one progressive mesh side by side, drawn offscreen with OpenGL
// through Mesa (OSMesa; llvmpipe where there is no GPU), flat-shaded with their edges.
#pragma once

#include "Image.h"
#include "ProgressiveMesh.h"

#include <string>
#include <vector>

struct RenderOptions {
    uint32_t panel_width = 480;   // pixels per level
    uint32_t panel_height = 480;  // without the label strip below
    char up = 'y';                // the model's up axis: x, y or z
    float turn = 30;              // degrees the camera moves around the up axis, from the front
    float tilt = 15;              // degrees the camera looks down
};

// One camera frames the whole model; each level is labelled with its vertex and triangle
// counts and, below them, its line of `captions` (its figures) when given. False with a
// message when no offscreen context can be made.
bool RenderLevels(const ProgressiveMesh& pm, const std::vector<uint32_t>& vertex_counts, const RenderOptions& options,
                  Image* picture, std::string* error, const std::vector<std::string>& captions = {});
