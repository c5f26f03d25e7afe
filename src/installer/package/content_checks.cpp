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

} // namespace

Refusal checkPackageHeader(const format::PackageHeader& header)
{
    const std::string title = format::titleText(header);
    const std::string flashItem = "flashVersionIndex " + std::to_string(header.flashVersionIndex);
    switch (format::checkFlashSetting(header)) {
    case format::FlashSettingProblem::unknownIndex:
        return refuse(result::badFlashVersion, flashItem);
    case format::FlashSettingProblem::movieWithoutPlayer:
        return refuse(result::flashNotNeededContradiction, flashItem + ", mode " + std::to_string(header.mode));
    case format::FlashSettingProblem::unneededPlayer:
        return refuse(result::flashNotNeededContradiction, flashItem + ", carriesFlash");
    case format::FlashSettingProblem::none:
        break;
    }
    if (format::checkSaverName(title) != format::NameProblem::none)
        return refuse(result::unsafeName, titleItem(title));
    return {};
}

Refusal checkEntry(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                   std::int64_t fileSize)
{
    const format::Destination destination = format::destinationFor(entry.kind, name);
    if (destination.base == format::BaseDir::none)
        return refuse(result::noDestination, entryItem(slot, name));
    if (format::checkName(name, false) != format::NameProblem::none ||
        format::checkName(destination.name, false) != format::NameProblem::none)
        return refuse(result::unsafeName, entryItem(slot, name));
    if (entry.start < 0 || entry.end < entry.start || entry.end >= fileSize)
        return refuse(result::badExtent, entryItem(slot, name));
    if (entry.compressed != 0 &&
        (entry.expandedSize < 0 || entry.expandedSize > format::extentLength(entry) * kMaxExpansionRatio))
        return refuse(result::badSize, entryItem(slot, name));
    return {};
}

Refusal checkSystemDirWrite(std::size_t slot, const format::PackageEntry& entry, const std::string& name,
                            const std::string& title, bool (*existsInSystemDir)(const std::string& name))
{
    const format::Destination destination = format::destinationFor(entry.kind, name);
    const bool inSystemDir = destination.base == format::BaseDir::systemDir;
    if (slot == format::index(format::Slot::engine)) {
        if (!inSystemDir || !format::isEngineNameOf(destination.name, title))
            return refuse(result::engineMisnamed, entryItem(slot, name));
    } else if (inSystemDir && existsInSystemDir(destination.name)) {
        return refuse(result::replacesSystemFile, entryItem(slot, name));
    }
    return {};
}

Refusal checkMemberName(std::int32_t number, const std::string& name)
{
    if (format::checkName(name, true) != format::NameProblem::none)
        return refuse(result::unsafeName, memberItem(number, name));
    return {};
}

Refusal checkMemberHeaderPlace(std::int32_t number, const std::string& name, std::int64_t headerOffset,
                               std::int64_t fileSize)
{
    if (headerOffset < 0 || headerOffset + std::int64_t(format::kMemberHeaderSize) > fileSize)
        return refuse(result::badExtent, memberItem(number, name));
    return {};
}

Refusal checkMemberData(std::int32_t number, const std::string& name, const format::MemberHeader& header,
                        std::int64_t headerOffset, std::int64_t fileSize)
{
    if (header.expandedSize == 0)
        return {};
    const std::int64_t available = fileSize - headerOffset - std::int64_t(format::kMemberHeaderSize);
    if (header.expandedSize < 0)
        return refuse(result::badSize, memberItem(number, name));
    if (header.compressed != 0) {
        if (header.storedSize < 0 || header.storedSize > available ||
            header.expandedSize > std::int64_t(header.storedSize) * kMaxExpansionRatio)
            return refuse(result::badSize, memberItem(number, name));
    } else if (header.expandedSize > available) {
        return refuse(result::badSize, memberItem(number, name));
    }
    return {};
}

} // namespace package
