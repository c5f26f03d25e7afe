// Pictures for the picture tests, made with stb_image_write (the packer's own encoder, but read
// back here by pixels, never compared with its own output), EXIF segments and GIFs written by hand,
// and the few checked-in files stb cannot make (pictures/).
#pragma once

#include <picture_image.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_sspack {

using Rgb = std::array<std::uint8_t, 3>;

inline constexpr Rgb kRed{230, 20, 20};
inline constexpr Rgb kGreen{20, 200, 40};
inline constexpr Rgb kBlue{20, 40, 230};
inline constexpr Rgb kWhite{250, 250, 250};
inline constexpr Rgb kBlack{0, 0, 0};

// channels 3 or 4; colour(x, y) gives RGB, alpha(x, y) the alpha of a 4-channel picture.
sspack::Image makeImage(int width, int height, const std::function<Rgb(int, int)>& colour,
                        const std::function<std::uint8_t(int, int)>& alpha = {});

std::vector<std::uint8_t> jpegOf(const sspack::Image& image, int quality = 95);
std::vector<std::uint8_t> pngOf(const sspack::Image& image);
std::vector<std::uint8_t> bmpOf(const sspack::Image& image);

// The JPEG with an APP1 "Exif" segment (little-endian TIFF, IFD0 holding only Orientation) after
// its start marker.
std::vector<std::uint8_t> withExifOrientation(const std::vector<std::uint8_t>& jpeg, std::uint16_t orientation);

// A 1x1 GIF with one image, and one with two (an animation).
std::vector<std::uint8_t> oneImageGif();
std::vector<std::uint8_t> animatedGif();

// Decoded by stb_image as RGB; fails the test when it cannot be.
sspack::Image decodeRgb(const std::vector<std::uint8_t>& file);
Rgb pixel(const sspack::Image& image, int x, int y);
// Each channel within tolerance.
bool near(Rgb a, Rgb b, int tolerance = 40);
std::string describe(Rgb colour);

// The frame markers (SOFn) a JPEG's segments carry, in order.
std::vector<std::uint8_t> frameMarkers(const std::vector<std::uint8_t>& jpeg);
// Whether the bytes hold an EXIF segment's header anywhere.
bool holdsExif(const std::vector<std::uint8_t>& file);

// A checked-in picture of tests/host/sspack/pictures/.
std::vector<std::uint8_t> pictureFixture(const std::string& name);

} // namespace testing_sspack
