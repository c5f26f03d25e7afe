// An off-screen picture of the whole show window: composed there, blended there, then copied to
// the window in one go so nothing flickers.
#pragma once

#include "picture.h"

#include <windows.h>

#include <vector>

namespace engine {

class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(HDC compatible, int width, int height);
    FrameBuffer(FrameBuffer&& other) noexcept { *this = static_cast<FrameBuffer&&>(other); }
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;
    ~FrameBuffer();

    explicit operator bool() const { return dc_ != nullptr; }
    HDC dc() const { return dc_; }

    // Black, with the picture on each area, proportions kept: whole (fit) or covering it (fill).
    void drawFitted(const Picture& picture, const std::vector<RECT>& areas, bool fill);
    void copyFrom(const FrameBuffer& other);
    void blend(const FrameBuffer& over, BYTE alpha);
    void drawTo(HDC target) const;

private:
    void release();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// Where a picture of the given size lands in an area: centred, scaled to fit inside it or to cover it.
RECT placePicture(int pictureWidth, int pictureHeight, const RECT& area, bool fill);

} // namespace engine
