// Data file layout: header, then memberCount index records, then each stored member's
// "CHUN" header and data, in member order.
#include "datafile_writer.h"

#include "tool_error.h"

#include <datafile_check.h>
#include <name_safety.h>

#include <cctype>
#include <limits>
#include <set>

namespace sspack {

namespace {

std::string folded(const std::string& name)
{
    std::string result = name;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

void checkMembers(const std::vector<DataMemberInput>& members)
{
    if (members.size() > std::size_t(format::kMaxMembers))
        throw ToolError(std::to_string(members.size()) + " members: a data file holds at most " +
                        std::to_string(format::kMaxMembers));
    std::set<std::string> seen;
    for (const DataMemberInput& m : members) {
        if (const auto p = format::checkName(m.name, true); p != format::NameProblem::none)
            throw ToolError("member \"" + m.name + "\": " + std::string(format::describe(p)));
        // The name must be at least one byte shorter than the record's name field, so a name
        // exactly as long as the field is refused too.
        if (m.name.size() >= format::kMemberNameField)
            throw ToolError("member \"" + m.name + "\": name longer than 255 characters");
        // The comparison uses the folded name, so "SAVER.DAT" or "Saver.Dat" are refused as well.
        if (folded(m.name) == "saver.dat")
            throw ToolError("member \"" + m.name + "\": the installer writes saver.dat itself");
        // Duplicates are found on folded names, so "A.txt" and "a.TXT" count as the same member.
        if (!seen.insert(folded(m.name)).second)
            throw ToolError("member \"" + m.name + "\": two members with this name");
    }
}

} // namespace

std::vector<std::uint8_t> buildDataFile(const DataFileInput& input, Progress* progress)
{
    // Every check runs before any bytes are built, so a bad member list produces no output; the
    // order is count, name validity, name length, reserved name, then duplicates, and the first
    // problem found is thrown.
    checkMembers(input.members);
    // A copy, so the caller's header is left alone; whatever member count it held is replaced by
    // the real number of members.
    format::DataFileHeader header = input.header;
    header.setMemberCount(static_cast<std::int32_t>(input.members.size()));

    // Records are filled while the body grows and encoded only afterwards, because each offset
    // depends on the sizes of the members before it.
    std::vector<format::DataFileIndexRecord> records(input.members.size());
    std::vector<std::uint8_t> body;
    // Offsets are absolute positions in the finished file; with header size H, record size R and
    // three members, the first member header starts at H + 3R.
    const std::size_t bodyStart = format::kDataHeaderSize + input.members.size() * format::kIndexRecordSize;
    for (std::size_t i = 0; i < input.members.size(); ++i) {
        const DataMemberInput& m = input.members[i];
        if (progress)
            progress->step(m.name);
        format::DataFileIndexRecord& record = records[i];
        format::setMemberName(record, m.name);
        record.unused = m.unusedByte;
        // A movie copy gets an index record only: no member header, no body bytes, and an offset
        // left as the record was constructed.
        if (m.movieCopy) {
            record.memberType = format::kMemberTypeMovieCopy;
            continue;
        }
        // Sizes and offsets are stored as 32-bit signed values, so any member over that range is
        // refused before it is compressed.
        if (m.content.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
            throw ToolError("member \"" + m.name + "\": larger than 2 GiB");
        // Empty content never reaches storeData; it gets a default StoredData, so only a member
        // header is written for it.
        const StoredData stored = m.content.empty() ? StoredData{} : storeData(m.content, m.compress, input.implode);
        // The offset points at the member's header, not at its data.
        record.offset = static_cast<std::int32_t>(bodyStart + body.size());
        format::MemberHeader memberHeader;
        memberHeader.expandedSize = static_cast<std::int32_t>(m.content.size());
        memberHeader.storedSize = static_cast<std::int32_t>(stored.bytes.size());
        memberHeader.compressed = stored.compressed ? 1 : 0;
        const auto headerBytes = format::encodeMemberHeader(memberHeader);
        body.insert(body.end(), headerBytes.begin(), headerBytes.end());
        body.insert(body.end(), stored.bytes.begin(), stored.bytes.end());
        // Checked after each member so the offsets of the members that follow still fit in a
        // 32-bit signed field.
        if (bodyStart + body.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
            throw ToolError("member \"" + m.name + "\": the data file would exceed 2 GiB");
    }

    std::vector<std::uint8_t> file(header.bytes.begin(), header.bytes.end());
    file.reserve(bodyStart + body.size());
    for (const auto& record : records) {
        const auto bytes = format::encodeIndexRecord(record);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    file.insert(file.end(), body.begin(), body.end());

    // What we write must pass the same checks the verifier applies.
    const format::DataFileView view = format::inspectDataFile(file);
    // Only findings of fault severity stop the build; lesser findings are let through.
    for (const format::Finding& f : view.findings.items())
        if (f.severity == format::Severity::fault)
            throw ToolError("internal check of the data file failed: " + f.where + ": " + f.what);
    return file;
}

} // namespace sspack
