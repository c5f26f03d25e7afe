// A picture file decoded into a bitmap: JPEG, BMP and GIF through OLE on every Windows, and what
// GDI+ decodes (PNG) where the system has it.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <string>

namespace engine {

// Decoded through OLE, the picture is drawn by OLE straight to its place, so a large photo is
// never held twice; decoded by GDI+, it is a bitmap of its own.
class Picture {
public:
    Picture() = default;
    Picture(IPicture* ole, int width, int height) : ole_(ole), width_(width), height_(height) {}
    Picture(HBITMAP bitmap, int width, int height) : bitmap_(bitmap), width_(width), height_(height) {}
    Picture(Picture&& other) noexcept { *this = static_cast<Picture&&>(other); }
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    explicit operator bool() const { return ole_ != nullptr || bitmap_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Scaled into place with the target's stretch mode and clipping.
    void draw(HDC target, const RECT& place) const;

private:
    void release();

    IPicture* ole_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// An empty picture when the file cannot be read or decoded.
Picture loadPicture(const std::string& path);

} // namespace engine
