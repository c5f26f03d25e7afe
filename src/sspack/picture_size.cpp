// Picture headers, read only as far as the size.
#include "picture_size.h"

#include <byte_order.h>

#include <cstdlib>
#include <limits>

namespace sspack {

namespace {

std::uint32_t bigEndian16(std::span<const std::uint8_t> file, std::size_t at)
{
    return std::uint32_t(file[at]) << 8 | file[at + 1];
}

bool isFrameMarker(std::uint8_t marker)
{
    // SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

/* JPEG: FF D8, then segments FF <marker> <16-bit big-endian length, itself included>. A frame
   header (SOFn) holds precision (1 byte), height and width (16 bits each), and the number of
   components. */
std::optional<JpegFrame> jpegFrame(std::span<const std::uint8_t> file)
{
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, start of scan: no frame header before
            return std::nullopt;
        const std::size_t length = bigEndian16(file, at + 2);
        if (length < 2)
            return std::nullopt;
        if (isFrameMarker(marker)) {
            if (at + 9 > file.size())
                return std::nullopt;
            const std::uint8_t components = at + 10 <= file.size() ? file[at + 9] : 0;
            return JpegFrame{marker, components, PictureSize{bigEndian16(file, at + 7), bigEndian16(file, at + 5)}};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PictureSize> jpegSize(std::span<const std::uint8_t> file)
{
    const auto frame = jpegFrame(file);
    return frame ? std::optional(frame->size) : std::nullopt;
}

/* BMP: "BM", then at 14 the DIB header's size: 12 (OS/2 core header: 16-bit width and height at
   18 and 20) or more (32-bit width and height at 18 and 22; a negative height is top-down). */
std::optional<PictureSize> bmpSize(std::span<const std::uint8_t> file)
{
    if (file.size() < 26 || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint32_t dibSize = format::readU32(file, 14);
    if (dibSize == 12)
        return PictureSize{std::uint32_t(file[18]) | std::uint32_t(file[19]) << 8,
                           std::uint32_t(file[20]) | std::uint32_t(file[21]) << 8};
    if (dibSize < 40)
        return std::nullopt;
    const std::int32_t width = format::readI32(file, 18);
    const std::int32_t height = format::readI32(file, 22);
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return PictureSize{std::uint32_t(width), std::uint32_t(std::abs(height))};
}

} // namespace sspack
