// Finds the Orientation tag of a JPEG file's EXIF block, checking every offset against the bytes.
#include "exif_orientation.h"

#include <cstddef>

namespace format {

namespace {

// Format notes. A JPEG file is SOI (FF D8), then segments: FF, a marker byte, and (except for
// RSTn, TEM and SOI) a big-endian 16-bit length that counts itself. Fill bytes FF may stand before
// a marker. The header segments end at SOS (FF DA), where the entropy-coded data begins.
// APP1 (FF E1) holding EXIF starts "Exif\0\0", then a TIFF block: "II" (little-endian) or "MM"
// (big-endian), the number 42, and the offset of IFD0 from the block's start. An IFD is a 16-bit
// entry count, then 12-byte entries: tag, type, count, and a 4-byte value (or an offset to it).
// Orientation is tag 0x0112, type SHORT (3), count 1, its value in the first two value bytes.
constexpr std::uint8_t kMarkerStart = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kIfdEntrySize = 12;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// Field access in the TIFF block's byte order; the caller has checked the bounds.
class TiffBlock {
public:
    TiffBlock(std::span<const std::uint8_t> bytes, bool bigEndian)
        : bytes_(bytes)
        , bigEndian_(bigEndian)
    {
    }
    std::size_t size() const { return bytes_.size(); }
    std::uint16_t u16(std::size_t at) const
    {
        const unsigned first = bytes_[at], second = bytes_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? first << 8 | second : second << 8 | first);
    }
    std::uint32_t u32(std::size_t at) const
    {
        const std::uint32_t high = u16(at), low = u16(at + 2);
        return bigEndian_ ? high << 16 | low : low << 16 | high;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

std::uint16_t orientationInTiff(std::span<const std::uint8_t> tiff)
{
    if (tiff.size() < kTiffHeaderSize) return kExifOrientationUpright;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return kExifOrientationUpright;
    const TiffBlock block(tiff, bigEndian);
    if (block.u16(2) != 42) return kExifOrientationUpright;

    const std::uint32_t ifd = block.u32(4);
    if (ifd < kTiffHeaderSize || ifd > block.size() - 2) return kExifOrientationUpright;
    const std::size_t entries = block.u16(ifd);
    if (entries > (block.size() - ifd - 2) / kIfdEntrySize) return kExifOrientationUpright;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + i * kIfdEntrySize;
        if (block.u16(entry) != kOrientationTag) continue;
        if (block.u16(entry + 2) != kTypeShort || block.u32(entry + 4) != 1) return kExifOrientationUpright;
        const std::uint16_t value = block.u16(entry + 8);
        return value >= kExifOrientationUpright && value <= kExifOrientationHighest ? value : kExifOrientationUpright;
    }
    return kExifOrientationUpright;
}

bool startsWithExifSignature(std::span<const std::uint8_t> payload)
{
    if (payload.size() < sizeof(kExifSignature)) return false;
    for (std::size_t i = 0; i < sizeof(kExifSignature); ++i)
        if (payload[i] != kExifSignature[i]) return false;
    return true;
}

bool hasNoLength(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

std::uint16_t jpegExifOrientation(std::span<const std::uint8_t> jpeg)
{
    if (jpeg.size() < 2 || jpeg[0] != kMarkerStart || jpeg[1] != kStartOfImage) return kExifOrientationUpright;
    std::size_t at = 2;
    while (at < jpeg.size()) {
        if (jpeg[at] != kMarkerStart) return kExifOrientationUpright;
        while (at < jpeg.size() && jpeg[at] == kMarkerStart)
            ++at;
        if (at >= jpeg.size()) break;
        const std::uint8_t marker = jpeg[at++];
        if (marker == kStartOfScan || marker == kEndOfImage || marker == kStartOfImage) break;
        if (hasNoLength(marker)) continue;
        if (jpeg.size() - at < 2) break;
        const std::size_t length = std::size_t(jpeg[at]) << 8 | jpeg[at + 1];
        if (length < 2) return kExifOrientationUpright;
        // A segment cut short by the end of the bytes given is read as far as it goes.
        const std::size_t payloadSize = length - 2 < jpeg.size() - at - 2 ? length - 2 : jpeg.size() - at - 2;
        const auto payload = jpeg.subspan(at + 2, payloadSize);
        if (marker == kApp1 && startsWithExifSignature(payload))
            return orientationInTiff(payload.subspan(sizeof(kExifSignature)));
        at += length;
    }
    return kExifOrientationUpright;
}

} // namespace format
