// Structural checks of a screen saver data file.
#include "datafile_check.h"

#include "name_safety.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace format {

namespace {

std::string memberLabel(std::int32_t number)
{
    return "member " + std::to_string(number);
}

std::string folded(std::string name)
{
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/')
            c = '\\';
    }
    return name;
}

void checkMemberData(MemberView& member, std::span<const std::uint8_t> file, std::uint64_t indexEnd,
                     Findings& findings)
{
    const std::string where = memberLabel(member.number);
    const std::int32_t offset = member.record.offset;
    if (offset < 0 || std::uint64_t(offset) < indexEnd || std::uint64_t(offset) + kMemberHeaderSize > file.size()) {
        findings.fault(where, "member header at " + std::to_string(offset) + " lies outside the member area " +
                                  std::to_string(indexEnd) + ".." + std::to_string(file.size()));
        return;
    }
    member.headerValid = true;
    member.header = decodeMemberHeader(file.subspan(static_cast<std::size_t>(offset)).first<kMemberHeaderSize>());
    const MemberHeader& h = member.header;
    if (h.expandedSize < 0 || h.storedSize < 0) {
        findings.fault(where, "negative size (expanded " + std::to_string(h.expandedSize) + ", stored " +
                                  std::to_string(h.storedSize) + ")");
        return;
    }
    if (h.expandedSize == 0) {
        findings.note(where, "expandedSize 0: no file is written");
        return;
    }
    member.writesFile = true;
    if (h.compressed == 0 && h.storedSize != h.expandedSize)
        findings.note(where, "stored unchanged, but stored size " + std::to_string(h.storedSize) +
                                 " differs from expandedSize " + std::to_string(h.expandedSize));
    const std::uint64_t begin = std::uint64_t(offset) + kMemberHeaderSize;
    const std::uint64_t length = std::uint64_t(memberDataLength(h));
    if (begin + length > file.size()) {
        findings.fault(where, std::to_string(length) + " data bytes at " + std::to_string(begin) +
                                  " run past the end of the file (" + std::to_string(file.size()) + " bytes)");
        return;
    }
    member.dataValid = true;
    member.dataOffset = static_cast<std::size_t>(begin);
    member.dataLength = static_cast<std::size_t>(length);
}

void checkMovieCopy(const MemberView& member, const std::vector<MemberView>& members, Findings& findings)
{
    if (member.number == 1) {
        findings.note(memberLabel(1), "copy of the installer's splash movie (slot 3, \"installer.swf\")");
        return;
    }
    if (members.front().name.empty())
        findings.fault(memberLabel(member.number), "copy of member 1, which has no name");
}

void checkOverlaps(const std::vector<MemberView>& members, Findings& findings)
{
    std::vector<const MemberView*> stored;
    for (const MemberView& m : members)
        if (m.headerValid)
            stored.push_back(&m);
    std::sort(stored.begin(), stored.end(),
              [](const MemberView* a, const MemberView* b) { return a->record.offset < b->record.offset; });
    for (std::size_t i = 1; i < stored.size(); ++i) {
        const MemberView& before = *stored[i - 1];
        const std::uint64_t beforeEnd = std::uint64_t(before.record.offset) + kMemberHeaderSize + before.dataLength;
        if (beforeEnd > std::uint64_t(stored[i]->record.offset))
            findings.note(memberLabel(stored[i]->number), "overlaps " + memberLabel(before.number));
    }
}

} // namespace

DataFileView inspectDataFile(std::span<const std::uint8_t> file)
{
    DataFileView view;
    if (file.size() < kDataHeaderSize) {
        view.findings.fault("file", "shorter than the " + std::to_string(kDataHeaderSize) + "-byte header (" +
                                        std::to_string(file.size()) + " bytes)");
        return view;
    }
    view.headerRead = true;
    view.header = decodeDataHeader(file.first<kDataHeaderSize>());
    const std::int32_t count = view.header.memberCount();
    if (count < 0)
        view.findings.note("header", "memberCount " + std::to_string(count) + " is negative: no members");
    if (count > kMaxMembers) {
        view.findings.fault("header", "memberCount " + std::to_string(count) + " exceeds " + std::to_string(kMaxMembers));
        return view;
    }
    const std::int32_t members = effectiveMemberCount(count);
    const std::uint64_t indexEnd = kDataHeaderSize + std::uint64_t(members) * kIndexRecordSize;
    if (indexEnd > file.size()) {
        view.findings.fault("header", "the index of " + std::to_string(members) + " records needs " +
                                          std::to_string(indexEnd) + " bytes; the file has " +
                                          std::to_string(file.size()));
        return view;
    }
    const bool member1IsMovie = view.header.installerMode() == kInstallerModeMovieReused;
    std::map<std::string, std::int32_t> seen;
    for (std::int32_t i = 1; i <= members; ++i) {
        MemberView member;
        member.number = i;
        const std::size_t at = kDataHeaderSize + std::size_t(i - 1) * kIndexRecordSize;
        member.record = decodeIndexRecord(file.subspan(at).first<kIndexRecordSize>());
        member.name = memberName(member.record);
        member.movieCopy = member.record.memberType == kMemberTypeMovieCopy || (i == 1 && member1IsMovie);
        const std::string where = memberLabel(i);
        if (!memberNameTerminated(member.record)) {
            view.findings.fault(where, "name field holds no NUL (more than 255 characters)");
        } else if (member.name.empty()) {
            view.findings.note(where, "empty name: the record is skipped");
        } else if (const NameProblem p = checkName(member.name, true); p != NameProblem::none) {
            view.findings.fault(where, "name " + quoted(member.name) + ": " + std::string(describe(p)));
        } else {
            if (folded(member.name) == "saver.dat")
                view.findings.fault(where, "named \"saver.dat\", which the installer writes from the header");
            if (auto [it, fresh] = seen.emplace(folded(member.name), i); !fresh)
                view.findings.note(where, "same name as " + memberLabel(it->second) + "; it replaces that file");
            if (member.movieCopy) {
                member.writesFile = true;
                view.members.push_back(member);
                checkMovieCopy(member, view.members, view.findings);
                continue;
            }
            checkMemberData(member, file, indexEnd, view.findings);
        }
        view.members.push_back(member);
    }
    checkOverlaps(view.members, view.findings);
    std::uint64_t used = indexEnd;
    for (const MemberView& m : view.members)
        if (m.headerValid)
            used = std::max<std::uint64_t>(used, std::uint64_t(m.record.offset) + kMemberHeaderSize + m.dataLength);
    if (used < file.size())
        view.findings.note("file", std::to_string(file.size() - used) + " bytes after the last member are not used");
    return view;
}

} // namespace format
