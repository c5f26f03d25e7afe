// The checksum trailer the packer writes after an installer's last entry: a CRC-32 of the bytes
// before it. No entry's extent covers it, so readers that follow the entry table never see it.
#pragma once

#include "byte_source.h"
#include "pe_signing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace format {

/* Trailer layout (little-endian), 16 bytes:
     0..7 magic   8 length of the bytes before the trailer   12 their CRC-32
   Two kinds, told apart by the magic:
   - "ZQCRC32" 0x1A, the first kind: the last 16 bytes of the file; the CRC covers every byte
     before it. Signing changes the header and appends after it, so a signed copy is unchecked.
   - "ZQCRCPE" 0x1A, the kind that survives Authenticode signing: its CRC leaves out what the
     signature's own hash leaves out, the PE checksum field and the certificate-table directory
     entry. Unsigned, it is the file's last 16 bytes; signed, it ends where the certificate table
     starts, or up to 7 bytes before it (signing pads the file to a multiple of 8 first).
   A file with neither where it belongs (made by hand, or with bytes appended) is not checked. */
inline constexpr std::size_t kTrailerSize = 16;
inline constexpr std::array<std::uint8_t, 8> kTrailerMagic = {'Z', 'Q', 'C', 'R', 'C', '3', '2', 0x1A};
inline constexpr std::array<std::uint8_t, 8> kSignableTrailerMagic = {'Z', 'Q', 'C', 'R', 'C', 'P', 'E', 0x1A};
inline constexpr std::size_t kMostSigningPadding = 7;

// CRC-32 with the reflected polynomial 0xEDB88320, as zip and PNG compute it.
class Crc32 {
public:
    void update(std::span<const std::uint8_t> bytes);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

enum class TrailerKind {
    whole,    // covers every byte before it
    signable, // leaves out the fields signing changes
};

struct Trailer {
    TrailerKind kind = TrailerKind::signable;
    std::uint32_t coveredLength = 0;
    std::uint32_t crc = 0;
};

std::array<std::uint8_t, kTrailerSize> encodeTrailer(const Trailer& trailer);
// The trailer in these 16 bytes; nothing when they do not start with either magic.
std::optional<Trailer> decodeTrailer(std::span<const std::uint8_t, kTrailerSize> bytes);

// Where a file's trailer lies and which of its bytes the CRC covers.
struct TrailerPlacement {
    std::optional<Trailer> trailer;         // none: the file is not checked
    std::uint64_t at = 0;                   // the trailer's offset: the CRC covers [0, at)
    std::array<ByteRange, 2> leftOut{};     // within that, the fields a signature changes
    std::optional<ByteRange> certificates;  // the certificate table of a signed file
};

// Reads the PE header and the few bytes where a trailer can be; everything read is untrusted.
TrailerPlacement locateTrailer(ByteSource& source, std::uint64_t fileSize);

// The CRC-32 of the bytes a placement covers, fed the file from its start in chunks of any size.
class CoveredCrc {
public:
    explicit CoveredCrc(const TrailerPlacement& placement);
    void update(std::span<const std::uint8_t> bytes);
    std::uint32_t value() const { return crc_.value(); }

private:
    std::uint64_t covered_;
    std::array<ByteRange, 2> leftOut_;
    std::uint64_t position_ = 0;
    Crc32 crc_;
};

enum class Integrity {
    unchecked, // no trailer
    intact,    // the trailer matches the bytes it covers
    damaged,   // a trailer whose length or CRC-32 does not match
};

// The verdict for a placement, given the CoveredCrc of the file (for readers that stream it once).
Integrity judgeIntegrity(const TrailerPlacement& placement, std::uint32_t crcOfCovered);
// The same for a whole file in memory.
Integrity checkIntegrity(std::span<const std::uint8_t> file);
// The CRC-32 of what a placement covers in a whole file in memory.
std::uint32_t coveredCrc(const TrailerPlacement& placement, std::span<const std::uint8_t> file);

// Puts a trailer of the signable kind at the end of an unsigned installer, replacing one of
// either kind already there.
void sealInstaller(std::vector<std::uint8_t>& file);

} // namespace format
