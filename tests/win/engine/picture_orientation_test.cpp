// The eight EXIF orientations on a small picture whose pixels all differ: each must come out as
// the EXIF standard describes it (where the stored first row and first column belong upright),
// whole and block by block, as the show draws only the part of a picture that is seen.
#include "picture_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using engine::PixelBlock;

// Stored 3 wide, 2 high:  1 2 3
//                         4 5 6
const std::vector<std::uint32_t> kStored{1, 2, 3, 4, 5, 6};
constexpr int kStoredWidth = 3;
constexpr int kStoredHeight = 2;

struct Upright {
    std::uint16_t orientation;
    int width;
    std::vector<std::uint32_t> pixels; // rows top-down
    const char* what;
};

const Upright kUpright[] = {
    {1, 3, {1, 2, 3, 4, 5, 6}, "as stored"},
    {2, 3, {3, 2, 1, 6, 5, 4}, "mirrored left to right"},
    {3, 3, {6, 5, 4, 3, 2, 1}, "turned half round"},
    {4, 3, {4, 5, 6, 1, 2, 3}, "flipped top to bottom"},
    {5, 2, {1, 4, 2, 5, 3, 6}, "first row down the left, first column along the top"},
    {6, 2, {4, 1, 5, 2, 6, 3}, "first row down the right, first column along the top"},
    {7, 2, {6, 3, 5, 2, 4, 1}, "first row up the right, first column along the bottom"},
    {8, 2, {3, 6, 2, 5, 1, 4}, "first row up the left, first column along the bottom"},
};

std::vector<std::uint32_t> orientWhole(std::uint16_t orientation, int width, int height)
{
    std::vector<std::uint32_t> stored = kStored;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    const PixelBlock from{stored.data(), kStoredWidth, 0, 0, kStoredWidth, kStoredHeight};
    const PixelBlock to{out.data(), width, 0, 0, width, height};
    engine::orientPixels(orientation, from, to, width, height);
    return out;
}

TEST(PictureOrientation, EachOrientationStandsAsTheStandardDescribes)
{
    for (const Upright& c : kUpright) {
        SCOPED_TRACE(c.what);
        const int height = static_cast<int>(c.pixels.size()) / c.width;
        EXPECT_EQ(engine::turnsSideways(c.orientation), c.width != kStoredWidth) << c.orientation;
        EXPECT_EQ(orientWhole(c.orientation, c.width, height), c.pixels) << "orientation " << c.orientation;
    }
}

TEST(PictureOrientation, OutOfRangeValuesAreUpright)
{
    for (const std::uint16_t value : {0, 9, 0xFFFF}) {
        EXPECT_FALSE(engine::turnsSideways(value));
        EXPECT_EQ(orientWhole(value, 3, 2), kStored) << value;
    }
}

// Every block of the upright picture, made from no more of the stored one than storedArea names,
// holds the same pixels as the whole picture does there.
TEST(PictureOrientation, EachBlockFromOnlyTheStoredPixelsItNeeds)
{
    for (const Upright& c : kUpright) {
        const int width = c.width;
        const int height = static_cast<int>(c.pixels.size()) / width;
        for (int top = 0; top < height; ++top)
            for (int left = 0; left < width; ++left)
                for (int bottom = top + 1; bottom <= height; ++bottom)
                    for (int right = left + 1; right <= width; ++right) {
                        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", block " << left << ","
                                                        << top << " to " << right << "," << bottom);
                        const RECT need = engine::storedArea(c.orientation, {left, top, right, bottom}, width, height);
                        ASSERT_GE(need.left, 0);
                        ASSERT_GE(need.top, 0);
                        ASSERT_LE(need.right, kStoredWidth);
                        ASSERT_LE(need.bottom, kStoredHeight);
                        EXPECT_EQ((need.right - need.left) * (need.bottom - need.top), (right - left) * (bottom - top));
                        // Only the needed stored pixels, copied into a block of their own.
                        std::vector<std::uint32_t> part;
                        for (int y = need.top; y < need.bottom; ++y)
                            for (int x = need.left; x < need.right; ++x)
                                part.push_back(kStored[static_cast<std::size_t>(y) * kStoredWidth + x]);
                        std::vector<std::uint32_t> out(static_cast<std::size_t>(right - left) * (bottom - top), 0);
                        const PixelBlock from{part.data(), need.right - need.left, need.left, need.top,
                                              need.right - need.left, need.bottom - need.top};
                        const PixelBlock to{out.data(), right - left, left, top, right - left, bottom - top};
                        engine::orientPixels(c.orientation, from, to, width, height);
                        for (int y = top; y < bottom; ++y)
                            for (int x = left; x < right; ++x)
                                EXPECT_EQ(out[static_cast<std::size_t>(y - top) * (right - left) + (x - left)],
                                          c.pixels[static_cast<std::size_t>(y) * width + x])
                                    << "at " << x << "," << y;
                    }
    }
}

TEST(PictureOrientation, AStoredBlockTooSmallForTheShownOneIsNotRead)
{
    std::vector<std::uint32_t> stored{1, 2};
    std::vector<std::uint32_t> out(6, 0xEE);
    // The whole upright picture needs all six stored pixels; the block holds two.
    engine::orientPixels(6, PixelBlock{stored.data(), 2, 0, 0, 2, 1}, PixelBlock{out.data(), 2, 0, 0, 2, 3}, 2, 3);
    EXPECT_EQ(out, std::vector<std::uint32_t>(6, 0xEE));
}

} // namespace
