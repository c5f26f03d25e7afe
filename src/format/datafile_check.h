// Structural checks of a screen saver data file against the whole file: count, index, every member
// offset and size, and every member name, before any member is read.
#pragma once

#include "datafile_format.h"
#include "findings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace format {

struct MemberView {
    std::int32_t number = 0; // 1-based, as the index counts
    DataFileIndexRecord record;
    std::string name;
    bool movieCopy = false;    // memberType 3 (or member 1 with installerMode 3): no data of its own
    bool headerValid = false;  // the member header lies inside the file
    MemberHeader header;
    bool dataValid = false;    // the member's data lies inside the file
    std::size_t dataOffset = 0;
    std::size_t dataLength = 0;
    bool writesFile = false;   // the installer writes a file for this member
};

struct DataFileView {
    bool headerRead = false;
    DataFileHeader header;
    std::vector<MemberView> members; // the index records the installer reads
    Findings findings;
};

DataFileView inspectDataFile(std::span<const std::uint8_t> file);

} // namespace format
