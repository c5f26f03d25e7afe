// Structural checks of an installer package against the whole file: every offset, size, name and
// slot rule the installer relies on, before anything is read from the entries.
#pragma once

#include "destination.h"
#include "findings.h"
#include "package_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace format {

struct EntryView {
    PackageEntry entry;
    std::string name;        // name rule applied
    Destination destination; // after the splash renaming of slot 3
    bool extentValid = false; // start..end lies inside the file
    std::size_t dataOffset = 0;
    std::size_t dataLength = 0;
};

struct PackageView {
    std::uint32_t packageOffset = 0;
    bool tableRead = false; // the 3152-byte block was there
    PackageTable table;
    std::array<EntryView, kSlotCount> entries{};
    Findings findings;
};

// Decodes and checks the package at packageOffset in an installer file. Never reads outside file.
PackageView inspectPackage(std::span<const std::uint8_t> file, std::uint32_t packageOffset);

// The same for readers that seek: the 3152-byte block read at packageOffset of a file of fileSize bytes.
PackageView inspectPackageTable(std::span<const std::uint8_t, kTableBlockSize> block, std::uint32_t packageOffset,
                                std::uint64_t fileSize);

} // namespace format
