// The installer package: the 72-byte header and the table of 11 entries of 280 bytes that follow the
// installer program, with the rules for reading titles and names and the fixed role of each slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace format {

inline constexpr std::size_t kHeaderSize = 72;
inline constexpr std::size_t kEntrySize = 280;
inline constexpr std::size_t kSlotCount = 11;
inline constexpr std::size_t kTableBlockSize = kHeaderSize + kSlotCount * kEntrySize; // 3152
inline constexpr std::size_t kTitleSize = 64;
inline constexpr std::size_t kMaxNameLength = 255;
static_assert(kTableBlockSize == 3152);

/* Header layout (little-endian):
     0 mode   1 licenseFlag   2 readmeFlag   3 carriesFlash   4 flashVersionIndex
     5 offerDisplayProperties   6..69 title (NUL-padded, no NUL when 64 chars)   70..71 reserved */
struct PackageHeader {
    std::uint8_t mode = 0;
    std::uint8_t licenseFlag = 0;
    std::uint8_t readmeFlag = 0;
    std::uint8_t carriesFlash = 0;
    std::uint8_t flashVersionIndex = 0;
    std::uint8_t offerDisplayProperties = 0;
    std::array<std::uint8_t, kTitleSize> title{};
    std::array<std::uint8_t, 2> reserved{};

    bool operator==(const PackageHeader&) const = default;
};

/* Entry layout (little-endian, signed 32-bit integers):
     0 name length L   1..255 name bytes (only the first L count)   256 start   260 end (inclusive)
     264 kind   268 compressed   269..271 reserved   272 compressedSize   276 expandedSize
   start and end are offsets from the first byte of the executable. */
struct PackageEntry {
    std::uint8_t nameLength = 0;
    std::array<std::uint8_t, kMaxNameLength> nameBytes{};
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t kind = 0;
    std::uint8_t compressed = 0;
    std::array<std::uint8_t, 3> reserved{};
    std::int32_t compressedSize = 0;
    std::int32_t expandedSize = 0;

    bool operator==(const PackageEntry&) const = default;
};

struct PackageTable {
    PackageHeader header;
    std::array<PackageEntry, kSlotCount> entries{};

    bool operator==(const PackageTable&) const = default;
};

// Header mode values.
enum class SplashMode : std::uint8_t { bitmap = 1, movie = 2, movieReused = 3, quiet = 4, jpeg = 8 };

// The fixed role of each slot of the table.
enum class Slot : std::size_t {
    installer = 0,
    compressionLibrary = 1,
    flashInstaller = 2,
    splash = 3,
    licence = 4,
    readme = 5,
    engine = 6,
    support7 = 7,
    dataFile = 8,
    support9 = 9,
    support10 = 10,
};

constexpr std::size_t index(Slot slot) { return static_cast<std::size_t>(slot); }

// The kind the packer gives the entry in each slot (it selects the destination directory).
inline constexpr std::array<std::int32_t, kSlotCount> kSlotKinds = {6, 4, 3, 7, 7, 7, 2, 5, 4, 5, 5};

std::string_view slotRole(std::size_t slot);

// Slots the installer always reads (1 and 6 to 10); the others may be empty when unused.
bool slotRequired(std::size_t slot);

PackageHeader decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
std::array<std::uint8_t, kHeaderSize> encodeHeader(const PackageHeader& header);

PackageEntry decodeEntry(std::span<const std::uint8_t, kEntrySize> bytes);
std::array<std::uint8_t, kEntrySize> encodeEntry(const PackageEntry& entry);

PackageTable decodeTable(std::span<const std::uint8_t, kTableBlockSize> bytes);
std::array<std::uint8_t, kTableBlockSize> encodeTable(const PackageTable& table);

// Title rule: the characters up to the first NUL, at most 64.
std::string titleText(const PackageHeader& header);
// Stores a title NUL-padded; false (header unchanged) when longer than 64 or holding a NUL.
bool setTitle(PackageHeader& header, std::string_view title);

// Name rule: the first L characters; bytes after them are ignored. L = 0 marks an empty slot.
std::string entryName(const PackageEntry& entry);
bool isEmpty(const PackageEntry& entry);
// Stores a name with zero padding; false (entry unchanged) when longer than 255.
bool setEntryName(PackageEntry& entry, std::string_view name);

// end - start + 1 as a 64-bit value, so a hostile table cannot overflow it.
std::int64_t extentLength(const PackageEntry& entry);

} // namespace format
