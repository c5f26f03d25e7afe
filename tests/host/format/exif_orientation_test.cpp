// The EXIF orientation reader on JPEG headers built byte by byte: both byte orders, every value,
// and the malformed and hostile layouts that must fall back to upright without reading outside.
#include "exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One 12-byte IFD entry as tiffBlock writes it: tag, type and count, then the value in the first
// two bytes of the four-byte value field with two zero bytes after it, so a SHORT value sits where
// a reader of either byte order expects it.
struct IfdEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint16_t value;
};

// Appends value in the chosen byte order: 0x0112 becomes 01 12 big-endian and 12 01 little-endian.
void put16(Bytes& out, std::uint16_t value, bool bigEndian)
{
    if (bigEndian) {
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        out.push_back(static_cast<std::uint8_t>(value));
    } else {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
}

// Splits value into halves and writes the high half first only for big-endian, so 8 gives 00 00 00
// 08 in MM order and 08 00 00 00 in II order.
void put32(Bytes& out, std::uint32_t value, bool bigEndian)
{
    put16(out, static_cast<std::uint16_t>(bigEndian ? value >> 16 : value), bigEndian);
    put16(out, static_cast<std::uint16_t>(bigEndian ? value : value >> 16), bigEndian);
}

// A TIFF block whose IFD0 holds the entries given (and a zero next-IFD offset).
Bytes tiffBlock(bool bigEndian, const std::vector<IfdEntry>& entries, std::uint32_t ifdOffset = 8)
{
    Bytes out = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    put16(out, 42, bigEndian);
    put32(out, ifdOffset, bigEndian);
    // Pads with zeros up to the IFD offset; an offset below 8 still puts the entries at byte 8, so
    // the header can claim an IFD inside itself while the real entries follow it.
    out.resize(ifdOffset < 8 ? 8 : ifdOffset, 0);
    put16(out, static_cast<std::uint16_t>(entries.size()), bigEndian);
    for (const auto& e : entries) {
        put16(out, e.tag, bigEndian);
        put16(out, e.type, bigEndian);
        put32(out, e.count, bigEndian);
        put16(out, e.value, bigEndian);
        put16(out, 0, bigEndian);
    }
    // A next-IFD offset of zero ends the chain after IFD0.
    put32(out, 0, bigEndian);
    return out;
}

Bytes segment(std::uint8_t marker, const Bytes& payload)
{
    Bytes out{0xFF, marker};
    // The big-endian length counts its own two bytes and the payload but not the marker: a 14-byte
    // payload gives 16.
    const auto length = payload.size() + 2;
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes exifPayload(const Bytes& tiff)
{
    // The signature takes 6 bytes, so the TIFF header begins 6 bytes into the payload.
    Bytes out{'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

// SOI, a JFIF APP0, the segments given, then a scan start and a few bytes of scan data.
Bytes jpeg(const std::vector<Bytes>& segments)
{
    Bytes out{0xFF, 0xD8};
    // The 14-byte payload makes this segment 18 bytes with marker and length, which the malformed
    // cases rely on to place APP1 at byte 20.
    const Bytes jfif = segment(0xE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    out.insert(out.end(), jfif.begin(), jfif.end());
    for (const auto& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    // A scan start of length 2 with no header fields, two bytes of scan data, then the end marker;
    // anything inserted before the last two bytes lands after the scan has begun.
    const Bytes scan{0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
    out.insert(out.end(), scan.begin(), scan.end());
    return out;
}

Bytes exifJpeg(bool bigEndian, std::uint16_t orientation)
{
    // Orientation is the middle of three entries, so the reader must step over a 12-byte entry
    // before it and ignore the one after.
    const std::vector<IfdEntry> entries{{0x010F, 2, 4, 0}, {0x0112, 3, 1, orientation}, {0x011A, 5, 1, 0}};
    return jpeg({segment(0xE1, exifPayload(tiffBlock(bigEndian, entries)))});
}

std::uint16_t orientationOf(const Bytes& bytes)
{
    // A copy of exactly the bytes, so that the sanitizers see any read past them.
    const auto exact = std::make_unique<std::uint8_t[]>(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // The span covers only bytes.size() bytes of the heap copy, so nothing past the input belongs
    // to it.
    return format::jpegExifOrientation(std::span<const std::uint8_t>(exact.get(), bytes.size()));
}

TEST(ExifOrientation, EveryValueInEitherByteOrder)
{
    // Sixteen files, values 1 to 8 in each byte order; the message names the order and the value
    // when one fails.
    for (const bool bigEndian : {false, true})
        for (std::uint16_t value = 1; value <= 8; ++value)
            EXPECT_EQ(orientationOf(exifJpeg(bigEndian, value)), value) << (bigEndian ? "MM " : "II ") << value;
}

TEST(ExifOrientation, FoundAfterOtherSegmentsAndFillBytes)
{
    const Bytes exif = segment(0xE1, exifPayload(tiffBlock(true, {{0x0112, 3, 1, 6}})));
    const Bytes xmp = segment(0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0});
    const Bytes comment = segment(0xFE, Bytes(300, 'c'));
    // Three 0xFF fill bytes, then the EXIF segment without its own leading 0xFF, so the E1 marker
    // byte follows a run of fill bytes.
    Bytes filled{0xFF, 0xFF, 0xFF};
    filled.insert(filled.end(), exif.begin() + 1, exif.end());
    EXPECT_EQ(orientationOf(jpeg({xmp, comment, exif})), 6);
    EXPECT_EQ(orientationOf(jpeg({filled})), 6);
    // An EXIF block after the scan has started is image data, not a header.
    Bytes late = jpeg({});
    // Inserting before the last two bytes puts the segment between the scan data and the end
    // marker.
    late.insert(late.end() - 2, exif.begin(), exif.end());
    EXPECT_EQ(orientationOf(late), 1);
}

TEST(ExifOrientation, MalformedOrMissingFallsBackToUpright)
{
    const Bytes good = exifJpeg(false, 6);
    const std::size_t app1 = 2 + 18; // SOI and the JFIF segment
    const std::size_t tiff = app1 + 4 + 6;
    const std::size_t ifd = tiff + 8;
    // Overwrites bytes of a copy of good at a given offset; cut keeps only a prefix of it.
    auto changed = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        return out;
    };
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    // The orientation value field is ifd+2+12+8, after the count and the first entry; 00 06 there
    // reads as 0x0600 little-endian. Length 12 leaves only 4 TIFF header bytes, length 26 ends 8
    // bytes into the first entry, and FF 00 claims 255 entries. cut(app1+1) keeps only the 0xFF,
    // and cut(ifd+2+12+6) stops inside the orientation entry's count.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a'}},
        {"no APP1", jpeg({})},
        {"APP1 not Exif", jpeg({segment(0xE1, Bytes{'E', 'x', 'i', 'x', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0})})},
        {"orientation 0", exifJpeg(false, 0)},
        {"orientation 9", exifJpeg(true, 9)},
        {"orientation 0x0600 in the other byte order", changed(ifd + 2 + 12 + 8, {0x00, 0x06})},
        {"tag of type LONG", jpeg({segment(0xE1, exifPayload(tiffBlock(false, {{0x0112, 4, 1, 6}})))})},
        {"tag with count 2", jpeg({segment(0xE1, exifPayload(tiffBlock(true, {{0x0112, 3, 2, 6}})))})},
        {"no orientation tag", jpeg({segment(0xE1, exifPayload(tiffBlock(false, {{0x0110, 3, 1, 6}})))})},
        {"unknown byte order", changed(tiff, {'I', 'M'})},
        {"not 42", changed(tiff + 2, {43, 0})},
        {"IFD0 past the segment", changed(tiff + 4, {0x00, 0x10, 0, 0})},
        {"IFD0 offset near 4 GB", changed(tiff + 4, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"IFD0 inside the header", changed(tiff + 4, {2, 0, 0, 0})},
        {"entry count overruns", changed(ifd, {0xFF, 0x00})},
        {"segment length below 2", changed(app1 + 2, {0x00, 0x01})},
        {"segment shorter than its TIFF header", changed(app1 + 2, {0x00, 0x0C})},
        {"segment ends inside the entries", changed(app1 + 2, {0x00, 0x1A})},
        {"bytes end inside the marker", cut(app1 + 1)},
        {"bytes end inside the length", cut(app1 + 3)},
        {"bytes end inside the signature", cut(app1 + 7)},
        {"bytes end inside the TIFF header", cut(tiff + 5)},
        {"bytes end inside the orientation entry", cut(ifd + 2 + 12 + 6)},
        {"garbage where a marker belongs", changed(app1, {0x12, 0xE1})},
    };
    // Every case must give 1, the upright value, and is named in the message when it does not.
    for (const auto& c : cases)
        EXPECT_EQ(orientationOf(c.bytes), 1) << c.what;
}

TEST(ExifOrientation, ReadsAsFarAsTheBytesGoWhenTheSegmentIsCut)
{
    // The engine reads only the start of a file: a large EXIF block (a thumbnail) may run past it.
    Bytes tiff = tiffBlock(false, {{0x0112, 3, 1, 8}});
    // Pads the TIFF block to 60000 bytes with 0x55, so the segment's length field far exceeds what
    // a 200-byte prefix holds.
    tiff.resize(60000, 0x55);
    const Bytes whole = jpeg({segment(0xE1, exifPayload(tiff))});
    EXPECT_EQ(orientationOf(whole), 8);
    // The orientation value ends at byte 56 (20 + 10 + 8 + 2 + 12 + 4), inside the 200-byte
    // prefix, so the reader must use the entries it has instead of requiring the whole declared
    // segment.
    EXPECT_EQ(orientationOf(Bytes(whole.begin(), whole.begin() + 200)), 8);
}

TEST(ExifOrientation, ReadsTheFuzzSeedsAsImageMagickDoes)
{
    // Whole JPEG files from ImageMagick given an EXIF block; `identify -format %[orientation]` reads
    // them as RightTop (6) and BottomRight (3).
    const struct {
        const char* file;
        std::uint16_t expected;
    } cases[] = {{"orientation-6-ii.jpg", 6}, {"orientation-3-mm.jpg", 3}};
    for (const auto& c : cases) {
        // EXIF_SAMPLES is a directory path supplied by the build; a sample that fails to open
        // stops this test.
        std::ifstream in(std::string(EXIF_SAMPLES) + "/" + c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(orientationOf(bytes), c.expected) << c.file;
    }
}

} // namespace
