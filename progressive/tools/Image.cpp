/*
 * Writes a packed 8-bit RGB picture as PNG through libpng's simplified interface, as the callback
 * of WriteWholeFile.
 */
#include "Image.h"

#include "WholeFile.h"

#include <png.h>

bool WritePng(const std::string& path, const Image& image, std::string* error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    return WriteWholeFile(
        path,
        [&](FILE* file, std::string* why) {
            // The second 0 is the row stride: rows follow one another without padding, as `rgb`
            // holds them.
            if (png_image_write_to_stdio(&png, file, 0, image.rgb.data(), 0, nullptr))
                return true;
            *why = "cannot write " + path + ": " + png.message;
            png_image_free(&png);
            return false;
        },
        error);
}
