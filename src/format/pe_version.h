// The file version of a Windows program or DLL, read from its version resource with a few small
// reads, instead of loading the whole file as the system's version functions do.
#pragma once

#include "byte_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace format {

// The two file version words of the fixed version record: a.b in versionMS, c.d in versionLS.
struct PeFileVersion {
    std::uint32_t versionMS = 0;
    std::uint32_t versionLS = 0;
};

// The file version of the PE file of fileSize bytes in source, from the fixed record of its version
// resource (type 16, name 1 or else the first numbered one, first language). Nothing when any
// part is missing, malformed or lies outside the file.
std::optional<PeFileVersion> readPeFileVersion(ByteSource& source, std::uint64_t fileSize);

// The whole version resource (the VS_VERSION_INFO block) of the PE file, found as
// readPeFileVersion finds it; nothing when that finds no version.
std::optional<std::vector<std::uint8_t>> readPeVersionBlock(ByteSource& source, std::uint64_t fileSize);

// A value of the version block's first string table ("CompanyName", "FileVersion", ...): its
// UTF-16LE bytes inside block, without the terminator; nothing when the block has no such string
// or is malformed.
std::optional<std::span<const std::uint8_t>> versionString(std::span<const std::uint8_t> block, std::string_view key);

} // namespace format
