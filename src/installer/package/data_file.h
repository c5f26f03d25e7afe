// The screen saver data file while installing: its header (held for the whole run and written
// out as "saver.dat"), its member index, the open file the members are read from, and the
// writing of every member into the saver's data directory.
#pragma once

#include "datafile_format.h"
#include "package/file_io.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace package {

// Index records 1 to 1010; record 0 is never used.
inline constexpr std::size_t kIndexRecords = std::size_t(format::kMaxMembers) + 1;

struct DataFileState {
    format::DataFileHeader header;
    std::array<format::DataFileIndexRecord, kIndexRecords> index{};
    std::optional<InputFile> file; // set while the data file is open
    std::string path;              // of the open (or last opened) data file

    bool open() const { return file.has_value(); }
};

DataFileState& dataFileState();

// Reads the header of WorkDataFile. 0 or an I/O code (reported with the path).
std::int32_t readDataFileHeader();

// Opens the data file and reads its header and index; the file stays open for extractMember.
// When it is already open, says so and returns 0 keeping the index it has. isOpen tells whether
// the file is open afterwards. 0, -604 (more members than the index holds) or an I/O code.
std::int32_t openDataFile(const std::string& path, bool showErrors, bool& isOpen);

// Writes member index of the open data file under prefix. 0, -7, -12, -13, -15, -16, -35,
// -601 to -603 (refused member) or an I/O code. A member file that failed is deleted.
std::int32_t extractMember(const std::string& prefix, std::int32_t index);

// 0 or an I/O code (reported).
std::int32_t closeDataFile();

// Every member into SaverDataDir: copies of the splash movie for members of type 3, the others
// from the data file. 0, -532, -604 or a code of the steps above.
std::int32_t expandDataFile();

// The in-memory header as SaverDataDir + "saver.dat". 0 or an I/O code (reported).
std::int32_t writeSaverDat();

} // namespace package
