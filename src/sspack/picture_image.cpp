// Pixel work on decoded pictures, through the stb codecs (compiled in stb_codecs.cpp).
#include "picture_image.h"

#include "decode_budget.h"
#include "stb_guards.h"
#include "tool_error.h"
#include "stb_config.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace sspack {

namespace {

// Rounds to the nearest megabyte by adding half a megabyte (1 << 19) before dropping 20 bits:
// 1,572,864 bytes (1.5 MB) gives "2 MB", and 524,287 bytes gives "0 MB".
std::string megabytes(std::uint64_t bytes)
{
    return std::to_string((bytes + (1u << 19)) >> 20) + " MB";
}

// What the decoder may hold for a picture of this many pixels: its output, a progressive JPEG's
// coefficients or a PNG's unfiltered rows, and the file itself, with room to spare; never the
// whole machine, whatever the file's compressed data says.
std::size_t decodeBudget(std::uint64_t pixels, std::size_t fileBytes)
{
    // 24 bytes per pixel, plus the file, plus 16 MB. A 12-megapixel photo of 5 MB gets 288,000,000
    // + 5,242,880 + 16,777,216, about 310 MB.
    const std::uint64_t bytes = pixels * 24 + fileBytes + (16u << 20);
    // Capped at half of SIZE_MAX, so the cast to size_t cannot wrap on a 32-bit build.
    return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX / 2));
}

// stb's text for its last recorded failure, with a fallback when it gives none.
std::string failure()
{
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown reason";
}

// Callback for stbi_write_jpg_to_func; the context is encodeJpeg's output vector. Each chunk is
// appended in turn, so the vector ends up holding the whole file.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::variant<PictureDimensions, DecodeProblem> readDimensions(std::span<const std::uint8_t> file,
                                                              const PictureLimits& limits)
{
    // stb takes the length as an int, so files beyond INT_MAX are refused as well. Both cases are
    // marked overLimit.
    if (file.size() > limits.maxFileBytes || file.size() > std::size_t(INT_MAX))
        return DecodeProblem{true, "the file is " + megabytes(file.size()) + ", more than the " +
                                       megabytes(limits.maxFileBytes) + " sspack takes for a picture"};
    // A file the guard rejects counts as damaged, not over a limit, and the guard's own words
    // become the reason.
    if (const std::optional<std::string> unsafe = unsafeForDecoder(file))
        return DecodeProblem{false, *unsafe};
    int width = 0;
    int height = 0;
    int channels = 0;
    // Only the header is read here, so the pixel limit is checked before any pixel memory is
    // allocated.
    if (!stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels))
        return DecodeProblem{false, "its header cannot be read (" + failure() + ")"};
    if (width <= 0 || height <= 0)
        return DecodeProblem{false, "its header gives no size"};
    // The product is taken in 64 bits. 12000x9000 is 108,000,000 pixels, which is over the default
    // 100,000,000, and the message then reads "100 megapixels".
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels > limits.maxPixels)
        return DecodeProblem{true, std::to_string(width) + "x" + std::to_string(height) + " pixels, more than the " +
                                       std::to_string(limits.maxPixels / 1'000'000) + " megapixels sspack takes"};
    return PictureDimensions{width, height};
}

Decoded decodePicture(std::span<const std::uint8_t> file, const PictureLimits& limits)
{
    // The header is checked again here, so callers that decode without calling readDimensions
    // first, such as makeSplash, are still held to the limits.
    const auto dimensions = readDimensions(file, limits);
    if (const auto* problem = std::get_if<DecodeProblem>(&dimensions))
        return *problem;
    const PictureDimensions size = std::get<PictureDimensions>(dimensions);
    const std::uint64_t pixels = std::uint64_t(size.width) * std::uint64_t(size.height);
    // The budget object lives through the decode. Afterwards, exceeded() decides which message a
    // failed decode gets.
    const DecodeBudget budget(decodeBudget(pixels, file.size()));
    Image image;
    // Asking for 0 channels keeps the file's own layout; stb writes that count into
    // image.channels.
    stbi_uc* data = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &image.width, &image.height,
                                          &image.channels, 0);
    if (!data)
        return DecodeProblem{false, budget.exceeded()
                                        ? "its data would need more memory than a picture of its size (damaged?)"
                                        : "it cannot be decoded (" + failure() + ")"};
    // The pixels are copied into the Image's vector, and stb's buffer is freed, so the Image owns
    // its pixels.
    image.pixels.assign(data, data + std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.channels));
    stbi_image_free(data);
    return image;
}

