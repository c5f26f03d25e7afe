// Preparing one picture: turned upright as EXIF says (checked by where the colours of a known
// layout end up), scaled into the box with its proportions, transparency on black, baseline JPEG
// out, originals kept when right and smaller, and every kind of file that cannot be taken named.
#include "picture_fixtures.h"

#include <exif_orientation.h>
#include <picture_prepare.h>

#include <gtest/gtest.h>

namespace {

using namespace testing_sspack;
using sspack::PreparedAs;
using sspack::SkipReason;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// The upright picture: four quadrants of different colours, so that every turn and mirror shows.
Rgb uprightColour(int x, int y)
{
    const bool right = x >= kWidth / 2;
    const bool bottom = y >= kHeight / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

/* How a camera stores the upright picture under each EXIF orientation, from the standard's words
   "row 0 is the visual <side>, column 0 is the visual <side>": where the stored pixel (sx, sy)
   lies on the upright picture. */
std::pair<int, int> uprightPlace(std::uint16_t orientation, int sx, int sy)
{
    const int w = kWidth;
    const int h = kHeight;
    switch (orientation) {
    case 2: return {w - 1 - sx, sy};         // row 0 top, column 0 right
    case 3: return {w - 1 - sx, h - 1 - sy}; // row 0 bottom, column 0 right
    case 4: return {sx, h - 1 - sy};         // row 0 bottom, column 0 left
    case 5: return {sy, sx};                 // row 0 left, column 0 top
    case 6: return {w - 1 - sy, sx};         // row 0 right, column 0 top
    case 7: return {w - 1 - sy, h - 1 - sx}; // row 0 right, column 0 bottom
    case 8: return {sy, h - 1 - sx};         // row 0 left, column 0 bottom
    default: return {sx, sy};
    }
}

std::vector<std::uint8_t> storedByCamera(std::uint16_t orientation)
{
    const bool turned = orientation >= 5;
    const sspack::Image stored = makeImage(turned ? kHeight : kWidth, turned ? kWidth : kHeight, [&](int x, int y) {
        const auto [ux, uy] = uprightPlace(orientation, x, y);
        return uprightColour(ux, uy);
    });
    // At a quality below the packer's, so that an upright one is smaller as it is and kept.
    return withExifOrientation(jpegOf(stored, 75), orientation);
}

sspack::PreparedPicture prepare(const std::vector<std::uint8_t>& file, const std::string& name,
                                sspack::PrepareSettings settings = {})
{
    return sspack::preparePicture(file, name, settings);
}

TEST(PicturePreparation, EveryExifOrientationEndsUprightWithoutItsTag)
{
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::vector<std::uint8_t> file = storedByCamera(orientation);
        ASSERT_EQ(format::jpegExifOrientation(file), orientation) << "the fixture carries its tag";
        const sspack::PreparedPicture out = prepare(file, "photo.jpg");
        ASSERT_NE(out.outcome, PreparedAs::skipped) << out.note;
        // An upright baseline JPEG is already right: it stays as the camera wrote it.
        EXPECT_EQ(out.outcome, orientation == 1 ? PreparedAs::kept : PreparedAs::converted) << out.note;
        EXPECT_EQ(format::jpegExifOrientation(out.bytes), 1);
        if (orientation != 1) {
            EXPECT_FALSE(holdsExif(out.bytes)) << "no orientation tag may be left to turn it again";
            EXPECT_NE(out.note.find("turned upright (EXIF orientation " + std::to_string(orientation) + ")"),
                      std::string::npos)
                << out.note;
        }
        const sspack::Image upright = decodeRgb(out.bytes);
        ASSERT_EQ(upright.width, kWidth);
        ASSERT_EQ(upright.height, kHeight);
        for (const auto& [x, y] : {std::pair{16, 8}, std::pair{48, 8}, std::pair{16, 24}, std::pair{48, 24}}) {
            EXPECT_TRUE(near(pixel(upright, x, y), uprightColour(x, y)))
                << "at " << x << "," << y << ": " << describe(pixel(upright, x, y)) << " instead of "
                << describe(uprightColour(x, y));
        }
    }
}

TEST(PicturePreparation, LargePhotoScaledIntoTheBoxWithItsProportions)
{
    // A 6000x4000 camera photo: a diagonal split, so that a squeeze would move the edge.
    const sspack::Image photo = makeImage(6000, 4000, [](int x, int y) { return x * 2 > y * 3 ? kBlue : kGreen; });
    const std::vector<std::uint8_t> file = jpegOf(photo, 80);
    const sspack::PreparedPicture out = prepare(file, "DSC_0001.JPG");
    ASSERT_EQ(out.outcome, PreparedAs::converted) << out.note;
    const sspack::Image scaled = decodeRgb(out.bytes);
    EXPECT_LE(scaled.width, 3840);
    EXPECT_LE(scaled.height, 2160);
    EXPECT_EQ(scaled.width, 3240) << "the height reaches the box first: 4000 -> 2160, 6000 -> 3240";
    EXPECT_EQ(scaled.height, 2160);
    EXPECT_NE(out.note.find("scaled from 6000x4000 to 3240x2160"), std::string::npos) << out.note;
    EXPECT_EQ(frameMarkers(out.bytes), std::vector<std::uint8_t>{0xC0});
    // The diagonal still runs corner to corner.
    EXPECT_TRUE(near(pixel(scaled, 3000, 200), kBlue)) << describe(pixel(scaled, 3000, 200));
    EXPECT_TRUE(near(pixel(scaled, 200, 2000), kGreen)) << describe(pixel(scaled, 200, 2000));

    sspack::PrepareSettings small;
    small.maxSize = {800, 800};
    const sspack::Image boxed = decodeRgb(prepare(file, "DSC_0001.JPG", small).bytes);
    EXPECT_EQ(boxed.width, 800);
    EXPECT_EQ(boxed.height, 533);

    // Never enlarged: a small picture keeps its size whatever the box.
    sspack::PrepareSettings huge;
    huge.maxSize = {10000, 10000};
    const sspack::Image same = decodeRgb(prepare(storedByCamera(6), "p.jpg", huge).bytes);
    EXPECT_EQ(same.width, kWidth);
    EXPECT_EQ(same.height, kHeight);
}

struct FileCase {
    std::string what;
    std::vector<std::uint8_t> file;
    std::string name;
    PreparedAs outcome;
    SkipReason skip; // when skipped
    std::string note; // a part of the note
};

TEST(PicturePreparation, WhatIsKeptConvertedOrSkipped)
{
    const sspack::Image twoTone = makeImage(40, 30, [](int x, int) { return x < 20 ? kRed : kBlue; });
    const std::vector<std::uint8_t> bmp = bmpOf(twoTone);
    const std::vector<std::uint8_t> gif = oneImageGif();
    const std::vector<std::uint8_t> text = {'h', 'o', 'l', 'i', 'd', 'a', 'y', '\n'};
    // A Huffman table of 16 x 32 = 512 codes, which the decoder would write past its 256.
    std::vector<std::uint8_t> hostile = jpegOf(twoTone);
    std::vector<std::uint8_t> table = {0xFF, 0xC4, 0x00, 0x13, 0x00};
    table.insert(table.end(), 16, 0x20);
    hostile.insert(hostile.begin() + 2, table.begin(), table.end());
    const FileCase cases[] = {
        {"an upright baseline JPEG", jpegOf(twoTone, 70), "a.jpg", PreparedAs::kept, {}, ""},
        {"a greyscale baseline JPEG", pictureFixture("grey.jpg"), "grey.jpg", PreparedAs::kept, {}, ""},
        {"a progressive JPEG", pictureFixture("progressive.jpg"), "p.jpg", PreparedAs::converted, {},
         "progressive JPEG stored as baseline"},
        {"a BMP, larger than its JPEG", bmp, "b.bmp", PreparedAs::converted, {}, "stored as JPEG"},
        {"a small GIF", gif, "g.gif", PreparedAs::kept, {}, ""},
        {"an animated GIF", animatedGif(), "anim.gif", PreparedAs::kept, {}, "animated: kept as it is"},
        {"a PNG", pngOf(twoTone), "p.png", PreparedAs::converted, {}, "PNG stored as JPEG"},
        {"a WebP", pictureFixture("photo.webp"), "photo.webp", PreparedAs::skipped, SkipReason::unsupported,
         "a WebP picture, which Windows cannot show: convert it to JPEG"},
        {"a HEIC", pictureFixture("photo.heic"), "IMG_0001.HEIC", PreparedAs::skipped, SkipReason::unsupported,
         "a HEIC picture, which Windows cannot show: convert it to JPEG"},
        {"a text file named .jpg", text, "photo.jpg", PreparedAs::skipped, SkipReason::unreadable,
         "unreadable: its name says picture, but its content is none"},
        {"a text file", text, "notes.txt", PreparedAs::skipped, SkipReason::notPicture, "not a picture"},
        {"a cut-short BMP", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 20), "b.bmp", PreparedAs::skipped,
         SkipReason::unreadable, "unreadable: a damaged BMP picture"},
        {"a JPEG with an oversized Huffman table", hostile, "h.jpg", PreparedAs::skipped, SkipReason::unreadable,
         "a Huffman table holds more than 256 codes"},
        {"an empty file named .png", {}, "empty.png", PreparedAs::skipped, SkipReason::unreadable, "unreadable"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const sspack::PreparedPicture out = prepare(c.file, c.name);
        EXPECT_EQ(out.outcome, c.outcome) << out.note;
        EXPECT_NE(out.note.find(c.note), std::string::npos) << out.note;
        if (c.outcome == PreparedAs::skipped) {
            EXPECT_EQ(out.skip, c.skip);
            EXPECT_TRUE(out.bytes.empty());
        } else if (c.outcome == PreparedAs::kept) {
            EXPECT_EQ(out.bytes, c.file) << "kept byte for byte";
        } else {
            EXPECT_EQ(out.extension, ".jpg");
            EXPECT_EQ(frameMarkers(out.bytes), std::vector<std::uint8_t>{0xC0}) << "baseline, and only that";
            EXPECT_FALSE(decodeRgb(out.bytes).pixels.empty());
        }
    }
}

TEST(PicturePreparation, TransparencyIsFlattenedOnBlack)
{
    // Opaque red on the left, half-transparent green in the middle, fully transparent blue right.
    const sspack::Image picture = makeImage(
        60, 20, [](int x, int) { return x < 20 ? kRed : x < 40 ? kGreen : kBlue; },
        [](int x, int) { return std::uint8_t(x < 20 ? 255 : x < 40 ? 128 : 0); });
    const sspack::PreparedPicture out = prepare(pngOf(picture), "logo.png");
    ASSERT_EQ(out.outcome, PreparedAs::converted) << out.note;
    EXPECT_NE(out.note.find("transparency flattened on black"), std::string::npos) << out.note;
    const sspack::Image flat = decodeRgb(out.bytes);
    EXPECT_TRUE(near(pixel(flat, 8, 10), kRed, 30)) << describe(pixel(flat, 8, 10));
    EXPECT_TRUE(near(pixel(flat, 30, 10), Rgb{10, 100, 20}, 30)) << describe(pixel(flat, 30, 10));
    EXPECT_TRUE(near(pixel(flat, 52, 10), kBlack, 20)) << describe(pixel(flat, 52, 10));
}

TEST(PicturePreparation, LimitsRefuseBeforeDecoding)
{
    sspack::PrepareSettings settings;
    settings.limits.maxPixels = 1000; // the 64x32 picture has 2048
    const sspack::PreparedPicture many = prepare(storedByCamera(1), "a.jpg", settings);
    EXPECT_EQ(many.outcome, PreparedAs::skipped);
    EXPECT_EQ(many.skip, SkipReason::tooLarge);
    EXPECT_NE(many.note.find("64x32 pixels"), std::string::npos) << many.note;

    settings = {};
    settings.limits.maxFileBytes = 100;
    const sspack::PreparedPicture big = prepare(storedByCamera(1), "a.jpg", settings);
    EXPECT_EQ(big.skip, SkipReason::tooLarge);
    EXPECT_NE(big.note.find("the file is"), std::string::npos) << big.note;

    // A PNG header that claims 12000x12000 pixels (144 megapixels) with hardly any data.
    std::vector<std::uint8_t> png = pngOf(makeImage(2, 2, [](int, int) { return kRed; }));
    for (std::size_t at : {16u, 20u}) {
        png[at] = 0;
        png[at + 1] = 0;
        png[at + 2] = 0x2E;
        png[at + 3] = 0xE0;
    }
    const sspack::PreparedPicture claimed = prepare(png, "huge.png");
    EXPECT_EQ(claimed.skip, SkipReason::tooLarge) << claimed.note;
    EXPECT_NE(claimed.note.find("12000x12000 pixels, more than the 100 megapixels"), std::string::npos) << claimed.note;
}

TEST(PicturePreparation, KeptOriginalsAreOnlyRecognised)
{
    sspack::PrepareSettings settings;
    settings.keepOriginals = true;
    const std::vector<std::uint8_t> turned = storedByCamera(6);
    const sspack::PreparedPicture out = prepare(turned, "a.jpeg", settings);
    EXPECT_EQ(out.outcome, PreparedAs::kept);
    EXPECT_EQ(out.bytes, turned);
    EXPECT_EQ(prepare(pictureFixture("photo.heic"), "a.heic", settings).skip, SkipReason::unsupported);
}

TEST(PicturePreparation, SplashFillsTheAreaWithoutStretching)
{
    // 700x150: red, green, blue thirds... of which only the middle half fills a 350x150 area.
    const sspack::Image wide =
        makeImage(700, 150, [](int x, int) { return x < 175 ? kRed : x < 525 ? kGreen : kBlue; });
    const std::vector<std::uint8_t> splash = sspack::makeSplash(jpegOf(wide), {350, 150}, {});
    EXPECT_EQ(frameMarkers(splash), std::vector<std::uint8_t>{0xC0});
    const sspack::Image area = decodeRgb(splash);
    ASSERT_EQ(area.width, 350);
    ASSERT_EQ(area.height, 150);
    for (int x : {6, 175, 343})
        EXPECT_TRUE(near(pixel(area, x, 75), kGreen)) << x << ": " << describe(pixel(area, x, 75));

    // A tall picture gives its middle band; a turned one is turned first.
    const sspack::Image tall =
        makeImage(100, 300, [](int, int y) { return y < 100 ? kRed : y < 200 ? kGreen : kBlue; });
    const sspack::Image band = decodeRgb(sspack::makeSplash(pngOf(tall), {350, 150}, {}));
    EXPECT_TRUE(near(pixel(band, 175, 5), kGreen)) << describe(pixel(band, 175, 5));
    EXPECT_TRUE(near(pixel(band, 175, 145), kGreen)) << describe(pixel(band, 175, 145));
    const sspack::Image turned = decodeRgb(sspack::makeSplash(storedByCamera(8), {350, 150}, {}));
    EXPECT_TRUE(near(pixel(turned, 10, 10), kRed)) << describe(pixel(turned, 10, 10));
    EXPECT_TRUE(near(pixel(turned, 340, 140), kWhite)) << describe(pixel(turned, 340, 140));

    // One of the right size and kind is taken as it is.
    const std::vector<std::uint8_t> exact = jpegOf(makeImage(350, 150, [](int, int) { return kBlue; }));
    EXPECT_EQ(sspack::makeSplash(exact, {350, 150}, {}), exact);
    EXPECT_THROW(sspack::makeSplash(pictureFixture("photo.webp"), {350, 150}, {}), std::exception);
}

} // namespace
