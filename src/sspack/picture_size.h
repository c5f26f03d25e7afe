// The size in pixels of a splash picture, read from a JPEG's frame header or a BMP's header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace sspack {

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A JPEG's first frame header: its marker (0xC0 baseline, 0xC2 progressive...), its number of
// colour components and its size; nothing when there is none before the scan.
struct JpegFrame {
    std::uint8_t marker = 0;
    std::uint8_t components = 0;
    PictureSize size;
};
std::optional<JpegFrame> jpegFrame(std::span<const std::uint8_t> file);

std::optional<PictureSize> jpegSize(std::span<const std::uint8_t> file);
std::optional<PictureSize> bmpSize(std::span<const std::uint8_t> file);

// The picture area of the installer's window: the same in the plain and the licence layouts.
inline constexpr PictureSize kSplashPictureArea{350, 150};

} // namespace sspack
