// Reads the PE header fields that signing changes, checking every offset against the file.
#include "pe_signing.h"

#include "byte_order.h"

#include <algorithm>
#include <array>

namespace format {

namespace {

// Format notes (little-endian): "MZ" at 0 and the PE header's offset (u32) at 0x3C; there
// "PE\0\0" and the 20-byte file header, whose u16 at +16 is the optional header's size. The
// optional header starts with its magic, 0x10b (PE32) or 0x20b (PE32+); CheckSum (u32) is at 64
// in both; the data directory count (u32) is at 92 / 108 and the 8-byte directories follow it,
// the fifth (index 4) being the certificate table: a file offset, not an address, and a size.
constexpr std::size_t kPeHeaderOffsetAt = 0x3C;
constexpr std::size_t kPeHeadersSize = 24;
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::size_t kChecksumAt = 64;
constexpr std::size_t kPe32CountAt = 92;
constexpr std::size_t kPe32PlusCountAt = 108;
constexpr std::uint32_t kCertificateDirectory = 4;
constexpr std::size_t kLongestHead = kPe32PlusCountAt + 4 + (kCertificateDirectory + 1) * kCertificateEntrySize;
constexpr std::uint64_t kDosHeaderSize = 64;
constexpr std::uint64_t kCertificateHeaderSize = 8;

bool readInside(ByteSource& source, std::uint64_t fileSize, std::uint64_t offset, std::span<std::uint8_t> out)
{
    return offset <= fileSize && out.size() <= fileSize - offset && source.readAt(offset, out);
}

} // namespace

SigningFields readSigningFields(ByteSource& source, std::uint64_t fileSize)
{
    SigningFields fields;
    std::array<std::uint8_t, kPeHeaderOffsetAt + 4> dos{};
    if (!readInside(source, fileSize, 0, dos) || dos[0] != 'M' || dos[1] != 'Z')
        return fields;
    const std::uint64_t peAt = readU32(dos, kPeHeaderOffsetAt);
    std::array<std::uint8_t, kPeHeadersSize> pe{};
    if (!readInside(source, fileSize, peAt, pe) || readU32(pe, 0) != kPeSignature)
        return fields;
    const std::size_t optionalSize = readU16(pe, 20);
    const std::uint64_t optionalAt = peAt + kPeHeadersSize;
    std::array<std::uint8_t, kLongestHead> head{};
    const std::span<std::uint8_t> present = std::span(head).first(std::min(optionalSize, head.size()));
    if (present.size() < kChecksumAt + kPeChecksumSize || !readInside(source, fileSize, optionalAt, present))
        return fields;
    const std::uint16_t magic = readU16(head, 0);
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        return fields;
    fields.checksumAt = optionalAt + kChecksumAt;
    const std::size_t countAt = magic == kPe32Magic ? kPe32CountAt : kPe32PlusCountAt;
    const std::size_t entryAt = countAt + 4 + kCertificateDirectory * kCertificateEntrySize;
    if (present.size() < entryAt + kCertificateEntrySize || readU32(head, countAt) <= kCertificateDirectory)
        return fields;
    fields.certificateEntryAt = optionalAt + entryAt;
    fields.certificateOffset = readU32(head, entryAt);
    fields.certificateSize = readU32(head, entryAt + 4);
    return fields;
}

std::optional<ByteRange> certificateTable(const SigningFields& fields, std::uint64_t fileSize)
{
    if (!fields.certificateEntryAt || fields.certificateSize < kCertificateHeaderSize ||
        fields.certificateOffset < kDosHeaderSize ||
        std::uint64_t(fields.certificateOffset) + fields.certificateSize != fileSize)
        return std::nullopt;
    return ByteRange{fields.certificateOffset, fields.certificateSize};
}

} // namespace format
