// Picture fixtures.
#include "picture_fixtures.h"

#include <file_io.h>
#include <stb_config.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace testing_sspack {

namespace {

// This is the sink for stb's *_to_func writers. context is the output vector, and each chunk stb
// emits is appended in order, so the vector ends up holding the whole encoded file.
void append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

} // namespace

sspack::Image makeImage(int width, int height, const std::function<Rgb(int, int)>& colour,
                        const std::function<std::uint8_t(int, int)>& alpha)
{
    // There are three channels unless an alpha function is given. Pixels are packed row by row
    // with x fastest, as RGB then optional alpha, for width × height × channels bytes.
    sspack::Image image{width, height, alpha ? 4 : 3, {}};
    image.pixels.reserve(std::size_t(width) * std::size_t(height) * std::size_t(image.channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
            if (alpha)
                image.pixels.push_back(alpha(x, y));
        }
    return image;
}

std::vector<std::uint8_t> jpegOf(const sspack::Image& image, int quality)
{
    std::vector<std::uint8_t> out;
    stbi_write_jpg_to_func(append, &out, image.width, image.height, image.channels, image.pixels.data(), quality);
    return out;
}

std::vector<std::uint8_t> pngOf(const sspack::Image& image)
{
    std::vector<std::uint8_t> out;
    // A stride of 0 lets stb take rows as width × channels bytes apart, which matches makeImage's
    // packing.
    stbi_write_png_to_func(append, &out, image.width, image.height, image.channels, image.pixels.data(), 0);
    return out;
}

std::vector<std::uint8_t> bmpOf(const sspack::Image& image)
{
    std::vector<std::uint8_t> out;
    stbi_write_bmp_to_func(append, &out, image.width, image.height, image.channels, image.pixels.data());
    return out;
}

/* APP1: FF E1, length (big-endian, itself included), "Exif" 00 00, then TIFF: "II" 2A 00, IFD0 at
   8; IFD0: 1 entry: tag 0112, type 3 (SHORT), count 1, the value in the first two of four bytes;
   then the next IFD's offset 0. */
std::vector<std::uint8_t> withExifOrientation(const std::vector<std::uint8_t>& jpeg, std::uint16_t orientation)
{
    // "II" marks little-endian, 0x2A is the TIFF magic, and IFD0 starts at offset 8. The tag
    // 0x0112 and the orientation are written low byte first, and the last four bytes are the
    // next-IFD offset 0.
    const std::vector<std::uint8_t> tiff = {'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                            std::uint8_t(orientation), std::uint8_t(orientation >> 8), 0, 0,
                                            0, 0, 0, 0};
    // The length is 2 length bytes + 6 for "Exif" 00 00 + 26 TIFF bytes = 34. It counts itself but
    // not the FF E1 marker.
    const std::size_t length = 2 + 6 + tiff.size();
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    for (std::uint8_t b : segment)
        out.push_back(b);
    // The source's own FF D8 is skipped, so the new segment sits directly after the single start
    // marker and ahead of all the source's segments.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

/* GIF89a, a 1x1 screen with a 2-colour table (red, blue); each image a 1x1 descriptor whose LZW
   data (code size 2) is clear, index n, end: 02 02 44 01 00 for index 0, 02 02 4C 01 00 for 1.
   An animation puts a graphic control extension (delay 10) before each image. */
std::vector<std::uint8_t> oneImageGif()
{
    // Flags 0x80 mean a global table of two colours, kRed then kBlue. The image descriptor follows
    // at 0,0 with size 1x1 and no local table, then the LZW data, then trailer 0x3B.
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 230, 20, 20, 20, 40, 230,
            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
}

std::vector<std::uint8_t> animatedGif()
{
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 230, 20, 20, 20, 40, 230};
    for (std::uint8_t data : {std::uint8_t(0x44), std::uint8_t(0x4C)}) {
        // This is a graphic control extension: block size 4, no flags, a delay of 10 stored
        // little-endian, then transparent index 0 and the block terminator.
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, data, 0x01, 0x00});
    }
    gif.push_back(0x3B);
    return gif;
}

sspack::Image decodeRgb(const std::vector<std::uint8_t>& file)
{
    sspack::Image image;
    int channels = 0;
    // Requesting 3 channels makes stb return RGB whatever the file holds, so greyscale and alpha
    // pictures decode the same way. channels only receives the file's own count.
    stbi_uc* data = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &image.width, &image.height,
                                          &channels, 3);
    EXPECT_NE(data, nullptr) << "not a picture stb reads";
    if (!data)
        return {};
    image.channels = 3;
    // The pixels are copied out before stb's buffer is freed.
    image.pixels.assign(data, data + std::size_t(image.width) * std::size_t(image.height) * 3);
    stbi_image_free(data);
    return image;
}

Rgb pixel(const sspack::Image& image, int x, int y)
{
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

// For example, (230,20,20) against (200,40,10) differs by 30, 20 and 10, so it passes the default
// tolerance of 40.
bool near(Rgb a, Rgb b, int tolerance)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

std::string describe(Rgb colour)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", colour[0], colour[1], colour[2]);
    return text;
}

// Segments are walked from just after FF D8. The walk stops at SOS or EOI, at a byte that is not
// FF, or when fewer than four bytes remain. C4, C8 and CC lie in the C0–CF range but are not frame
// markers, which leaves C0 for baseline, C2 for progressive, and so on.
std::vector<std::uint8_t> frameMarkers(const std::vector<std::uint8_t>& jpeg)
{
    std::vector<std::uint8_t> markers;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            markers.push_back(marker);
        // The big-endian length counts itself but not the marker. An APP0 of length 0x0010, for
        // instance, moves 18 bytes ahead.
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return markers;
}

bool holdsExif(const std::vector<std::uint8_t>& file)
{
    // The explicit length 6 keeps both NUL bytes in the pattern.
    static const std::string exif("Exif\0\0", 6);
    return std::search(file.begin(), file.end(), exif.begin(), exif.end()) != file.end();
}

std::vector<std::uint8_t> pictureFixture(const std::string& name)
{
    // PICTURE_FIXTURES_DIR is a macro naming the folder of checked-in pictures.
    return sspack::readFile(std::string(PICTURE_FIXTURES_DIR) + "/" + name);
}

} // namespace testing_sspack
