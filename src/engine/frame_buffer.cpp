/*
 * Holds an off-screen memory DC and bitmap the size of the show window, filled black when made,
 * and composes pictures into per-monitor areas on it. drawFitted places a picture into every area.
 * blend fades one buffer over another with the system's alpha blending, or copies it where that is
 * missing. drawTo puts the result on the window. Where the DC or bitmap could not be made, the
 * buffer holds nothing and copyFrom, blend, drawTo and drawFitted do nothing.
 */
#include "frame_buffer.h"

#include "system_functions.h"

namespace engine {

RECT placePicture(int pictureWidth, int pictureHeight, const RECT& area, bool fill)
{
    // long long keeps products such as areaWidth * pictureHeight from overflowing the 32-bit LONG.
    const long long areaWidth = area.right - area.left;
    const long long areaHeight = area.bottom - area.top;
    // Compare areaWidth / pictureWidth with areaHeight / pictureHeight without division.
    const bool widthLimits = areaWidth * pictureHeight <= areaHeight * pictureWidth;
    long long width = 0;
    long long height = 0;
    // Fit scales by the limiting side and fill by the other. For example, a 4000×3000 picture in a
    // 1920×1080 area: 1920·3000 > 1080·4000, so height limits. Fit gives 1440×1080 at left 240.
    // Fill gives 1920×1440 at top (1080−1440)/2 = −180.
    if (widthLimits != fill) {
        width = areaWidth;
        height = areaWidth * pictureHeight / pictureWidth;
    } else {
        height = areaHeight;
        width = areaHeight * pictureWidth / pictureHeight;
    }
    const LONG left = area.left + static_cast<LONG>((areaWidth - width) / 2);
    const LONG top = area.top + static_cast<LONG>((areaHeight - height) / 2);
    return RECT{left, top, left + static_cast<LONG>(width), top + static_cast<LONG>(height)};
}

FrameBuffer::FrameBuffer(HDC compatible, int width, int height) : width_(width), height_(height)
{
    dc_ = CreateCompatibleDC(compatible);
    bitmap_ = CreateCompatibleBitmap(compatible, width, height);
    if (!dc_ || !bitmap_) {
        release();
        return;
    }
    // The bitmap that was selected before is kept, so release can select it back before deleting
    // this one.
    oldBitmap_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept
{
    // release frees this buffer's own objects first; the source's handles are then cleared, so its
    // destructor frees nothing a second time.
    if (this != &other) {
        release();
        dc_ = other.dc_;
        bitmap_ = other.bitmap_;
        oldBitmap_ = other.oldBitmap_;
        width_ = other.width_;
        height_ = other.height_;
        other.dc_ = nullptr;
        other.bitmap_ = nullptr;
        other.oldBitmap_ = nullptr;
    }
    return *this;
}

FrameBuffer::~FrameBuffer() { release(); }

void FrameBuffer::release()
{
    // A bitmap still selected into a DC is not deleted, so the old one goes back in first, and the
    // DC goes last.
    if (dc_ && oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    oldBitmap_ = nullptr;
}

void FrameBuffer::drawFitted(const Picture& picture, const std::vector<RECT>& areas, bool fill)
{
    if (!dc_ || !picture) {
        return;
    }
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // HALFTONE gives smooth scaling on the NT family; the 95 family refuses it and keeps its own.
    if (SetStretchBltMode(dc_, HALFTONE)) {
        // After HALFTONE is set, the brush origin must be reset before stretching.
        SetBrushOrgEx(dc_, 0, 0, nullptr);
    } else {
        SetStretchBltMode(dc_, COLORONCOLOR);
    }
    for (const RECT& area : areas) {
        const RECT place = placePicture(picture.width(), picture.height(), area, fill);
        // Filling overflows the area; another monitor's part of the buffer must stay untouched.
        const HRGN clip = CreateRectRgnIndirect(&area);
        // SelectClipRgn takes a copy of the region, so the region is deleted after the area is
        // drawn and the clip is removed.
        SelectClipRgn(dc_, clip);
        picture.draw(dc_, place);
        SelectClipRgn(dc_, nullptr);
        if (clip) DeleteObject(clip);
    }
}

void FrameBuffer::copyFrom(const FrameBuffer& other)
{
    if (dc_ && other.dc_) {
        BitBlt(dc_, 0, 0, width_, height_, other.dc_, 0, 0, SRCCOPY);
    }
}

void FrameBuffer::blend(const FrameBuffer& over, BYTE alpha)
{
    // Without AlphaBlend from systemFunctions, the new frame replaces the old one at once instead
    // of fading.
    const auto alphaBlend = systemFunctions().alphaBlend;
    if (!dc_ || !over.dc_) {
        return;
    }
    if (!alphaBlend) {
        copyFrom(over);
        return;
    }
    // Only a constant alpha is used, with no per-pixel alpha: 0 leaves this buffer as it was, and
    // 255 shows over in full.
    const BLENDFUNCTION how{AC_SRC_OVER, 0, alpha, 0};
    alphaBlend(dc_, 0, 0, width_, height_, over.dc_, 0, 0, width_, height_, how);
}

void FrameBuffer::drawTo(HDC target) const
{
    if (dc_) {
        BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
    }
}

} // namespace engine
