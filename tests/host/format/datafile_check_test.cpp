// Structural checks of a data file: counts, index, member offsets and sizes, names.
#include "datafile_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A member to lay out: its name, its raw bytes, written uncompressed, and the index record's type,
// 0 unless a case sets another.
struct Member {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint8_t type = 0;
};

// Lays out header, index and members as the packer does; `tweak` may change records and headers.
std::vector<std::uint8_t> dataFile(const std::vector<Member>& members,
                                   std::function<void(format::DataFileHeader&, std::vector<format::DataFileIndexRecord>&,
                                                      std::vector<format::MemberHeader>&)> tweak = {})
{
    format::DataFileHeader header;
    header.setMemberCount(static_cast<std::int32_t>(members.size()));
    header.setInstallerMode(8);
    std::vector<format::DataFileIndexRecord> records(members.size());
    std::vector<format::MemberHeader> heads(members.size());
    // Member data starts after the header and the full index; each member then takes its own
    // header plus its bytes, so for kTwo the second member's offset is the first's plus
    // kMemberHeaderSize + 5.
    std::size_t at = format::kDataHeaderSize + members.size() * format::kIndexRecordSize;
    for (std::size_t i = 0; i < members.size(); ++i) {
        format::setMemberName(records[i], members[i].name);
        records[i].memberType = members[i].type;
        records[i].offset = static_cast<std::int32_t>(at);
        heads[i].expandedSize = heads[i].storedSize = static_cast<std::int32_t>(members[i].data.size());
        at += format::kMemberHeaderSize + members[i].data.size();
    }
    // The tweak runs after every offset is computed, so it changes what is written without moving
    // the members that follow.
    if (tweak)
        tweak(header, records, heads);
    std::vector<std::uint8_t> file(header.bytes.begin(), header.bytes.end());
    for (const auto& r : records) {
        const auto bytes = format::encodeIndexRecord(r);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto bytes = format::encodeMemberHeader(heads[i]);
        file.insert(file.end(), bytes.begin(), bytes.end());
        file.insert(file.end(), members[i].data.begin(), members[i].data.end());
    }
    return file;
}

const std::vector<Member> kTwo = {{"movie.swf", {1, 2, 3, 4, 5}}, {"pics\\setwnd.scf", {9, 9, 9}}};

// Matches only faults at the given place whose text contains the given piece; findings of any
// other severity never satisfy it.
bool faultAbout(const format::DataFileView& view, const std::string& where, const std::string& text)
{
    for (const format::Finding& f : view.findings.items())
        if (f.severity == format::Severity::fault && f.where == where && f.what.find(text) != std::string::npos)
            return true;
    return false;
}

std::string dump(const format::DataFileView& view)
{
    std::string out;
    for (const format::Finding& f : view.findings.items())
        out += f.where + ": " + f.what + "\n";
    return out;
}

TEST(DataFileCheck, ValidFileGivesMembersAndTheirData)
{
    const std::vector<std::uint8_t> file = dataFile(kTwo);
    const format::DataFileView view = format::inspectDataFile(file);
    EXPECT_TRUE(view.findings.items().empty()) << dump(view);
    ASSERT_EQ(view.members.size(), 2u);
    EXPECT_EQ(view.members[1].name, "pics\\setwnd.scf");
    EXPECT_TRUE(view.members[1].dataValid);
    // The last member's 3 bytes end the file, so its data starts 3 bytes before the end.
    EXPECT_EQ(view.members[1].dataOffset, file.size() - 3);
    EXPECT_EQ(view.members[1].dataLength, 3u);
}

TEST(DataFileCheck, ReportsEachBrokenRule)
{
    using Tweak = std::function<void(format::DataFileHeader&, std::vector<format::DataFileIndexRecord>&,
                                     std::vector<format::MemberHeader>&)>;
    struct Case {
        const char* what;
        Tweak tweak;
        const char* where;
        const char* text;
    };
    // Each case breaks one rule and must raise a fault at the named place, recognised by a piece
    // of its text; the where field counts members from 1.
    const Case cases[] = {
        {"count above 1010", [](auto& h, auto&, auto&) { h.setMemberCount(1011); }, "header", "exceeds"},
        {"index past the end", [](auto& h, auto&, auto&) { h.setMemberCount(900); }, "header", "index"},
        {"offset negative", [](auto&, auto& r, auto&) { r[1].offset = -1; }, "member 2", "outside"},
        {"offset into the index", [](auto&, auto& r, auto&) { r[1].offset = 1300; }, "member 2", "outside"},
        {"offset at the end", [](auto&, auto& r, auto&) { r[1].offset = 1240 + 2 * 264 + 49 + 10; }, "member 2",
         "outside"},
        {"data past the end", [](auto&, auto&, auto& m) { m[1].expandedSize = m[1].storedSize = 4; }, "member 2",
         "past the end"},
        {"compressed data past the end",
         [](auto&, auto&, auto& m) {
             // Compressed data is measured by storedSize, so a stored size of 2^30 runs past the
             // end while the expanded size stays 5.
             m[0].compressed = 1;
             m[0].storedSize = 1 << 30;
         },
         "member 1", "past the end"},
        {"negative size", [](auto&, auto&, auto& m) { m[0].expandedSize = -4; }, "member 1", "negative"},
        {"unterminated name", [](auto&, auto& r, auto&) { r[0].nameBytes.fill('a'); }, "member 1", "NUL"},
        {"climbing name", [](auto&, auto& r, auto&) { format::setMemberName(r[1], "..\\..\\evil.dll"); },
         "member 2", ".."},
        {"absolute name", [](auto&, auto& r, auto&) { format::setMemberName(r[1], "\\evil.dll"); }, "member 2",
         "absolute"},
        {"stream name", [](auto&, auto& r, auto&) { format::setMemberName(r[1], "a:b"); }, "member 2", "stream"},
        {"saver.dat", [](auto&, auto& r, auto&) { format::setMemberName(r[1], "Saver.DAT"); }, "member 2",
         "saver.dat"},
        {"copy of nameless member 1",
         [](auto&, auto& r, auto&) {
             format::setMemberName(r[0], "");
             r[1].memberType = 3;
         },
         "member 2", "no name"},
    };
    for (const Case& c : cases) {
        const format::DataFileView view = format::inspectDataFile(dataFile(kTwo, c.tweak));
        EXPECT_TRUE(faultAbout(view, c.where, c.text)) << c.what << ":\n" << dump(view);
    }
}

