// The checksum trailer the packer writes after an installer's last entry: a CRC-32 of every byte
// before it. No entry's extent covers it, so readers that follow the entry table never see it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace format {

/* Trailer layout (little-endian), the last 16 bytes of the file:
     0..7 magic "ZQCRC32" 0x1A   8 length of the bytes before the trailer   12 their CRC-32
   An installer without it (or with anything appended after it) is checked as before: not at all. */
inline constexpr std::size_t kTrailerSize = 16;
inline constexpr std::array<std::uint8_t, 8> kTrailerMagic = {'Z', 'Q', 'C', 'R', 'C', '3', '2', 0x1A};

// CRC-32 with the reflected polynomial 0xEDB88320, as zip and PNG compute it.
class Crc32 {
public:
    void update(std::span<const std::uint8_t> bytes);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

struct Trailer {
    std::uint32_t coveredLength = 0;
    std::uint32_t crc = 0;
};

std::array<std::uint8_t, kTrailerSize> encodeTrailer(const Trailer& trailer);
// The trailer held in a file's last 16 bytes; nothing when they do not start with the magic.
std::optional<Trailer> decodeTrailer(std::span<const std::uint8_t, kTrailerSize> last);

enum class Integrity {
    unchecked, // no trailer
    intact,    // the trailer matches the bytes before it
    damaged,   // a trailer whose length or CRC-32 does not match
};

// The verdict for a file of fileSize bytes whose last 16 bytes are `last`, given the CRC-32 of its
// first fileSize - 16 bytes (for readers that stream the file once).
Integrity judgeIntegrity(std::span<const std::uint8_t, kTrailerSize> last, std::uint64_t fileSize,
                         std::uint32_t crcOfCovered);
// The same for a whole file in memory.
Integrity checkIntegrity(std::span<const std::uint8_t> file);

// Puts a trailer for the bytes before it at the end of an installer, replacing one already there.
void sealInstaller(std::vector<std::uint8_t>& file);

} // namespace format
