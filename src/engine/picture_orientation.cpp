// The eight EXIF orientations as pixel mappings, and the block copy that applies them.
#include "picture_orientation.h"

#include <cstddef>

namespace engine {

bool turnsSideways(std::uint16_t orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The orientation names where the stored picture's first row and first column belong upright:
// 2 mirrored, 3 turned half round, 4 flipped, 5 mirrored along the diagonal, 6 stored turned a
// quarter anticlockwise (shown turned clockwise), 7 mirrored along the other diagonal, 8 stored
// turned a quarter clockwise.
POINT storedPixel(std::uint16_t orientation, int x, int y, int width, int height)
{
    switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {y, width - 1 - x};
    case 7: return {height - 1 - y, width - 1 - x};
    case 8: return {height - 1 - y, x};
    default: return {x, y};
    }
}

RECT storedArea(std::uint16_t orientation, const RECT& shown, int width, int height)
{
    if (shown.right <= shown.left || shown.bottom <= shown.top) {
        return {0, 0, 0, 0};
    }
    const POINT a = storedPixel(orientation, shown.left, shown.top, width, height);
    const POINT b = storedPixel(orientation, shown.right - 1, shown.bottom - 1, width, height);
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, (a.x > b.x ? a.x : b.x) + 1, (a.y > b.y ? a.y : b.y) + 1};
}

void orientPixels(std::uint16_t orientation, const PixelBlock& stored, const PixelBlock& shown, int width, int height)
{
    const RECT need = storedArea(orientation, {shown.left, shown.top, shown.left + shown.width, shown.top + shown.height},
                                 width, height);
    if (need.right <= need.left || need.left < stored.left || need.top < stored.top ||
        need.right > stored.left + stored.width || need.bottom > stored.top + stored.height) {
        return;
    }
    // Each mapping is affine: along a shown row the stored pixel moves by a fixed step.
    const POINT first = storedPixel(orientation, shown.left, shown.top, width, height);
    const POINT right = storedPixel(orientation, shown.left + 1, shown.top, width, height);
    const POINT down = storedPixel(orientation, shown.left, shown.top + 1, width, height);
    const std::ptrdiff_t stride = stored.stride;
    const std::ptrdiff_t stepRight = (right.x - first.x) + (right.y - first.y) * stride;
    const std::ptrdiff_t stepDown = (down.x - first.x) + (down.y - first.y) * stride;
    std::ptrdiff_t rowStart = (first.y - stored.top) * stride + (first.x - stored.left);
    for (int y = 0; y < shown.height; ++y, rowStart += stepDown) {
        std::uint32_t* out = shown.pixels + static_cast<std::ptrdiff_t>(y) * shown.stride;
        std::ptrdiff_t at = rowStart;
        for (int x = 0; x < shown.width; ++x, at += stepRight) {
            out[x] = stored.pixels[at];
        }
    }
}

} // namespace engine
