// A picture file decoded into a bitmap: JPEG, BMP and GIF through OLE on every Windows, and what
// GDI+ decodes (PNG) where the system has it.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

class Picture {
public:
    Picture() = default;
    Picture(HBITMAP bitmap, int width, int height) : bitmap_(bitmap), width_(width), height_(height) {}
    Picture(Picture&& other) noexcept { *this = static_cast<Picture&&>(other); }
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    explicit operator bool() const { return bitmap_ != nullptr; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// An empty picture when the file cannot be read or decoded.
Picture loadPicture(const std::string& path);

} // namespace engine
