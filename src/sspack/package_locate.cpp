// Locating the package of an installer file.
#include "package_locate.h"

#include <byte_order.h>
#include <package_format.h>
#include <package_offset_marker.h>

namespace sspack {

// Slot 0 at p + 72 holds start 0 and end p - 1 and a name: the table the packer writes.
std::optional<std::uint32_t> findSelfDescribedTable(std::span<const std::uint8_t> file)
{
    // Every position from 1 is tried; a match is kept only until a second one shows up.
    std::optional<std::uint32_t> found;
    // A file smaller than one table block cannot hold a table after any byte.
    if (file.size() < format::kTableBlockSize)
        return found;
    for (std::size_t p = 1; p + format::kTableBlockSize <= file.size(); ++p) {
        // Slot 0 sits right after the header: its name must not start with 0, its start (at +256)
        // must be 0 and its end (at +260) must be p - 1. For a 4096-byte stub, p = 4096 and the
        // end is 4095.
        const std::size_t entry = p + format::kHeaderSize;
        if (file[entry] == 0 || format::readI32(file, entry + 256) != 0)
            continue;
        if (format::readI32(file, entry + 260) != static_cast<std::int32_t>(p - 1))
            continue;
        if (found)
            return std::nullopt; // two candidates: do not guess
        found = static_cast<std::uint32_t>(p);
    }
    return found;
}

bool looksLikeInstaller(std::span<const std::uint8_t> file)
{
    // A marker found in any state but missing counts, even a malformed one, as does an "MZ" start.
    return (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') ||
           format::findPackageOffsetField(file).status != format::MarkerSearch::missing;
}

PackageLocation locatePackage(std::span<const std::uint8_t> file, std::optional<std::uint32_t> given)
{
    PackageLocation location;
    // An offset given on the command line is taken unchecked.
    if (given) {
        location.offset = *given;
        location.how = "given on the command line";
        return location;
    }
    const format::OffsetField field = format::findPackageOffsetField(file);
    if (field.status == format::MarkerSearch::found) {
        location.offset = format::readU32(file, field.position);
        location.how = "from the stub's offset marker";
        // Offset 0 is returned with both how and problem set.
        if (location.offset == 0)
            location.problem = "the stub's package offset is 0: no package was appended";
        return location;
    }
    // A marker that exists but cannot be used is reported rather than falling back to the table
    // scan.
    if (field.status != format::MarkerSearch::missing) {
        location.problem = std::string(format::describe(field.status));
        return location;
    }
    if (const auto p = findSelfDescribedTable(file)) {
        location.offset = *p;
        location.how = "from the table's description of the program (no offset marker)";
        return location;
    }
    location.problem = "no package offset marker and no table describing the program; give --offset";
    return location;
}

} // namespace sspack
