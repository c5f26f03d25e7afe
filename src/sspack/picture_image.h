// Pictures as pixels: decoding within limits, turning upright, flattening transparency, scaling
// and cropping, and writing baseline JPEG. Portable; built on the stb codecs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace sspack {

// 8-bit samples, rows top to bottom without padding; 1 (grey), 2 (grey, alpha), 3 (RGB) or
// 4 (RGB, alpha) channels.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t* at(int x, int y) { return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels); }
    const std::uint8_t* at(int x, int y) const
    {
        return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels);
    }
};

// What a decoder may be given: files larger than maxFileBytes and pictures of more than maxPixels
// are refused before decoding, so that a hostile file cannot take the machine's memory.
struct PictureLimits {
    std::uint64_t maxPixels = 100'000'000;
    std::uint64_t maxFileBytes = 64ull << 20;
};

struct PictureDimensions {
    int width = 0;
    int height = 0;
};

// Why a picture is not decoded: over a limit, or damaged; what says so in words.
struct DecodeProblem {
    bool overLimit = false;
    std::string what;
};

using Decoded = std::variant<Image, DecodeProblem>;

// The dimensions the file's header declares, or why they cannot be read or are too large.
std::variant<PictureDimensions, DecodeProblem> readDimensions(std::span<const std::uint8_t> file,
                                                              const PictureLimits& limits);
// The picture (the first image of an animation), in the file's own channels.
Decoded decodePicture(std::span<const std::uint8_t> file, const PictureLimits& limits);

// Transparency put over black; a picture without alpha comes back as it is.
Image flattenOnBlack(Image image);
// The picture as the EXIF orientation (1 to 8) says it stands upright.
Image orientUpright(const Image& image, std::uint16_t orientation);
// The size that fits within the box with the proportions kept, never larger than the picture.
PictureDimensions fitWithin(PictureDimensions picture, PictureDimensions box);
// Scaled with a Mitchell filter in linear light; the same picture when the size is its own.
Image scaled(const Image& image, PictureDimensions size);
// Scaled to fill the box and cut to it around the centre: never stretched.
Image filledAndCropped(const Image& image, PictureDimensions box);
// A baseline JPEG (quality 1 to 100); grey pictures stay grey.
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality);

} // namespace sspack
