// Fuzz target: a data file through the index and member checks, the format's (whole file and
// seeking reader) and the installer's own in the order it extracts members. Whatever is accepted
// must lie inside the file, and every accepted member name must stay in the data directory.
#include "fuzz_oracles.h"

#include "datafile_check.h"
#include "package/content_checks.h"

#include <span>

namespace {

// The installer's extraction sequence, reading the header, the index and each member header from
// the input as it would from the file, and checking before it reads, allocates or writes.
void installerReads(std::span<const std::uint8_t> file)
{
    if (file.size() < format::kDataHeaderSize)
        return; // a short read: the installer stops with code 100
    const format::DataFileHeader header = format::decodeDataHeader(file.first<format::kDataHeaderSize>());
    const std::int32_t count = header.memberCount();
    if (count > format::kMaxMembers)
        return; // refused with -604
    const auto size = static_cast<std::int64_t>(file.size());
    for (std::int32_t i = 1; i <= format::effectiveMemberCount(count); ++i) {
        const std::size_t at = format::kDataHeaderSize + std::size_t(i - 1) * format::kIndexRecordSize;
        if (at + format::kIndexRecordSize > file.size())
            return; // a short read
        const format::DataFileIndexRecord record = format::decodeIndexRecord(file.subspan(at).first<format::kIndexRecordSize>());
        const std::string name = format::memberName(record);
        if (name.empty())
            continue;
        const bool movieCopy = record.memberType == format::kMemberTypeMovieCopy ||
                               (i == 1 && header.installerMode() == format::kInstallerModeMovieReused);
        if (movieCopy) {
            if (!package::checkMemberName(i, name))
                fuzz::require(fuzz::staysInside(name, true));
            continue;
        }
        if (package::checkMemberHeaderPlace(i, name, record.offset, size))
            return;
        fuzz::touch(file.data(), file.size(), std::uint64_t(record.offset), format::kMemberHeaderSize);
        const format::MemberHeader member =
            format::decodeMemberHeader(file.subspan(std::size_t(record.offset)).first<format::kMemberHeaderSize>());
        if (member.expandedSize == 0)
            continue;
        if (package::checkMemberName(i, name) || package::checkMemberData(i, name, member, record.offset, size))
            return;
        fuzz::require(fuzz::staysInside(name, true));
        const std::int64_t length = member.compressed != 0 ? member.storedSize : member.expandedSize;
        fuzz::touch(file.data(), file.size(), std::uint64_t(record.offset) + format::kMemberHeaderSize,
                    std::uint64_t(length));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const format::DataFileView view = format::inspectDataFile(file);
    for (const format::MemberView& m : view.members)
        if (m.dataValid)
            fuzz::touch(data, size, m.dataOffset, m.dataLength);
    if (view.headerRead && !view.findings.hasFaults())
        for (const format::MemberView& m : view.members)
            if (m.writesFile)
                fuzz::require(fuzz::staysInside(m.name, true));

    // The same checks as a seeking reader makes them: the index first, then each member header.
    format::DataFileView seeking = format::inspectDataIndex(file, size);
    for (format::MemberView& m : seeking.members) {
        if (!m.headerInFile)
            continue;
        const std::size_t at = static_cast<std::size_t>(m.record.offset);
        fuzz::touch(data, size, at, format::kMemberHeaderSize);
        format::checkMember(m, format::decodeMemberHeader(file.subspan(at).first<format::kMemberHeaderSize>()), size,
                            seeking.findings);
        if (m.dataValid)
            fuzz::touch(data, size, m.dataOffset, m.dataLength);
    }
    format::checkMemberLayout(seeking, size, seeking.findings);

    installerReads(file);
    return 0;
}
