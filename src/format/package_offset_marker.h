// The patchable package offset: the installer stub holds a unique 16-byte marker directly followed by
// the 32-bit little-endian file offset of its package; sspack finds the marker and writes the offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace format {

inline constexpr std::size_t kMarkerSize = 16;
inline constexpr std::size_t kOffsetFieldSize = 4;

// "ZQPKGOFS" and eight bytes chosen to appear nowhere else in a program.
inline constexpr std::array<std::uint8_t, kMarkerSize> kPackageOffsetMarker = {
    'Z', 'Q', 'P', 'K', 'G', 'O', 'F', 'S', 0xA7, 0x3C, 0x5E, 0x91, 0x0D, 0xE2, 0x68, 0xB4};

// The block as the stub holds it. The stub must contain the marker bytes exactly once, so it should
// only use kPackageOffsetMarker to initialise this block, e.g.
//   constinit volatile format::PackageOffsetBlock packageOffsetBlock = format::makePackageOffsetBlock();
// and read the offset with packageOffsetOf(packageOffsetBlock) (volatile keeps the compiler from
// folding the unpatched value 0 into the code). The search functions below hold a second copy of the
// marker: the stub must not call them, or sspack will find the marker twice and refuse the stub.
struct PackageOffsetBlock {
    std::uint8_t marker[kMarkerSize];
    std::uint8_t offset[kOffsetFieldSize]; // little-endian
};
static_assert(sizeof(PackageOffsetBlock) == kMarkerSize + kOffsetFieldSize);

constexpr PackageOffsetBlock makePackageOffsetBlock(std::uint32_t offset = 0)
{
    PackageOffsetBlock block{};
    for (std::size_t i = 0; i < kMarkerSize; ++i)
        block.marker[i] = kPackageOffsetMarker[i];
    for (std::size_t i = 0; i < kOffsetFieldSize; ++i)
        block.offset[i] = static_cast<std::uint8_t>(offset >> (8 * i));
    return block;
}

inline std::uint32_t packageOffsetOf(const volatile PackageOffsetBlock& block)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kOffsetFieldSize; ++i)
        value |= std::uint32_t(block.offset[i]) << (8 * i);
    return value;
}

enum class MarkerSearch {
    found,     // exactly one marker with its 4 offset bytes after it
    missing,   // no marker: not one of our stubs
    ambiguous, // more than one marker: which one the program reads is unknown
    truncated, // the marker ends the file without room for the offset
};

struct OffsetField {
    MarkerSearch status = MarkerSearch::missing;
    std::size_t position = 0; // position of the 4 offset bytes when found
};

OffsetField findPackageOffsetField(std::span<const std::uint8_t> stub);

// The offset the stub holds; nothing unless the marker is there exactly once.
std::optional<std::uint32_t> readPackageOffset(std::span<const std::uint8_t> stub);

// Writes offset into the stub; returns the search result and changes nothing unless it is `found`.
MarkerSearch patchPackageOffset(std::span<std::uint8_t> stub, std::uint32_t offset);

std::string_view describe(MarkerSearch status);

} // namespace format
