// Data files built by the packer, read back with raw offsets and StormLib's explode.
#include "storm_explode.h"
#include "test_files.h"

#include <datafile_writer.h>
#include <tool_error.h>

#include <gtest/gtest.h>

namespace {

using namespace testing_sspack;

sspack::DataFileInput twoMembers()
{
    sspack::DataFileInput input;
    input.header.setTitle("Ocean Dreams");
    input.header.setMovieName("movie.swf");
    input.header.setWebAddress("http://example.org/");
    input.header.setCaption("Our site");
    input.header.setInstallerMode(8);
    input.members.push_back({"movie.swf", repetitive(5000, 1), sspack::CompressChoice::automatic, false, 0});
    input.members.push_back({"pics\\setwnd.scf", noise(700, 2), sspack::CompressChoice::automatic, false, 2});
    return input;
}

// The header is 1240 bytes. It holds the member count at 212, the installer mode at 1204, and
// NUL-terminated strings at 248, 312, 436 and 692. After it comes one 264-byte index record per
// member, then each member's 44-byte chunk header followed by its data.
TEST(DataFileWriter, LayoutMatchesTheFormatByteForByte)
{
    const sspack::DataFileInput input = twoMembers();
    const std::vector<std::uint8_t> file = sspack::buildDataFile(input);
    EXPECT_EQ(le32(file, 212), 2);
    EXPECT_EQ(le32(file, 1204), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[248])), "Ocean Dreams");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[312])), "movie.swf");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[436])), "http://example.org/");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[692])), "Our site");
    // Each probe is the byte just before or just after a field, so a field written one byte too
    // long, or at a shifted offset, shows up as a non-zero byte here.
    for (std::size_t i : {0, 211, 216, 247, 376, 435, 948, 1203, 1208, 1239})
        EXPECT_EQ(file[i], 0) << "unused header byte " << i;

    // Member data starts right after the index. The first chunk is at 1240 + 2 × 264 = 1768.
    std::size_t next = 1240 + 2 * 264;
    for (std::size_t m = 0; m < 2; ++m) {
        SCOPED_TRACE("member " + std::to_string(m + 1));
        // Layout of an index record: byte 0 is a type (0 for a member with data) and byte 1 is the
        // member's spare byte. The name starts at byte 2, and the 32-bit offset of its chunk is at
        // byte 260.
        const std::size_t record = 1240 + m * 264;
        EXPECT_EQ(file[record], 0);
        EXPECT_EQ(file[record + 1], input.members[m].unusedByte);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[record + 2])), input.members[m].name);
        EXPECT_EQ(le32(file, record + 260), static_cast<std::int32_t>(next));
        // Layout of a chunk header: the tag, then the expanded size at +8, the stored size at +12
        // and a compressed flag at +16. The data begins at +44.
        EXPECT_EQ(std::string(file.begin() + next, file.begin() + next + 4), "CHUN");
        const std::int32_t expanded = le32(file, next + 8);
        const std::int32_t stored = le32(file, next + 12);
        const std::int32_t compressed = le32(file, next + 16);
        EXPECT_EQ(expanded, static_cast<std::int32_t>(input.members[m].content.size()));
        const std::vector<std::uint8_t> data = slice(file, next + 44, std::size_t(stored));
        // A compressed chunk must explode back to the exact content with StormLib's decoder. A
        // stored chunk holds the content verbatim, and its stored size equals its expanded size.
        if (compressed) {
            const StormResult out = stormExplode(data);
            EXPECT_EQ(out.code, 0u);
            EXPECT_EQ(out.bytes, input.members[m].content);
        } else {
            EXPECT_EQ(stored, expanded);
            EXPECT_EQ(data, input.members[m].content);
        }
        // Chunks sit back to back, so the next one starts 44 header bytes plus this stored size
        // further on.
        next += 44 + std::size_t(stored);
    }
    EXPECT_EQ(next, file.size()) << "the file ends with the last member";
    // The first chunk is at 1768, so its compressed flag is at 1784. The second chunk's flag lies
    // 44 + the first stored size beyond that.
    EXPECT_EQ(le32(file, 1240 + 2 * 264 + 16), 1) << "repetitive movie is imploded";
    EXPECT_EQ(le32(file, 1240 + 2 * 264 + 44 + le32(file, 1240 + 2 * 264 + 12) + 16), 0) << "noise is stored";
}