Image flattenOnBlack(Image image)
{
    // Only the 2- and 4-channel layouts carry alpha; 1 and 3 channels are returned untouched.
    if (image.channels != 2 && image.channels != 4)
        return image;
    // Alpha is the last channel, so grey+alpha becomes grey and RGBA becomes RGB.
    const int colours = image.channels - 1;
    Image flat{image.width, image.height, colours, {}};
    flat.pixels.resize(std::size_t(image.width) * std::size_t(image.height) * std::size_t(colours));
    const std::uint8_t* in = image.pixels.data();
    std::uint8_t* out = flat.pixels.data();
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    for (std::size_t i = 0; i < count; ++i, in += image.channels, out += colours) {
        const unsigned alpha = in[colours];
        for (int c = 0; c < colours; ++c)
            out[c] = static_cast<std::uint8_t>((in[c] * alpha + 127) / 255);
    }
    return flat;
}

/* EXIF orientation: where the stored picture's row 0 and column 0 belong on the upright one.
   1 top/left, 2 top/right (mirrored), 3 bottom/right (turned half way), 4 bottom/left,
   5 left/top (mirrored across the diagonal), 6 right/top (turn a quarter clockwise),
   7 right/bottom, 8 left/bottom (turn a quarter anticlockwise). 5 to 8 swap width and height. */
Image orientUpright(const Image& image, std::uint16_t orientation)
{
    // 1 and any value outside 2 to 8 return an unchanged copy.
    if (orientation < 2 || orientation > 8)
        return image;
    const int w = image.width;
    const int h = image.height;
    const bool swaps = orientation >= 5;
    Image out{swaps ? h : w, swaps ? w : h, image.channels, {}};
    // The pixel count and channels are unchanged, so the byte count is too, even when the sides
    // swap.
    out.pixels.resize(image.pixels.size());
    const std::size_t pixelBytes = std::size_t(image.channels);
    // Each output pixel is visited once and fetches its source pixel. For 6, with a 4x3 source,
    // output (0,0) reads source (0,2), the bottom-left, which is a quarter turn clockwise.
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            }
            std::copy_n(image.at(sx, sy), pixelBytes, out.at(x, y));
        }
    }
    return out;
}

PictureDimensions fitWithin(PictureDimensions picture, PictureDimensions box)
{
    // A picture already inside the box is returned as it is, so it is never enlarged.
    if (picture.width <= box.width && picture.height <= box.height)
        return picture;
    const double w = picture.width;
    const double h = picture.height;
    // The side that reaches the box first sets the scale; the other is rounded.
    if (w * box.height > h * box.width)
        return {box.width, std::clamp(static_cast<int>(std::lround(h * box.width / w)), 1, box.height)};
    return {std::clamp(static_cast<int>(std::lround(w * box.height / h)), 1, box.width), box.height};
}

namespace {

Image resizedRegion(const Image& image, int x0, int y0, int width, int height, PictureDimensions size)
{
    Image out{size.width, size.height, image.channels, {}};
    out.pixels.resize(std::size_t(size.width) * std::size_t(size.height) * std::size_t(image.channels));
    // The alpha index lets stb weight colours by their alpha; a layout without alpha passes
    // STBIR_ALPHA_CHANNEL_NONE.
    const int alpha = image.channels == 2 || image.channels == 4 ? image.channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
    // The input starts at the region's corner with the full image's row stride, so a sub-rectangle
    // is read in place. An output stride of 0 means tightly packed rows.
    const int ok = stbir_resize_uint8_generic(image.at(x0, y0), width, height, image.width * image.channels,
                                              out.pixels.data(), size.width, size.height, 0, image.channels, alpha, 0,
                                              STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_SRGB, nullptr);
    // A zero return from stb is raised as std::bad_alloc.
    if (!ok)
        throw std::bad_alloc();
    return out;
}

} // namespace

Image scaled(const Image& image, PictureDimensions size)
{
    // Same size: the result is a copy, without resampling.
    if (size.width == image.width && size.height == image.height)
        return image;
    return resizedRegion(image, 0, 0, image.width, image.height, size);
}

Image filledAndCropped(const Image& image, PictureDimensions box)
{
    const std::int64_t w = image.width;
    const std::int64_t h = image.height;
    int cropWidth = image.width;
    int cropHeight = image.height;
    // The part of the picture with the box's proportions, as large as the picture allows.
    if (w * box.height > h * box.width)
        cropWidth = std::clamp(static_cast<int>((h * box.width + box.height / 2) / box.height), 1, image.width);
    else
        cropHeight = std::clamp(static_cast<int>((w * box.height + box.width / 2) / box.width), 1, image.height);
    // Centred. When the leftover is odd, the extra pixel falls on the right or bottom side.
    return resizedRegion(image, (image.width - cropWidth) / 2, (image.height - cropHeight) / 2, cropWidth, cropHeight,
                         box);
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality)
{
    std::vector<std::uint8_t> out;
    // Channels are passed as they are: a 1-channel image is written as grey. Failure becomes a
    // ToolError.
    if (!stbi_write_jpg_to_func(appendBytes, &out, image.width, image.height, image.channels, image.pixels.data(),
                                quality))
        throw ToolError("a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        " pixels cannot be written as JPEG");
    return out;
}

} // namespace sspack