TEST(DataFileCheck, CountsAndSkippedRecords)
{
    // An archive with no members has no faults.
    const auto none = format::inspectDataFile(dataFile({}));
    EXPECT_FALSE(none.findings.hasFaults());
    EXPECT_TRUE(none.members.empty());

    // A member count of -3 is taken as no members rather than as a fault, so the records written
    // after the header are never read.
    const auto negative = format::inspectDataFile(dataFile(kTwo, [](auto& h, auto&, auto&) { h.setMemberCount(-3); }));
    EXPECT_FALSE(negative.findings.hasFaults()) << dump(negative);
    EXPECT_TRUE(negative.members.empty());

    // A nameless record and a member of zero size are not faults: both are kept in the view but
    // write no file.
    const auto skipped = format::inspectDataFile(dataFile(kTwo, [](auto&, auto& r, auto& m) {
        format::setMemberName(r[0], "");
        m[1].expandedSize = 0;
    }));
    EXPECT_FALSE(skipped.findings.hasFaults()) << dump(skipped);
    ASSERT_EQ(skipped.members.size(), 2u);
    EXPECT_FALSE(skipped.members[0].writesFile);
    EXPECT_FALSE(skipped.members[1].writesFile);

    // 1239 bytes are too few to hold the header, and that must be a fault at file rather than a
    // read past the end.
    const std::vector<std::uint8_t> shortFile(1239, 0);
    EXPECT_TRUE(faultAbout(format::inspectDataFile(shortFile), "file", "shorter"));
}

TEST(DataFileCheck, MovieCopiesNeedNoData)
{
    // installerMode 3 makes member 1 a copy whatever its record says; its offset is not used.
    const auto view = format::inspectDataFile(dataFile(kTwo, [](auto& h, auto& r, auto&) {
        h.setInstallerMode(3);
        r[0].offset = -77;
    }));
    EXPECT_FALSE(view.findings.hasFaults()) << dump(view);
    EXPECT_TRUE(view.members[0].movieCopy);
    // No member header is read for a copy, so headerValid stays false while the member still
    // writes a file.
    EXPECT_FALSE(view.members[0].headerValid);
    EXPECT_TRUE(view.members[0].writesFile);
}

} // namespace

namespace {

TEST(DataFileCheck, SeekingReadersGetTheSameFindings)
{
    // Member 2 stays uncompressed while its expanded size grows by 100, so its data runs past the
    // end and both readers must report that.
    const std::vector<std::uint8_t> file = dataFile(kTwo, [](auto&, auto&, auto& m) { m[1].expandedSize += 100; });
    const format::DataFileView whole = format::inspectDataFile(file);
    // A reader that seeks holds the header and index only, and reads each member header itself.
    const std::size_t indexEnd = format::kDataHeaderSize + 2 * format::kIndexRecordSize;
    // inspectDataIndex gets only the header and index bytes plus the full file size, and leaves
    // each member header to the caller.
    format::DataFileView seeking = format::inspectDataIndex(std::span(file).first(indexEnd), file.size());
    for (format::MemberView& m : seeking.members) {
        // The record's offset is trusted to slice out a header only once headerInFile says the
        // whole header lies in the file.
        ASSERT_TRUE(m.headerInFile);
        const auto bytes = std::span(file).subspan(std::size_t(m.record.offset)).first<format::kMemberHeaderSize>();
        format::checkMember(m, format::decodeMemberHeader(bytes), file.size(), seeking.findings);
    }
    // The layout check runs after every member is checked, as in the whole-file path, so both
    // produce the same findings in the same order.
    format::checkMemberLayout(seeking, file.size(), seeking.findings);
    EXPECT_EQ(dump(seeking), dump(whole));
    EXPECT_TRUE(faultAbout(seeking, "member 2", "past the end"));
    ASSERT_EQ(seeking.members.size(), 2u);
    EXPECT_EQ(seeking.members[0].dataOffset, whole.members[0].dataOffset);

    // Fewer bytes than the index needs are a fault, not a read past them.
    EXPECT_TRUE(faultAbout(format::inspectDataIndex(std::span(file).first(indexEnd - 1), file.size()), "header",
                           "index"));
}

} // namespace
