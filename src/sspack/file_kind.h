// What a file given to list, verify or extract is: an installer, a data file, or neither, so that
// a picture or a stray program is refused by name instead of read as a data file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sspack {

enum class FileKind { installer, dataFile, other };

struct Recognised {
    FileKind kind = FileKind::other;
    std::string why; // for other: what the file is, or why it is neither
};

// Damaged installers and data files are still recognised, so that their faults are reported.
Recognised recogniseFile(std::span<const std::uint8_t> file);

} // namespace sspack
