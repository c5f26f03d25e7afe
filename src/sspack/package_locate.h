// Finding the package in an installer file: from the stub's offset marker, or, for stubs without
// one, from a table whose slot 0 describes exactly the bytes before it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sspack {

struct PackageLocation {
    std::uint32_t offset = 0;
    std::string how;     // for listings: where the offset came from
    std::string problem; // set when the file holds no usable package offset
};

PackageLocation locatePackage(std::span<const std::uint8_t> file, std::optional<std::uint32_t> given);

// The one position whose table's slot 0 describes exactly the bytes before it, if there is one.
std::optional<std::uint32_t> findSelfDescribedTable(std::span<const std::uint8_t> file);

// True when the file looks like an installer rather than a data file.
bool looksLikeInstaller(std::span<const std::uint8_t> file);

} // namespace sspack
