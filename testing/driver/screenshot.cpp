// Screen capture for failing tests and the demo: the virtual screen, or part of it, as a 24-bit BMP.
#include "driver.h"

#include <fstream>
#include <vector>

namespace driver {

bool saveScreenshot(const std::string& path)
{
    // Covers the primary screen from its top-left corner, using the same size that the overload
    // below clips to.
    return saveScreenshot(path, RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

bool saveScreenshot(const std::string& path, RECT area)
{
    RECT screenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Clips the area to the screen: on a 1920x1080 screen, {-10, 0, 100, 50} becomes {0, 0, 100,
    // 50}, which is 100x50. An area outside the screen becomes empty, its width or height comes
    // out zero, and the function returns false without creating a file.
    IntersectRect(&area, &area, &screenRect);
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is selected out of the memory context again before GetDIBits reads it.
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height gives bottom-up rows, the order BMP files store them in.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Each row of 3-byte pixels is padded to a multiple of 4 bytes: a width of 101 gives 303
    // bytes, rounded up to 304.
    int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // With 24 bits per pixel there is no colour table, so the pixels start right after the two
    // headers.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // Reports false if opening the file or any of the three writes failed.
    return static_cast<bool>(out);
}

} // namespace driver
