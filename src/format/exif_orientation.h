// The EXIF orientation of a JPEG file: how a camera says its picture must be turned to stand
// upright. Read by the packer and by the engine; no allocation, no exceptions.
#pragma once

#include <cstdint>
#include <span>

namespace format {

// Orientation values as the EXIF standard numbers them: where row 0 and column 0 of the stored
// picture belong on the upright one.
inline constexpr std::uint16_t kExifOrientationUpright = 1;
inline constexpr std::uint16_t kExifOrientationHighest = 8;

// The EXIF orientation (1..8) of a JPEG file's bytes: the Orientation tag (0x0112) of IFD0 in its
// APP1 "Exif" segment, either byte order. 1 when absent, out of range or malformed. The bytes may
// be only the start of the file: a segment cut short by their end is read as far as it goes.
std::uint16_t jpegExifOrientation(std::span<const std::uint8_t> jpeg);

} // namespace format
