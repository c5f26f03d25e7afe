// Structural checks of a screen saver data file.
#include "datafile_check.h"

#include "name_safety.h"

#include <algorithm>
#include <map>

namespace format {

namespace {

std::string memberLabel(std::int32_t number)
{
    return "member " + std::to_string(number);
}

// Folds a name for comparison: ASCII capitals become lower case and "/" becomes "\", so
// "Saver.DAT" matches "saver.dat" and "A/b" matches "a\b".
std::string folded(std::string name)
{
    for (char& c : name) {
        // ASCII only, as the "C" locale's tolower, without the C library.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == '/')
            c = '\\';
    }
    return name;
}

// True when the 44-byte member header fits between the end of the index and the end of the file; a
// negative offset fails first, before it is widened to unsigned.
bool memberHeaderInFile(const DataFileIndexRecord& record, std::uint64_t fileSize, std::uint64_t indexEnd)
{
    return record.offset >= 0 && std::uint64_t(record.offset) >= indexEnd &&
           std::uint64_t(record.offset) + kMemberHeaderSize <= fileSize;
}

// End of the index in bytes, computed in 64 bits: e.g. 3 members give 1240 + 3 * 264 = 2032, and a
// negative count gives 1240.
std::uint64_t indexEndFor(const DataFileHeader& header)
{
    return kDataHeaderSize + std::uint64_t(effectiveMemberCount(header.memberCount())) * kIndexRecordSize;
}

// Member 1 as a movie copy gets a note; a later copy is a fault only when member 1 has no name.
// members.front() is member 1 because inspectDataIndex pushes every record in order, this one
// before the call.
void checkMovieCopy(const MemberView& member, const std::vector<MemberView>& members, Findings& findings)
{
    if (member.number == 1) {
        findings.note(memberLabel(1), "copy of the installer's splash movie (slot 3, \"installer.swf\")");
        return;
    }
    if (members.front().name.empty())
        findings.fault(memberLabel(member.number), "copy of member 1, which has no name");
}

} // namespace

void checkMember(MemberView& member, const MemberHeader& header, std::uint64_t fileSize, Findings& findings)
{
    const std::string where = memberLabel(member.number);
    // headerValid is set before the size checks, so checkMemberLayout counts this header even when
    // its data is rejected; dataLength then stays 0.
    member.headerValid = true;
    member.header = header;
    if (header.expandedSize < 0 || header.storedSize < 0) {
        findings.fault(where, "negative size (expanded " + std::to_string(header.expandedSize) + ", stored " +
                                  std::to_string(header.storedSize) + ")");
        return;
    }
    // An expandedSize of 0 writes no file, so storedSize and the data extent are not checked.
    if (header.expandedSize == 0) {
        findings.note(where, "expandedSize 0: no file is written");
        return;
    }
    member.writesFile = true;
    if (header.compressed == 0 && header.storedSize != header.expandedSize)
        findings.note(where, "stored unchanged, but stored size " + std::to_string(header.storedSize) +
                                 " differs from expandedSize " + std::to_string(header.expandedSize));
    // Both sizes are non-negative here, and callers pass only members whose headerInFile is set,
    // so the offset is non-negative too; e.g. offset 2032 with 500 data bytes gives data at
    // 2076..2576.
    const std::uint64_t begin = std::uint64_t(member.record.offset) + kMemberHeaderSize;
    const std::uint64_t length = std::uint64_t(memberDataLength(header));
    if (begin + length > fileSize) {
        findings.fault(where, std::to_string(length) + " data bytes at " + std::to_string(begin) +
                                  " run past the end of the file (" + std::to_string(fileSize) + " bytes)");
        return;
    }
    member.dataValid = true;
    member.dataOffset = static_cast<std::size_t>(begin);
    member.dataLength = static_cast<std::size_t>(length);
}

void checkMemberLayout(const DataFileView& view, std::uint64_t fileSize, Findings& findings)
{
    // Only members whose header was read take part; movie copies and records pointing outside the
    // file have no extent here.
    std::vector<const MemberView*> stored;
    for (const MemberView& m : view.members)
        if (m.headerValid)
            stored.push_back(&m);
    std::sort(stored.begin(), stored.end(),
              [](const MemberView* a, const MemberView* b) { return a->record.offset < b->record.offset; });
    // Each member is compared only with the one before it in offset order: e.g. a header at 2032
    // with 500 data bytes ends at 2576, so a next member at 2500 overlaps it.
    for (std::size_t i = 1; i < stored.size(); ++i) {
        const MemberView& before = *stored[i - 1];
        const std::uint64_t beforeEnd = std::uint64_t(before.record.offset) + kMemberHeaderSize + before.dataLength;
        if (beforeEnd > std::uint64_t(stored[i]->record.offset))
            findings.note(memberLabel(stored[i]->number), "overlaps " + memberLabel(before.number));
    }
    // The furthest byte any member reaches, starting from the index end; whatever follows it is
    // reported as unused.
    std::uint64_t used = indexEndFor(view.header);
    for (const MemberView* m : stored)
        used = std::max<std::uint64_t>(used, std::uint64_t(m->record.offset) + kMemberHeaderSize + m->dataLength);
    if (used < fileSize)
        findings.note("file", std::to_string(fileSize - used) + " bytes after the last member are not used");
}

DataFileView inspectDataIndex(std::span<const std::uint8_t> bytes, std::uint64_t fileSize)
{
    DataFileView view;
    // Both the file size and the bytes on hand must hold the header, since a seeking reader may
    // pass fewer bytes than the file has.
    if (fileSize < kDataHeaderSize || bytes.size() < kDataHeaderSize) {
        view.findings.fault("file", "shorter than the " + std::to_string(kDataHeaderSize) + "-byte header (" +
                                        std::to_string(fileSize) + " bytes)");
        return view;
    }
    view.headerRead = true;
    view.header = decodeDataHeader(bytes.first<kDataHeaderSize>());
    const std::int32_t count = view.header.memberCount();
    // A negative count means no members (effectiveMemberCount), so it is only a note; a count
    // above kMaxMembers ends the check before the index is sized.
    if (count < 0)
        view.findings.note("header", "memberCount " + std::to_string(count) + " is negative: no members");
    if (count > kMaxMembers) {
        view.findings.fault("header", "memberCount " + std::to_string(count) + " exceeds " + std::to_string(kMaxMembers));
        return view;
    }
    const std::int32_t members = effectiveMemberCount(count);
    const std::uint64_t indexEnd = indexEndFor(view.header);
    // The index must lie inside both the file and the bytes passed, since the records are decoded
    // from those bytes.
    if (indexEnd > fileSize || indexEnd > bytes.size()) {
        view.findings.fault("header", "the index of " + std::to_string(members) + " records needs " +
                                          std::to_string(indexEnd) + " bytes; the file has " +
                                          std::to_string(fileSize));
        return view;
    }
    const bool member1IsMovie = view.header.installerMode() == kInstallerModeMovieReused;
    std::map<std::string, std::int32_t> seen;
    // Every record is pushed, faulty or not, so members[i - 1] is always member i.
    for (std::int32_t i = 1; i <= members; ++i) {
        MemberView member;
        member.number = i;
        const std::size_t at = kDataHeaderSize + std::size_t(i - 1) * kIndexRecordSize;
        member.record = decodeIndexRecord(bytes.subspan(at).first<kIndexRecordSize>());
        member.name = memberName(member.record);
        member.movieCopy = member.record.memberType == kMemberTypeMovieCopy || (i == 1 && member1IsMovie);
        const std::string where = memberLabel(i);
        // The name checks exclude one another in order: an unterminated field, an empty name or an
        // unsafe name stops the later checks, and such a record keeps headerInFile false.
        if (!memberNameTerminated(member.record)) {
            view.findings.fault(where, "name field holds no NUL (more than 255 characters)");
        } else if (member.name.empty()) {
            view.findings.note(where, "empty name: the record is skipped");
        } else if (const NameProblem p = checkName(member.name, true); p != NameProblem::none) {
            view.findings.fault(where, "name " + quoted(member.name) + ": " + std::string(describe(p)));
        } else {
            if (folded(member.name) == "saver.dat")
                view.findings.fault(where, "named \"saver.dat\", which the installer writes from the header");
            // Duplicates are found by folded name, so "A.txt" after "a.TXT" is reported as
            // replacing it; the map keeps the first member's number.
            if (auto [it, fresh] = seen.emplace(folded(member.name), i); !fresh)
                view.findings.note(where, "same name as " + memberLabel(it->second) + "; it replaces that file");
            // A movie copy has no data of its own, so it skips the header range check and keeps
            // headerInFile false.
            if (member.movieCopy) {
                member.writesFile = true;
                view.members.push_back(member);
                checkMovieCopy(member, view.members, view.findings);
                continue;
            }
            member.headerInFile = memberHeaderInFile(member.record, fileSize, indexEnd);
            if (!member.headerInFile)
                view.findings.fault(where, "member header at " + std::to_string(member.record.offset) +
                                               " lies outside the member area " + std::to_string(indexEnd) + ".." +
                                               std::to_string(fileSize));
        }
        view.members.push_back(member);
    }
    return view;
}

DataFileView inspectDataFile(std::span<const std::uint8_t> file)
{
    DataFileView view = inspectDataIndex(file, file.size());
    // Member headers are read only where headerInFile holds, so subspan and first<44> stay inside
    // file.
    for (MemberView& member : view.members)
        if (member.headerInFile)
            checkMember(member,
                        decodeMemberHeader(file.subspan(static_cast<std::size_t>(member.record.offset))
                                               .first<kMemberHeaderSize>()),
                        file.size(), view.findings);
    // Layout runs last because it needs every header that the loop above decoded.
    checkMemberLayout(view, file.size(), view.findings);
    return view;
}

} // namespace format
