// A picture file decoded into a bitmap: JPEG, BMP and GIF through OLE on every Windows, and what
// GDI+ decodes (PNG) where the system has it; a JPEG stored turned or mirrored is drawn upright.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <string>

namespace engine {

// Decoded through OLE, the picture is drawn by OLE straight to its place, so a large photo is
// never held twice; decoded by GDI+, it is a bitmap of its own.
class Picture {
public:
    Picture() = default;
    // Sizes as stored; the EXIF orientation (1..8) says how the stored picture stands upright.
    Picture(IPicture* ole, int width, int height) : ole_(ole), width_(width), height_(height) {}
    Picture(HBITMAP bitmap, int width, int height, std::uint16_t orientation = 1)
        : bitmap_(bitmap), width_(width), height_(height), orientation_(orientation)
    {
    }
    Picture(Picture&& other) noexcept { *this = static_cast<Picture&&>(other); }
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    explicit operator bool() const { return ole_ != nullptr || bitmap_ != nullptr; }
    void setOrientation(std::uint16_t orientation) { orientation_ = orientation; }
    // The size upright.
    int width() const;
    int height() const;
    // Upright, scaled into place with the target's stretch mode and clipping.
    void draw(HDC target, const RECT& place) const;

private:
    void release();
    void drawStored(HDC target, const RECT& place) const;
    void drawTurned(HDC target, const RECT& place) const;

    IPicture* ole_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::uint16_t orientation_ = 1;
};

// An empty picture when the file cannot be read or decoded.
Picture loadPicture(const std::string& path);

} // namespace engine
