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

std::optional<PictureSize> jpegSize(std::span<const std::uint8_t> file);
std::optional<PictureSize> bmpSize(std::span<const std::uint8_t> file);

// The picture area of the installer's window: the same in the plain and the licence layouts.
inline constexpr PictureSize kSplashPictureArea{350, 150};

} // namespace sspack
