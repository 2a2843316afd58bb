/*
 * Finds the picture a material refers to and stores it as PNG or JPEG bytes with a matching MIME
 * type. The scene's embedded textures are asked first, then the file system. Encoded bytes from
 * either source go through one routine that looks at their content, not at the file name, and
 * converts Targa on the way; embedded texels that are already decoded go straight to the PNG
 * encoder.
 */
#include "TextureImage.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

bool IsPng(const std::vector<uint8_t>& b)
{
    return b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

bool IsJpeg(const std::vector<uint8_t>& b)
{
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Runs libpng's simplified writer twice: the first call only yields the size, the second fills the
// buffer. `rgba` must hold 4 * width * height bytes, rows from the top without padding (a row
// stride of 0).
bool EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>* png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr))
        return false;
    png->resize(size);
    const bool ok = png_image_write_to_memory(&image, png->data(), &size, 0, rgba.data(), 0, nullptr);
    png->resize(size);
    png_image_free(&image);
    return ok;
}

// Keeps `bytes` as the material's picture when glTF can carry them, turning Targa into PNG.
void TakePicture(std::vector<uint8_t> bytes, const std::string& what, Material* material)
{
    // Targa comes last because it is recognised only by plausible header fields, while the other
    // two start with a fixed signature.
    if (IsPng(bytes)) {
        material->texture = std::move(bytes);
        material->texture_mime = "image/png";
    } else if (IsJpeg(bytes)) {
        material->texture = std::move(bytes);
        material->texture_mime = "image/jpeg";
    } else if (TargaToPng(bytes, &material->texture)) {
        material->texture_mime = "image/png";
    } else {
        // A failed conversion may have left bytes in the texture, so it is emptied before the note
        // is set.
        material->texture.clear();
        material->texture_note = "texture " + what + " left out (neither PNG, JPEG nor Targa)";
    }
}

}  // namespace

bool TargaToPng(const std::vector<uint8_t>& tga, std::vector<uint8_t>* png)
{
    // The fixed Targa header takes 18 bytes.
    if (tga.size() < 18)
        return false;
    const uint32_t id_length = tga[0], map_type = tga[1], type = tga[2];
    // Sizes are stored low byte first: bytes 0x00, 0x02 give 512.
    const uint32_t width = tga[12] | tga[13] << 8, height = tga[14] | tga[15] << 8, bits = tga[16];
    const bool top_first = (tga[17] & 0x20) != 0;
    const bool grey = type == 3 || type == 11, rle = type == 10 || type == 11;
    // Types 2 and 10 are true colour, 3 and 11 grey, and 10 and 11 are the run-length forms.
    // Colour-mapped pictures and 16-bit pixels are refused.
    const bool known = (type == 2 || type == 10) ? (bits == 24 || bits == 32) : grey && bits == 8;
    if (map_type != 0 || !known || width == 0 || height == 0)
        return false;
    const uint32_t bytes_per_pixel = bits / 8;
    const size_t pixels = (size_t)width * height;
    // Pixels follow the header and the optional id field; no colour map lies between, as map_type
    // is 0 here.
    size_t at = 18 + id_length;
    std::vector<uint8_t> rgba(4 * pixels);
    // One pixel of the file into RGBA (the file stores blue, green, red, alpha).
    auto put = [&](size_t i, const uint8_t* p) {
        uint8_t* out = &rgba[4 * i];
        out[0] = grey ? p[0] : p[2];
        out[1] = grey ? p[0] : p[1];
        // Right in both cases: the first byte is blue in a colour pixel and the only value in a
        // grey one.
        out[2] = p[0];
        out[3] = bytes_per_pixel == 4 ? p[3] : 255;
    };
    for (size_t i = 0; i < pixels;) {
        // An uncompressed file takes the same path as runs of one literal pixel.
        uint32_t run = 1;
        bool repeat = false;
        if (rle) {
            if (at >= tga.size())
                return false;
            // The high bit marks a repeated pixel and the low seven bits hold the count less one.
            // At 24 bits, 0x83 is 4 pixels from 3 stored bytes, and 0x03 is 4 pixels from 12.
            repeat = (tga[at] & 0x80) != 0;
            run = (tga[at] & 0x7F) + 1u;
            ++at;
        }
        const size_t need = repeat ? bytes_per_pixel : (size_t)run * bytes_per_pixel;
        if (tga.size() - at < need || pixels - i < run)
            return false;
        for (uint32_t r = 0; r < run; ++r, ++i)
            put(i, &tga[at + (repeat ? 0 : (size_t)r * bytes_per_pixel)]);
        at += need;
    }
    // Each row is swapped with its mirror up to the middle: of 5 rows, 0 with 4 and 1 with 3,
    // while row 2 stays.
    if (!top_first)  // rows stored from the bottom
        for (uint32_t y = 0; y < height / 2; ++y)
            std::swap_ranges(&rgba[4 * (size_t)y * width], &rgba[4 * ((size_t)y + 1) * width],
                             &rgba[4 * (size_t)(height - 1 - y) * width]);
    return EncodePng(width, height, rgba, png);
}

void ReadTextureImage(const aiScene* scene, const std::string& reference, const std::filesystem::path& folder,
                      Material* material)
{
    if (const aiTexture* embedded = scene->GetEmbeddedTexture(reference.c_str())) {
        if (embedded->mHeight == 0) {  // the file's own bytes, mWidth of them
            const uint8_t* data = reinterpret_cast<const uint8_t*>(embedded->pcData);
            TakePicture(std::vector<uint8_t>(data, data + embedded->mWidth), "embedded " + reference, material);
            return;
        }
        // Decoded texels, BGRA.
        const size_t pixels = (size_t)embedded->mWidth * embedded->mHeight;
        // The channels are reordered by name, since the encoder is told the buffer is RGBA.
        std::vector<uint8_t> rgba(4 * pixels);
        for (size_t i = 0; i < pixels; ++i) {
            const aiTexel& t = embedded->pcData[i];
            rgba[4 * i] = t.r, rgba[4 * i + 1] = t.g, rgba[4 * i + 2] = t.b, rgba[4 * i + 3] = t.a;
        }
        if (EncodePng(embedded->mWidth, embedded->mHeight, rgba, &material->texture))
            material->texture_mime = "image/png";
        else
            material->texture.clear();
        return;
    }
    std::string relative = reference;
    // Backslashes separate folders only on Windows; elsewhere "maps\wood.tga" would be a single
    // file name.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = folder / std::filesystem::path(relative);
    // A name may lead anywhere: only a regular file of a picture's size is read.
    constexpr std::uintmax_t kMaxPictureBytes = 256u << 20;
    std::error_code failed;
    // With an error code these calls report failure without throwing. A failed file_size returns
    // the largest value, so it falls under the size limit's refusal too.
    if (!std::filesystem::is_regular_file(path, failed) ||
        std::filesystem::file_size(path, failed) > kMaxPictureBytes) {
        material->texture_note = "texture " + reference + " not found";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        material->texture_note = "texture " + reference + " not found";
        return;
    }
    TakePicture(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), reference, material);
}
