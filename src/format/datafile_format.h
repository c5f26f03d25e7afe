// The screen saver data file: a 1240-byte header, an index of 264-byte records and the members,
// each a 44-byte member header followed by its data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace format {

inline constexpr std::size_t kDataHeaderSize = 1240;
inline constexpr std::size_t kIndexRecordSize = 264;
inline constexpr std::size_t kMemberHeaderSize = 44;
inline constexpr std::int32_t kMaxMembers = 1010;
inline constexpr std::size_t kMemberNameField = 256; // NUL-terminated, at most 255 characters
inline constexpr std::uint8_t kMemberTypeMovieCopy = 3;
inline constexpr std::int32_t kInstallerModeMovieReused = 3;

/* Header layout (little-endian signed 32-bit integers). The installer interprets memberCount and
   installerMode; every other byte is carried unchanged into "saver.dat" for the engine.
     212 memberCount   248 title[64]   312 movie name[64]   436 web address[256]
     692 caption[256]  1204 installerMode */
struct DataFileHeader {
    static constexpr std::size_t memberCountAt = 212;
    static constexpr std::size_t titleAt = 248, titleSize = 64;
    static constexpr std::size_t movieNameAt = 312, movieNameSize = 64;
    static constexpr std::size_t webAddressAt = 436, webAddressSize = 256;
    static constexpr std::size_t captionAt = 692, captionSize = 256;
    static constexpr std::size_t installerModeAt = 1204;

    std::array<std::uint8_t, kDataHeaderSize> bytes{};

    std::int32_t memberCount() const;
    void setMemberCount(std::int32_t count);
    std::int32_t installerMode() const;
    void setInstallerMode(std::int32_t mode);

    std::string title() const { return text(titleAt, titleSize); }
    std::string movieName() const { return text(movieNameAt, movieNameSize); }
    std::string webAddress() const { return text(webAddressAt, webAddressSize); }
    std::string caption() const { return text(captionAt, captionSize); }
    // Setters store the text NUL-padded; false (header unchanged) when it does not fit with a NUL
    // or holds a NUL.
    bool setTitle(std::string_view value) { return setText(titleAt, titleSize, value); }
    bool setMovieName(std::string_view value) { return setText(movieNameAt, movieNameSize, value); }
    bool setWebAddress(std::string_view value) { return setText(webAddressAt, webAddressSize, value); }
    bool setCaption(std::string_view value) { return setText(captionAt, captionSize, value); }

    bool operator==(const DataFileHeader&) const = default;

private:
    std::string text(std::size_t at, std::size_t size) const;
    bool setText(std::size_t at, std::size_t size, std::string_view value);
};

/* Index record layout: 0 memberType (3: copy of the saver movie, no data of its own)
   1 unused byte   2..257 name (NUL-terminated, "\" separates subdirectories)   258..259 reserved
   260 offset of the member header */
struct DataFileIndexRecord {
    std::uint8_t memberType = 0;
    std::uint8_t unused = 0;
    std::array<std::uint8_t, kMemberNameField> nameBytes{};
    std::array<std::uint8_t, 2> reserved{};
    std::int32_t offset = 0;

    bool operator==(const DataFileIndexRecord&) const = default;
};

/* Member header layout: 0 tag "CHUN"   4 unused   8 expandedSize (0: no file)   12 storedSize
   16 compressed (non-zero: one DCL imploded stream)   20..43 unused */
struct MemberHeader {
    std::array<std::uint8_t, 4> tag{'C', 'H', 'U', 'N'};
    std::int32_t unused = 0;
    std::int32_t expandedSize = 0;
    std::int32_t storedSize = 0;
    std::int32_t compressed = 0;
    std::array<std::uint8_t, 24> reserved{};

    bool operator==(const MemberHeader&) const = default;
};

DataFileHeader decodeDataHeader(std::span<const std::uint8_t, kDataHeaderSize> bytes);

DataFileIndexRecord decodeIndexRecord(std::span<const std::uint8_t, kIndexRecordSize> bytes);
std::array<std::uint8_t, kIndexRecordSize> encodeIndexRecord(const DataFileIndexRecord& record);

MemberHeader decodeMemberHeader(std::span<const std::uint8_t, kMemberHeaderSize> bytes);
std::array<std::uint8_t, kMemberHeaderSize> encodeMemberHeader(const MemberHeader& header);

// Name rule: the characters up to the first NUL of the 256-byte field.
std::string memberName(const DataFileIndexRecord& record);
// True when the field holds a NUL, i.e. the name has at most 255 characters.
bool memberNameTerminated(const DataFileIndexRecord& record);
// Stores a name NUL-padded; false (record unchanged) when longer than 255 or holding a NUL.
bool setMemberName(DataFileIndexRecord& record, std::string_view name);

// The number of index records the installer reads: a count of 0 or less means none.
std::int32_t effectiveMemberCount(std::int32_t memberCount);

// Number of data bytes that follow a member header: stored size when compressed, otherwise the
// installer reads expandedSize bytes.
std::int64_t memberDataLength(const MemberHeader& header);

} // namespace format
