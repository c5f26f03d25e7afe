// The show's buffer covers the whole virtual screen; each monitor gets the picture fitted (or
// filling) inside its own area, and no monitor's picture reaches past it: into another monitor or
// into a part of the virtual screen that no monitor shows. A picture stored turned or mirrored
// stands upright there, with its upright proportions.
#include "frame_buffer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::FrameBuffer;
using engine::Picture;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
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

void expectColours(const std::vector<Point>& points, bool fill, const Picture& picture = redPicture())
{
    const HDC screen = GetDC(nullptr);
    FrameBuffer buffer(screen, 2304, 1024);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(buffer);
    buffer.drawFitted(picture, kMonitors, fill);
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

struct Band {
    RECT area;
    COLORREF colour;
};

// A picture of coloured bands, as stored, told its orientation.
Picture bandedPicture(int width, int height, const std::vector<Band>& bands, std::uint16_t orientation)
{
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    for (const Band& band : bands) {
        const HBRUSH brush = CreateSolidBrush(band.colour);
        FillRect(dc, &band.area, brush);
        DeleteObject(brush);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return Picture(bitmap, width, height, orientation);
}

// Upright, the picture is 300x400: a red band over its top quarter, below it blue on the left
// half and green on the right. Each is stored as a camera held another way would store it.
struct Stored {
    std::uint16_t orientation;
    int width;
    int height;
    std::vector<Band> bands;
    const char* what;
};

const Stored kStoredWays[] = {
    {1, 300, 400, {{{0, 0, 300, 100}, kRed}, {{0, 100, 150, 400}, kBlue}, {{150, 100, 300, 400}, kGreen}}, "upright"},
    {6, 400, 300, {{{0, 0, 100, 300}, kRed}, {{100, 0, 400, 150}, kGreen}, {{100, 150, 400, 300}, kBlue}},
     "turned a quarter anticlockwise"},
    {8, 400, 300, {{{300, 0, 400, 300}, kRed}, {{0, 0, 300, 150}, kBlue}, {{0, 150, 300, 300}, kGreen}},
     "turned a quarter clockwise"},
    {3, 300, 400, {{{0, 300, 300, 400}, kRed}, {{0, 0, 150, 300}, kGreen}, {{150, 0, 300, 300}, kBlue}},
     "turned half round"},
    {5, 400, 300, {{{0, 0, 100, 300}, kRed}, {{100, 0, 400, 150}, kBlue}, {{100, 150, 400, 300}, kGreen}},
     "mirrored along the diagonal"},
    {2, 300, 400, {{{0, 0, 300, 100}, kRed}, {{0, 100, 150, 400}, kGreen}, {{150, 100, 300, 400}, kBlue}},
     "mirrored"},
};

TEST(FrameBuffer, AStoredTurnedOrMirroredPictureIsFittedUpright)
{
    // Upright 3:4 on the 4:3 monitor: 576x768 from x 224, the red band down to y 192. On the 5:4
    // monitor: 768x1024 from x 1280, the red band down to y 256.
    for (const Stored& stored : kStoredWays) {
        SCOPED_TRACE(stored.what);
        expectColours({{512, 96, kRed, "first monitor, top band"},
                       {300, 600, kBlue, "first monitor, lower left"},
                       {720, 600, kGreen, "first monitor, lower right"},
                       {100, 384, kBlack, "first monitor, bar on the left"},
                       {900, 384, kBlack, "first monitor, bar on the right"},
                       {1664, 128, kRed, "second monitor, top band"},
                       {1400, 700, kBlue, "second monitor, lower left"},
                       {1950, 700, kGreen, "second monitor, lower right"},
                       {1150, 500, kBlack, "second monitor, bar on the left"}},
                      false, bandedPicture(stored.width, stored.height, stored.bands, stored.orientation));
    }
}

TEST(FrameBuffer, AStoredTurnedPictureFillsUprightAndStopsAtEachMonitorsEdge)
{
    // Upright 3:4 filling the 4:3 monitor: 1024x1365 from y -298, the red band down to y 43. On the
    // 5:4 monitor: 1280x1706 from y -341, the red band down to y 85.
    for (const Stored& stored : kStoredWays) {
        SCOPED_TRACE(stored.what);
        expectColours({{512, 20, kRed, "first monitor, top band"},
                       {200, 400, kBlue, "first monitor, left"},
                       {800, 400, kGreen, "first monitor, right"},
                       {2, 765, kBlue, "first monitor, bottom left"},
                       {1021, 765, kGreen, "first monitor, bottom right"},
                       {500, 900, kBlack, "below the first monitor, on none"},
                       {1664, 40, kRed, "second monitor, top band"},
                       {1300, 500, kBlue, "second monitor, left"},
                       {2000, 500, kGreen, "second monitor, right"},
                       {1026, 1020, kBlue, "second monitor, bottom left"}},
                      true, bandedPicture(stored.width, stored.height, stored.bands, stored.orientation));
    }
}

// A JPEG file's own EXIF orientation reaches the picture: stored 8x6 with orientation 6 (or 3), it
// is 6x8 (or 8x6) upright.
TEST(FrameBuffer, ALoadedJpegTakesItsExifOrientation)
{
    const struct {
        const char* file;
        int width;
        int height;
    } cases[] = {{"orientation-6-ii.jpg", 6, 8}, {"orientation-3-mm.jpg", 8, 6}};
    for (const auto& c : cases) {
        const Picture picture = engine::loadPicture(std::string("Z:") + EXIF_SAMPLES + "/" + c.file);
        ASSERT_TRUE(picture) << c.file;
        EXPECT_EQ(picture.width(), c.width) << c.file;
        EXPECT_EQ(picture.height(), c.height) << c.file;
    }
}

} // namespace
