// Checks of what the package and the data file say against the file that holds them, made before
// anything is allocated, created or deleted on their word. A refusal names a negative result code
// and the item refused.
#pragma once

#include "datafile_format.h"
#include "package_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

struct Refusal {
    std::int32_t code = 0; // 0: nothing refused
    std::string item;      // the item as a message names it
    explicit operator bool() const { return code != 0; }
};

// An imploded stream expands at most this many times: its longest match (518 bytes) costs at
// least 22 bits.
inline constexpr std::int64_t kMaxExpansionRatio = 189;

// The header: a Flash version index of 0, 1 or 2 (no player) where 2 neither plays a movie nor
// carries a player, and a title that can name the saver's files and
// its data directory inside the system directory.
Refusal checkPackageHeader(const format::PackageHeader& header);

// A filled slot: a kind with a destination, a plain file name, an extent inside a file of
// fileSize bytes, and for compressed entries an expanded size the extent can yield. name is the
// name the entry is written under (slot 3 may have been renamed).
Refusal checkEntry(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                   std::int64_t fileSize);

// What a filled slot writes into the system directory itself: the engine entry must be the
// title's ".scr" there, and no other entry may replace a file that is already there (another
// saver's engine, a system library). name is the name the entry is written under;
// existsInSystemDir tells whether a file of a name is in the system directory.
Refusal checkSystemDirWrite(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                            const std::string& title, bool (*existsInSystemDir)(const std::string& name));

// A member name: relative, inside the data directory (subdirectories allowed).
Refusal checkMemberName(std::int32_t number, const std::string& name);

// A member header at headerOffset of a data file of fileSize bytes: the header and the data to be
// read lie inside the file, sizes are not negative and the stored data can yield expandedSize.
// A header with expandedSize 0 writes nothing and is not looked at further.
Refusal checkMemberHeaderPlace(std::int32_t number, const std::string& name, std::int64_t headerOffset,
                               std::int64_t fileSize);
Refusal checkMemberData(std::int32_t number, const std::string& name, const format::MemberHeader& header,
                        std::int64_t headerOffset, std::int64_t fileSize);

} // namespace package
