// An RGB picture in memory, rows from the top, and writing it as PNG (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, row after row from the top

    Image() = default;
    Image(uint32_t w, uint32_t h, uint8_t grey) : width(w), height(h), rgb(3 * (size_t)w * h, grey) {}
    uint8_t* At(uint32_t x, uint32_t y) { return &rgb[3 * ((size_t)y * width + x)]; }
};

bool WritePng(const std::string& path, const Image& image, std::string* error);

// Text in a built-in 5 x 7 pixel font (tails one row lower), each font pixel drawn as scale x scale pixels, with
// (x, y) the top left corner. Digits, lower-case letters (upper case draws as lower case),
// blank and , . % ( ) : - / = ; anything else draws as a blank.
void DrawText(Image* image, int x, int y, const std::string& text, int scale, const uint8_t color[3]);
int TextWidth(const std::string& text, int scale);
