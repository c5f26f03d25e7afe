// Builds a screen saver data file: header, index and members laid out in order without gaps.
#pragma once

#include "codec.h"
#include "progress.h"

#include <datafile_format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sspack {

struct DataMemberInput {
    std::string name;                  // "\" separates subdirectories
    std::vector<std::uint8_t> content; // unused for a movie copy
    CompressChoice compress = CompressChoice::automatic;
    bool movieCopy = false; // memberType 3: a copy of the splash movie, no data of its own
    std::uint8_t unusedByte = 0;
};

struct DataFileInput {
    format::DataFileHeader header; // bytes not given stay as they are (zero by default)
    std::vector<DataMemberInput> members;
    ImplodeSettings implode;
};

// Throws ToolError naming the member for input the format cannot hold or the installer would refuse.
std::vector<std::uint8_t> buildDataFile(const DataFileInput& input, Progress* progress = nullptr);

} // namespace sspack
