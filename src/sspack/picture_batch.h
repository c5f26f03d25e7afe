// Many pictures prepared as a saver's members: a folder's files (read one at a time, so that a
// folder of large photos never sits in memory whole) or a data file's members; names kept, with
// the extension of the stored format and clashes numbered; what was taken, skipped and why.
#pragma once

#include "datafile_writer.h"
#include "picture_prepare.h"
#include "progress.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sspack {

struct PictureReport {
    std::string source; // the file's name in the folder ("\" between folders), or the member's
    std::string member; // the stored member's name; empty when skipped
    PreparedAs outcome = PreparedAs::skipped;
    SkipReason skip = SkipReason::notPicture;
    std::string note;
    std::uint64_t bytesBefore = 0;
    std::uint64_t bytesAfter = 0;
};

struct PreparedPictures {
    std::vector<DataMemberInput> members; // in the files' name order
    std::vector<PictureReport> reports;   // one per file, in the same order
    std::vector<std::string> ignored;     // the system's own files (Thumbs.db, .DS_Store...), not reported
    std::optional<std::filesystem::path> firstPicture; // the first taken picture's file, for the splash

    std::size_t count(PreparedAs outcome) const;
    std::uint64_t bytesBefore() const; // of the pictures taken
    std::uint64_t bytesAfter() const;
};

// Every file under the folder (subfolders' files named "sub\name"), in name order. Files that are
// no pictures are reported as skipped. Throws ToolError when the folder cannot be read.
PreparedPictures preparePictureFolder(const std::filesystem::path& folder, const PrepareSettings& settings,
                                      Progress* progress);

// The members that are pictures prepared in place; those that cannot be taken are removed and
// reported; other members (a movie, a text) stay as they are and are not reported.
std::vector<PictureReport> preparePictureMembers(std::vector<DataMemberInput>& members,
                                                 const PrepareSettings& settings, Progress* progress);

// "IMG_1.heic: a HEIC picture, which ...: skipped", for a warning line.
std::string skippedLine(const PictureReport& report);

} // namespace sspack
