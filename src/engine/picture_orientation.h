// How a picture stored turned or mirrored (its EXIF orientation, 1..8) stands upright: which
// stored pixel each shown pixel comes from, and the copy of a block of pixels into the upright form.
#pragma once

#include <windows.h>

#include <cstdint>

namespace engine {

// Orientations 5 to 8 turn the picture by a quarter: its width and height trade places.
bool turnsSideways(std::uint16_t orientation);

// The pixel of the stored picture shown at (x, y) of the upright one, width x height as shown.
// Values outside 1..8 are upright.
POINT storedPixel(std::uint16_t orientation, int x, int y, int width, int height);

// The stored pixels an area of the upright picture comes from (a rectangle again).
RECT storedArea(std::uint16_t orientation, const RECT& shown, int width, int height);

// 32-bit pixels, rows top-down, stride in pixels; origin is the pixel (left, top) of the whole
// picture that this block's first pixel holds.
struct PixelBlock {
    std::uint32_t* pixels;
    int stride;
    int left;
    int top;
    int width;
    int height;
};

// Fills `shown` (a block of the upright picture, width x height in all) from `stored` (a block of
// the stored picture holding at least storedArea of it).
void orientPixels(std::uint16_t orientation, const PixelBlock& stored, const PixelBlock& shown, int width, int height);

} // namespace engine
