/*
 * Writes the picture through libpng's simplified API in one call; the zero row stride says that
 * rows are packed without padding.
 */
#include "Image.h"

#include <png.h>

bool WritePng(const std::string& path, const Image& image, std::string* error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
        *error = "cannot write " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
