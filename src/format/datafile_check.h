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
    bool headerInFile = false; // the record's offset leaves room for a member header in the file
    bool headerValid = false;  // header holds the member header read from the file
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

// Decodes and checks a whole data file held in memory. Never reads outside file.
DataFileView inspectDataFile(std::span<const std::uint8_t> file);

// For readers that seek: checks the header and index in `bytes` (the first bytes of a file of
// fileSize bytes; at least the header and index) without reading member headers. Afterwards read
// the header of each member whose headerInFile is set and pass it to checkMember.
DataFileView inspectDataIndex(std::span<const std::uint8_t> bytes, std::uint64_t fileSize);
void checkMember(MemberView& member, const MemberHeader& header, std::uint64_t fileSize, Findings& findings);

// The checks that need every member header: overlaps and unused bytes at the end.
void checkMemberLayout(const DataFileView& view, std::uint64_t fileSize, Findings& findings);

} // namespace format