// A member whose fourth field is true gets type 3 and offset 0 and contributes no chunk. The next
// member's chunk therefore starts right at the end of a three-record index: 1240 + 3 × 264 = 2032.
TEST(DataFileWriter, MovieCopiesHaveNoDataOfTheirOwn)
{
    sspack::DataFileInput input = twoMembers();
    input.header.setInstallerMode(3);
    // Inserting at the front puts the copy in the first index record and moves the two data
    // members to records two and three.
    input.members.insert(input.members.begin(), {"sea.swf", {}, sspack::CompressChoice::automatic, true, 0});
    const std::vector<std::uint8_t> file = sspack::buildDataFile(input);
    EXPECT_EQ(le32(file, 212), 3);
    EXPECT_EQ(file[1240], 3) << "memberType 3";
    EXPECT_EQ(le32(file, 1240 + 260), 0) << "offset unused";
    EXPECT_EQ(le32(file, 1240 + 264 + 260), static_cast<std::int32_t>(1240 + 3 * 264))
        << "the next member's header follows the index directly";
}

// Each case breaks one thing in a valid input. buildDataFile must then throw a ToolError whose
// message contains the given fragment; if it accepts the input, the case fails.
TEST(DataFileWriter, RefusesWhatTheInstallerCannotWrite)
{
    struct Case {
        const char* what;
        std::function<void(sspack::DataFileInput&)> breakIt;
        const char* message;
    };
    // The duplicate case differs only in letter case from "movie.swf". The long name is 256
    // characters, one past the 255 the message names.
    const Case cases[] = {
        {"climbing name", [](auto& in) { in.members[1].name = "..\\..\\evil.dll"; }, ".."},
        {"absolute name", [](auto& in) { in.members[1].name = "\\windows\\evil.dll"; }, "absolute"},
        {"drive", [](auto& in) { in.members[1].name = "C:evil.dll"; }, "drive"},
        {"duplicate", [](auto& in) { in.members[1].name = "MOVIE.SWF"; }, "two members"},
        {"saver.dat", [](auto& in) { in.members[1].name = "saver.dat"; }, "saver.dat"},
        {"long name", [](auto& in) { in.members[1].name = std::string(256, 'n'); }, "255"},
        {"too many",
         [](auto& in) {
             // These come on top of the two existing members, giving 1012 members against the
             // stated limit of 1010.
             for (int i = 0; i < 1010; ++i)
                 in.members.push_back({"m" + std::to_string(i), {1}, sspack::CompressChoice::never, false, 0});
         },
         "at most 1010"},
    };
    for (const Case& c : cases) {
        sspack::DataFileInput input = twoMembers();
        c.breakIt(input);
        try {
            sspack::buildDataFile(input);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const sspack::ToolError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// With no members the file is only the 1240-byte header. An empty member still gets its 264-byte
// index record and a 44-byte chunk header with no data after it, giving 1548 bytes.
TEST(DataFileWriter, ZeroMembersAndEmptyMembers)
{
    sspack::DataFileInput input;
    EXPECT_EQ(sspack::buildDataFile(input).size(), 1240u);
    input.members.push_back({"empty.txt", {}, sspack::CompressChoice::automatic, false, 0});
    const std::vector<std::uint8_t> file = sspack::buildDataFile(input);
    EXPECT_EQ(file.size(), 1240u + 264 + 44);
    EXPECT_EQ(le32(file, 1240 + 264 + 8), 0) << "expandedSize 0: the installer writes no file";
}

} // namespace
