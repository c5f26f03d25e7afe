// The show's buffer covers the whole virtual screen; each monitor gets the picture fitted (or
// filling) inside its own area, and no monitor's picture reaches past it: into another monitor or
// into a part of the virtual screen that no monitor shows.
#include "frame_buffer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

using engine::FrameBuffer;
using engine::Picture;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A picture of one colour, 400x300 (4:3).
Picture redPicture()
{
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, 400, 300};
    const HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &all, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return Picture(bitmap, 400, 300);
}

struct Point {
    int x;
    int y;
    COLORREF expected;
    const char* where;
};

// Two monitors side by side: a 4:3 one at 1024x768 and a 5:4 one at 1280x1024, so the virtual
// screen is 2304x1024 and the strip below the first monitor belongs to none.
const std::vector<RECT> kMonitors{{0, 0, 1024, 768}, {1024, 0, 2304, 1024}};

void expectColours(const std::vector<Point>& points, bool fill)
{
    const HDC screen = GetDC(nullptr);
    FrameBuffer buffer(screen, 2304, 1024);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(buffer);
    buffer.drawFitted(redPicture(), kMonitors, fill);
    for (const Point& point : points) {
        EXPECT_EQ(GetPixel(buffer.dc(), point.x, point.y) & 0xFFFFFF, point.expected)
            << point.where << " at " << point.x << "," << point.y;
    }
}

TEST(FrameBuffer, FitsThePictureInsideEachMonitorWithItsProportions)
{
    // The 4:3 picture fills the 4:3 monitor; on the 5:4 one it is 1280x960, with 32-pixel bars.
    expectColours({{2, 2, kRed, "first monitor, top left"},
                   {1021, 765, kRed, "first monitor, bottom right"},
                   {1664, 10, kBlack, "second monitor, bar above"},
                   {1664, 1013, kBlack, "second monitor, bar below"},
                   {1027, 40, kRed, "second monitor, left edge below the bar"},
                   {2300, 980, kRed, "second monitor, right edge above the bar"},
                   {500, 900, kBlack, "below the first monitor, on none"}},
                  false);
}

TEST(FrameBuffer, FillingCoversEachMonitorAndStopsAtItsEdge)
{
    // On the 5:4 monitor the picture is 1365x1024, centred: 43 pixels hang over its left edge,
    // where only the strip below the first monitor could show them.
    expectColours({{1664, 2, kRed, "second monitor, top"},
                   {1664, 1021, kRed, "second monitor, bottom"},
                   {1026, 1000, kRed, "second monitor, bottom left"},
                   {1000, 900, kBlack, "below the first monitor, beside the second"},
                   {2, 765, kRed, "first monitor, bottom left"}},
                  true);
}

} // namespace
