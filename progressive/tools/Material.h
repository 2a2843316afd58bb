// A surface material as the importer gives it, reduced to what a level file carries: a
// base colour and the picture of its base-colour texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Material {
    std::string name;
    float base_color[4] = {1, 1, 1, 1};  // linear RGBA; the file's diffuse colour and opacity
    // The base-colour texture as PNG or JPEG bytes, with its MIME type; empty when the
    // material has none, or when it names a picture that cannot be found or is of another kind
    // (then `texture_note` says why, for the file's summary).
    std::vector<uint8_t> texture;
    std::string texture_mime;
    std::string texture_note;
};
