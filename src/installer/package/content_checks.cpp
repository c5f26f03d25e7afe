// Refusals of package and data file contents that would write outside their destination or make
// the reader read, allocate or write what the file cannot hold.
#include "package/content_checks.h"

#include "destination.h"
#include "flash_requirement.h"
#include "base/result_codes.h"
#include "name_safety.h"
#include "package/reader_messages.h"

namespace package {

namespace {

Refusal refuse(std::int32_t code, std::string item)
{
    return Refusal{code, std::move(item)};
}

// The checks below find a refusal's code first and name the item once.
Refusal entryRefusal(std::int32_t code, std::size_t slot, const std::string& name)
{
    // A code of 0 gives the empty Refusal, which converts to false, so each checker below can
    // return the helper's result directly.
    if (code == 0) return {};
    return refuse(code, entryItem(slot, name));
}

Refusal memberRefusal(std::int32_t code, std::int32_t number, const std::string& name)
{
    if (code == 0) return {};
    return refuse(code, memberItem(number, name));
}

// The checks run in a fixed order and the first failure's code is returned: destination, then
// names, then extent, then expanded size.
std::int32_t entryProblem(const format::PackageEntry& entry, const std::string& name, std::int64_t fileSize)
{
    const format::Destination destination = format::destinationFor(entry.kind, name);
    if (destination.base == format::BaseDir::none)
        return result::noDestination;
    // Both the name as packaged and the destination's own name must pass, and both are checked
    // with false; member names are checked with true.
    if (format::checkName(name, false) != format::NameProblem::none ||
        format::checkName(destination.name, false) != format::NameProblem::none)
        return result::unsafeName;
    // end must be below fileSize. In a 100-byte file, end 99 passes and end 100 is refused, as is
    // any start below 0 or end before start.
    if (entry.start < 0 || entry.end < entry.start || entry.end >= fileSize)
        return result::badExtent;
    // The expanded size is capped at the extent's length times kMaxExpansionRatio. An extent of
    // length 10 allows at most 1890 expanded bytes; a negative size is refused outright.
    if (entry.compressed != 0 &&
        (entry.expandedSize < 0 || entry.expandedSize > format::extentLength(entry) * kMaxExpansionRatio))
        return result::badSize;
    return 0;
}

std::int32_t systemDirWriteProblem(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                                   const std::string& title, bool (*existsInSystemDir)(const std::string& name))
{
    const format::Destination destination = format::destinationFor(entry.kind, name);
    const bool inSystemDir = destination.base == format::BaseDir::systemDir;
    // Only the engine slot must land in the system directory under the title's engine name. Other
    // slots are refused only when they land there and a file of that name already exists, so
    // destinations elsewhere pass.
    if (slot == format::index(format::Slot::engine)) {
        if (!inSystemDir || !format::isEngineNameOf(destination.name, title))
            return result::engineMisnamed;
    } else if (inSystemDir && existsInSystemDir(destination.name)) {
        return result::replacesSystemFile;
    }
    return 0;
}

std::int32_t memberDataProblem(const format::MemberHeader& header, std::int64_t headerOffset, std::int64_t fileSize)
{
    // An expanded size of 0 returns before anything else is looked at, including storedSize.
    if (header.expandedSize == 0)
        return 0;
    // available is the bytes left after the member header. If the header itself overruns the file,
    // available is negative, and any positive size is then refused on both branches.
    const std::int64_t available = fileSize - headerOffset - std::int64_t(format::kMemberHeaderSize);
    if (header.expandedSize < 0)
        return result::badSize;
    if (header.compressed != 0) {
        if (header.storedSize < 0 || header.storedSize > available ||
            header.expandedSize > std::int64_t(header.storedSize) * kMaxExpansionRatio)
            return result::badSize;
    } else if (header.expandedSize > available) {
        return result::badSize;
    }
    return 0;
}

} // namespace

Refusal checkPackageHeader(const format::PackageHeader& header)
{
    const format::FlashSettingProblem flash = format::checkFlashSetting(header);
    // Both contradiction cases give flashNotNeededContradiction and differ only in the detail
    // added to the item. Any other setting problem gives badFlashVersion, naming only the index.
    if (flash != format::FlashSettingProblem::none) {
        std::string item = "flashVersionIndex " + std::to_string(header.flashVersionIndex);
        switch (flash) {
        case format::FlashSettingProblem::movieWithoutPlayer:
            item += ", mode " + std::to_string(header.mode);
            break;
        case format::FlashSettingProblem::unneededPlayer:
            item += ", carriesFlash";
            break;
        default:
            return refuse(result::badFlashVersion, std::move(item));
        }
        return refuse(result::flashNotNeededContradiction, std::move(item));
    }
    // The title is checked only after the Flash setting passes, so a header with both faults
    // reports the Flash one.
    const std::string title = format::titleText(header);
    if (format::checkSaverName(title) != format::NameProblem::none)
        return refuse(result::unsafeName, titleItem(title));
    return {};
}

Refusal checkEntry(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                   std::int64_t fileSize)
{
    return entryRefusal(entryProblem(entry, name, fileSize), slot, name);
}

Refusal checkSystemDirWrite(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                            const std::string& title, bool (*existsInSystemDir)(const std::string& name))
{
    return entryRefusal(systemDirWriteProblem(slot, entry, name, title, existsInSystemDir), slot, name);
}

Refusal checkMemberName(std::int32_t number, const std::string& name)
{
    return memberRefusal(format::checkName(name, true) != format::NameProblem::none ? result::unsafeName : 0, number,
                         name);
}

Refusal checkMemberHeaderPlace(std::int32_t number, const std::string& name, std::int64_t headerOffset,
                               std::int64_t fileSize)
{
    // The whole header must fit: with fileSize 1000, an offset of 1000 minus kMemberHeaderSize
    // passes, ending exactly at the file's end, and one byte later is refused.
    const bool outside = headerOffset < 0 || headerOffset + std::int64_t(format::kMemberHeaderSize) > fileSize;
    return memberRefusal(outside ? result::badExtent : 0, number, name);
}

Refusal checkMemberData(std::int32_t number, const std::string& name, const format::MemberHeader& header,
                        std::int64_t headerOffset, std::int64_t fileSize)
{
    return memberRefusal(memberDataProblem(header, headerOffset, fileSize), number, name);
}

} // namespace package
