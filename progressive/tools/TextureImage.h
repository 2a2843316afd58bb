// The picture of a material's texture, as a level file can carry it: glTF takes PNG and
// JPEG, so those are kept byte for byte and a Targa picture (common beside older models) is
// turned into PNG; anything else is left out with a note.
#pragma once

#include "Material.h"

#include <assimp/scene.h>

#include <filesystem>
#include <string>
#include <vector>

// Fills the texture of `material` from `reference` as the file names it: a picture embedded
// in the scene ("*0", or a name the scene embeds), or a file relative to `folder` (either
// slash separates). Sets `texture_note` instead when it cannot.
void ReadTextureImage(const aiScene* scene, const std::string& reference, const std::filesystem::path& folder,
                      Material* material);

// A Targa picture (uncompressed or run-length, true colour or grey) as PNG bytes; false when
// `tga` is none of those or is cut short.
bool TargaToPng(const std::vector<uint8_t>& tga, std::vector<uint8_t>* png);
