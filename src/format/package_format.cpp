// Decoding and encoding of the package header and entry table.
#include "package_format.h"

#include "byte_order.h"

#include <algorithm>

namespace format {

namespace {

// Indexed by slot number, so the order fixes each slot's role; the three engine support slots
// share one text.
constexpr std::array<std::string_view, kSlotCount> kRoles = {
    "installer program", "compression library", "Flash Player installer", "splash picture or movie",
    "licence text",      "readme",              "screen saver engine",    "engine support file",
    "screen saver data file", "engine support file", "engine support file"};

} // namespace

std::string_view slotRole(std::size_t slot)
{
    // An out-of-range slot gets a fixed text instead of a read past the array.
    return slot < kSlotCount ? kRoles[slot] : "no such slot";
}

bool slotRequired(std::size_t slot)
{
    // The compression library and every slot from the engine to the last are required. Slot 0 and
    // the Flash, splash, licence and readme slots are not.
    return slot == index(Slot::compressionLibrary) || (slot >= index(Slot::engine) && slot < kSlotCount);
}

PackageHeader decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes)
{
    // Six single-byte fields sit at 0 to 5, the title bytes start at 6 and two reserved bytes sit
    // at 70. The title is copied raw, NUL padding included.
    PackageHeader header;
    header.mode = bytes[0];
    header.licenseFlag = bytes[1];
    header.readmeFlag = bytes[2];
    header.carriesFlash = bytes[3];
    header.flashVersionIndex = bytes[4];
    header.offerDisplayProperties = bytes[5];
    std::copy_n(bytes.begin() + 6, kTitleSize, header.title.begin());
    std::copy_n(bytes.begin() + 70, 2, header.reserved.begin());
    return header;
}

std::array<std::uint8_t, kHeaderSize> encodeHeader(const PackageHeader& header)
{
    // The array is zero-filled first, so any byte no field covers is written as 0. Each field goes
    // to the offset decodeHeader reads it from, so encoding a decoded header gives back the same
    // fields.
    std::array<std::uint8_t, kHeaderSize> bytes{};
    bytes[0] = header.mode;
    bytes[1] = header.licenseFlag;
    bytes[2] = header.readmeFlag;
    bytes[3] = header.carriesFlash;
    bytes[4] = header.flashVersionIndex;
    bytes[5] = header.offerDisplayProperties;
    std::copy(header.title.begin(), header.title.end(), bytes.begin() + 6);
    std::copy(header.reserved.begin(), header.reserved.end(), bytes.begin() + 70);
    return bytes;
}

PackageEntry decodeEntry(std::span<const std::uint8_t, kEntrySize> bytes)
{
    // The name length byte is at 0 and the name bytes start at 1. The 32-bit fields are at 256,
    // 260, 264, 272 and 276, with the compressed flag at 268 and three reserved bytes after it.
    PackageEntry entry;
    entry.nameLength = bytes[0];
    std::copy_n(bytes.begin() + 1, kMaxNameLength, entry.nameBytes.begin());
    entry.start = readI32(bytes, 256);
    entry.end = readI32(bytes, 260);
    entry.kind = readI32(bytes, 264);
    entry.compressed = bytes[268];
    std::copy_n(bytes.begin() + 269, 3, entry.reserved.begin());
    entry.compressedSize = readI32(bytes, 272);
    entry.expandedSize = readI32(bytes, 276);
    return entry;
}

std::array<std::uint8_t, kEntrySize> encodeEntry(const PackageEntry& entry)
{
    std::array<std::uint8_t, kEntrySize> bytes{};
    bytes[0] = entry.nameLength;
    std::copy(entry.nameBytes.begin(), entry.nameBytes.end(), bytes.begin() + 1);
    writeI32(bytes, 256, entry.start);
    writeI32(bytes, 260, entry.end);
    writeI32(bytes, 264, entry.kind);
    bytes[268] = entry.compressed;
    std::copy(entry.reserved.begin(), entry.reserved.end(), bytes.begin() + 269);
    writeI32(bytes, 272, entry.compressedSize);
    writeI32(bytes, 276, entry.expandedSize);
    return bytes;
}

PackageTable decodeTable(std::span<const std::uint8_t, kTableBlockSize> bytes)
{
    PackageTable table;
    // The header comes first and the entries follow back to back, entry n at kHeaderSize + n *
    // kEntrySize.
    table.header = decodeHeader(bytes.first<kHeaderSize>());
    for (std::size_t slot = 0; slot < kSlotCount; ++slot)
        table.entries[slot] = decodeEntry(bytes.subspan(kHeaderSize + slot * kEntrySize).first<kEntrySize>());
    return table;
}

std::array<std::uint8_t, kTableBlockSize> encodeTable(const PackageTable& table)
{
    std::array<std::uint8_t, kTableBlockSize> bytes{};
    const auto header = encodeHeader(table.header);
    std::copy(header.begin(), header.end(), bytes.begin());
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const auto entry = encodeEntry(table.entries[slot]);
        std::copy(entry.begin(), entry.end(), bytes.begin() + kHeaderSize + slot * kEntrySize);
    }
    return bytes;
}

std::string titleText(const PackageHeader& header)
{
    // Stops at the first NUL; a title that fills every byte has no NUL and is taken whole.
    const auto nul = std::find(header.title.begin(), header.title.end(), 0);
    return std::string(header.title.begin(), nul);
}

bool setTitle(PackageHeader& header, std::string_view title)
{
    // A NUL inside the title is refused because titleText would cut the title there.
    if (title.size() > kTitleSize || title.find('\0') != std::string_view::npos)
        return false;
    // Clearing first removes the tail of a longer previous title.
    header.title.fill(0);
    std::copy(title.begin(), title.end(), header.title.begin());
    return true;
}

std::string entryName(const PackageEntry& entry)
{
    // The name is taken by nameLength, not by a NUL. Stored bytes past the length are ignored, and
    // a NUL within it is kept; checkName later reports that NUL as an invalid character.
    return std::string(entry.nameBytes.begin(), entry.nameBytes.begin() + entry.nameLength);
}

bool isEmpty(const PackageEntry& entry)
{
    // An entry counts as empty by its name alone, whatever its extent says.
    return entry.nameLength == 0;
}

bool setEntryName(PackageEntry& entry, std::string_view name)
{
    if (name.size() > kMaxNameLength)
        return false;
    // Clearing first leaves no bytes of an older, longer name past the new one.
    entry.nameBytes.fill(0);
    std::copy(name.begin(), name.end(), entry.nameBytes.begin());
    entry.nameLength = static_cast<std::uint8_t>(name.size());
    return true;
}

std::int64_t extentLength(const PackageEntry& entry)
{
    // end is inclusive: start 10 and end 19 give 10 bytes. The 64-bit sum keeps start 0 and end
    // 2147483647 at 2^31 instead of overflowing.
    return std::int64_t(entry.end) - std::int64_t(entry.start) + 1;
}

} // namespace format
