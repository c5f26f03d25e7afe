// Decoding and encoding of the screen saver data file's header, index records and member headers.
#include "datafile_format.h"

#include "byte_order.h"

#include <algorithm>

namespace format {

std::int32_t DataFileHeader::memberCount() const
{
    return readI32(bytes, memberCountAt);
}

void DataFileHeader::setMemberCount(std::int32_t count)
{
    writeI32(bytes, memberCountAt, count);
}

std::int32_t DataFileHeader::installerMode() const
{
    return readI32(bytes, installerModeAt);
}

void DataFileHeader::setInstallerMode(std::int32_t mode)
{
    writeI32(bytes, installerModeAt, mode);
}

// The text up to the first NUL in the field, or all size bytes when there is none; at and size
// come from the fixed field constants, which lie within the 1240 bytes.
std::string DataFileHeader::text(std::size_t at, std::size_t size) const
{
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = first + static_cast<std::ptrdiff_t>(size);
    return std::string(first, std::find(first, last, 0));
}

// Requires value.size() < size so a NUL always follows; e.g. a 63-character title fits the 64-byte
// field, 64 characters do not. The whole field is zeroed first so no old text remains after a
// shorter value.
bool DataFileHeader::setText(std::size_t at, std::size_t size, std::string_view value)
{
    if (value.size() >= size || value.find('\0') != std::string_view::npos)
        return false;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    std::fill(first, first + static_cast<std::ptrdiff_t>(size), 0);
    std::copy(value.begin(), value.end(), first);
    return true;
}

DataFileHeader decodeDataHeader(std::span<const std::uint8_t, kDataHeaderSize> bytes)
{
    DataFileHeader header;
    std::copy(bytes.begin(), bytes.end(), header.bytes.begin());
    return header;
}

// Fields at fixed offsets: type 0, unused 1, name 2..257, reserved 258..259, offset 260..263;
// encodeIndexRecord writes the same layout, so a record decodes back unchanged.
DataFileIndexRecord decodeIndexRecord(std::span<const std::uint8_t, kIndexRecordSize> bytes)
{
    DataFileIndexRecord record;
    record.memberType = bytes[0];
    record.unused = bytes[1];
    std::copy_n(bytes.begin() + 2, kMemberNameField, record.nameBytes.begin());
    std::copy_n(bytes.begin() + 258, 2, record.reserved.begin());
    record.offset = readI32(bytes, 260);
    return record;
}

std::array<std::uint8_t, kIndexRecordSize> encodeIndexRecord(const DataFileIndexRecord& record)
{
    std::array<std::uint8_t, kIndexRecordSize> bytes{};
    bytes[0] = record.memberType;
    bytes[1] = record.unused;
    std::copy(record.nameBytes.begin(), record.nameBytes.end(), bytes.begin() + 2);
    std::copy(record.reserved.begin(), record.reserved.end(), bytes.begin() + 258);
    writeI32(bytes, 260, record.offset);
    return bytes;
}

// Five 4-byte fields and 24 reserved bytes fill the 44-byte header; the tag is copied as read, not
// compared.
MemberHeader decodeMemberHeader(std::span<const std::uint8_t, kMemberHeaderSize> bytes)
{
    MemberHeader header;
    std::copy_n(bytes.begin(), 4, header.tag.begin());
    header.unused = readI32(bytes, 4);
    header.expandedSize = readI32(bytes, 8);
    header.storedSize = readI32(bytes, 12);
    header.compressed = readI32(bytes, 16);
    std::copy_n(bytes.begin() + 20, 24, header.reserved.begin());
    return header;
}

std::array<std::uint8_t, kMemberHeaderSize> encodeMemberHeader(const MemberHeader& header)
{
    std::array<std::uint8_t, kMemberHeaderSize> bytes{};
    std::copy(header.tag.begin(), header.tag.end(), bytes.begin());
    writeI32(bytes, 4, header.unused);
    writeI32(bytes, 8, header.expandedSize);
    writeI32(bytes, 12, header.storedSize);
    writeI32(bytes, 16, header.compressed);
    std::copy(header.reserved.begin(), header.reserved.end(), bytes.begin() + 20);
    return bytes;
}

// Stops at the first NUL, or takes all 256 bytes when there is none; memberNameTerminated tells
// the two cases apart.
std::string memberName(const DataFileIndexRecord& record)
{
    return std::string(record.nameBytes.begin(), std::find(record.nameBytes.begin(), record.nameBytes.end(), 0));
}

bool memberNameTerminated(const DataFileIndexRecord& record)
{
    return std::find(record.nameBytes.begin(), record.nameBytes.end(), 0) != record.nameBytes.end();
}

// Same limit as the header setters: at most 255 characters, so a NUL always ends the field.
bool setMemberName(DataFileIndexRecord& record, std::string_view name)
{
    if (name.size() >= kMemberNameField || name.find('\0') != std::string_view::npos)
        return false;
    record.nameBytes.fill(0);
    std::copy(name.begin(), name.end(), record.nameBytes.begin());
    return true;
}

std::int32_t effectiveMemberCount(std::int32_t memberCount)
{
    return memberCount < 0 ? 0 : memberCount;
}

// Returns the value as read, negative included; callers check the signs first.
std::int64_t memberDataLength(const MemberHeader& header)
{
    return header.compressed != 0 ? header.storedSize : header.expandedSize;
}

} // namespace format
