// Where Authenticode signing touches a PE file: it rewrites the header checksum and the
// certificate-table directory entry, and appends the certificate table at the end of the file.
#pragma once

#include "byte_source.h"

#include <cstdint>
#include <optional>

namespace format {

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

inline constexpr std::uint64_t kPeChecksumSize = 4;
inline constexpr std::uint64_t kCertificateEntrySize = 8;

struct SigningFields {
    std::optional<std::uint64_t> checksumAt;         // the optional header's CheckSum
    std::optional<std::uint64_t> certificateEntryAt; // data directory 4: file offset u32, size u32
    std::uint32_t certificateOffset = 0;             // what that entry holds
    std::uint32_t certificateSize = 0;
};

// The fields of the PE file of fileSize bytes in source; none of them when it has no PE header,
// no entry when its optional header has no certificate-table directory.
SigningFields readSigningFields(ByteSource& source, std::uint64_t fileSize);

// The certificate table the entry names, when it is one signing could have made: at least a
// certificate header long, after the DOS header, and ending exactly at the end of the file.
std::optional<ByteRange> certificateTable(const SigningFields& fields, std::uint64_t fileSize);

} // namespace format
