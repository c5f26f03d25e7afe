// Extraction writes every entry or member into the folder and nothing anywhere else.
#include "test_files.h"

#include <datafile_writer.h>
#include <extractor.h>
#include <file_io.h>
#include <package_writer.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace testing_sspack;
namespace fs = std::filesystem;

// Entries follow the stub and the package header. The name is prefixed by one length byte, and
// bytes of the old name beyond the new length stay in place.
void renameEntry(std::vector<std::uint8_t>& file, std::size_t offset, std::size_t slot, const std::string& name)
{
    const std::size_t at = offset + format::kHeaderSize + slot * format::kEntrySize;
    file[at] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

void renameMember(std::vector<std::uint8_t>& data, std::size_t member, const std::string& name)
{
    // Members are counted from 1. The name starts two bytes into the record, after the type and
    // spare bytes, and is cleared over 256 bytes first so no tail of the old name follows the new
    // one.
    const std::size_t at = format::kDataHeaderSize + (member - 1) * format::kIndexRecordSize + 2;
    std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(at), 256, 0);
    std::copy(name.begin(), name.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// One member is always compressed and one never is, so extraction exercises both chunk kinds.
std::vector<std::uint8_t> sampleData()
{
    sspack::DataFileInput data;
    data.members.push_back({"movie.swf", repetitive(3000, 4), sspack::CompressChoice::always, false, 0});
    data.members.push_back({"pics\\a.jpg", noise(300, 5), sspack::CompressChoice::never, false, 0});
    return sspack::buildDataFile(data);
}

// Slot 0 is the program itself and is written as install.exe with the stub's size. Each other
// filled slot is written under its own name with its content expanded.
TEST(Extract, WritesEveryEntryExpanded)
{
    const ScratchDir scratch;
    const sspack::PackageInput input = sampleInput();
    std::ostringstream log;
    const sspack::ExtractResult result =
        sspack::extractInstaller(sspack::buildInstaller(input), std::nullopt, scratch.path() / "out", log);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.written, 10u) << "slot 0 (the program) and nine entries";
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        if (input.slots[slot]) {
            EXPECT_EQ(sspack::readFile(scratch.path() / "out" / input.slots[slot]->name), input.slots[slot]->content)
                << slot;
        }
    }
    EXPECT_EQ(fs::file_size(scratch.path() / "out" / "install.exe"), input.stub.size());
}

TEST(Extract, DataFileMembersGoIntoSubfolders)
{
    const ScratchDir scratch;
    const std::vector<std::uint8_t> data = sampleData();
    std::ostringstream log;
    // A data file also yields saver.dat, a copy of its 1240-byte header. A backslash in a member
    // name becomes a subfolder.
    const sspack::ExtractResult result = sspack::extractDataFile(data, scratch.path() / "out", log);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(sspack::readFile(scratch.path() / "out" / "movie.swf"), repetitive(3000, 4));
    EXPECT_EQ(sspack::readFile(scratch.path() / "out" / "pics" / "a.jpg"), noise(300, 5));
    EXPECT_EQ(sspack::readFile(scratch.path() / "out" / "saver.dat"), slice(data, 0, 1240));
}

TEST(Extract, RefusesEntryNamesThatLeaveTheFolder)
{
    // The list covers both separators, a rooted path, drive-relative names in either letter case
    // and a bare "..". Each is put into slot 7 of an otherwise valid installer.
    const char* names[] = {"..\\evil.txt", "../evil.txt", "/tmp/evil.txt", "C:evil.txt", "a:evil.txt", ".."};
    for (const char* name : names) {
        const ScratchDir scratch;
        const sspack::PackageInput input = sampleInput();
        std::vector<std::uint8_t> file = sspack::buildInstaller(input);
        renameEntry(file, input.stub.size(), 7, name);
        std::ostringstream log;
        const sspack::ExtractResult result =
            sspack::extractInstaller(file, std::nullopt, scratch.path() / "out", log);
        // The refused entry produces exactly one error naming its slot, and the remaining nine
        // entries are still written.
        ASSERT_EQ(result.errors.size(), 1u) << name;
        EXPECT_NE(result.errors[0].find("slot 7"), std::string::npos) << result.errors[0];
        EXPECT_EQ(result.written, 9u) << "the other entries are still written";
        // The first path is beside the output folder, where one level of climbing would land. The
        // second is where the absolute name points.
        EXPECT_FALSE(fs::exists(scratch.path() / "evil.txt")) << name;
        EXPECT_FALSE(fs::exists("/tmp/evil.txt")) << name;
    }
}

TEST(Extract, RefusesMemberNamesThatLeaveTheFolder)
{
    // Some names climb only after a legal step into pics, and one uses forward slashes.
    const char* names[] = {"..\\..\\evil.txt", "pics\\..\\..\\evil.txt", "..", "\\evil.txt", "pics/../../evil.txt"};
    for (const char* name : names) {
        const ScratchDir scratch;
        // Output goes two levels down, so one level of climbing lands at deep/evil.txt and two
        // levels at evil.txt; both are checked.
        fs::create_directories(scratch.path() / "deep");
        std::vector<std::uint8_t> data = sampleData();
        renameMember(data, 2, name);
        std::ostringstream log;
        const sspack::ExtractResult result = sspack::extractDataFile(data, scratch.path() / "deep" / "out", log);
        ASSERT_EQ(result.errors.size(), 1u) << name;
        EXPECT_NE(result.errors[0].find("member 2"), std::string::npos) << result.errors[0];
        EXPECT_FALSE(fs::exists(scratch.path() / "evil.txt")) << name;
        EXPECT_FALSE(fs::exists(scratch.path() / "deep" / "evil.txt")) << name;
        // Member 1 is extracted even though member 2 is refused.
        EXPECT_TRUE(fs::exists(scratch.path() / "deep" / "out" / "movie.swf"));
    }
}

// A pics link inside the output folder points outside it. Writing pics\a.jpg through the link must
// give one error that mentions the link, and the outside folder must stay empty.
TEST(Extract, DoesNotFollowSymbolicLinksOutOfTheFolder)
{
    const ScratchDir scratch;
    fs::create_directories(scratch.path() / "outside");
    fs::create_directories(scratch.path() / "out");
    fs::create_directory_symlink(scratch.path() / "outside", scratch.path() / "out" / "pics");
    std::ostringstream log;
    const sspack::ExtractResult result = sspack::extractDataFile(sampleData(), scratch.path() / "out", log);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("symbolic link"), std::string::npos) << result.errors[0];
    EXPECT_TRUE(fs::is_empty(scratch.path() / "outside"));
}

TEST(Extract, DamagedEntriesAreNotWritten)
{
    const ScratchDir scratch;
    const sspack::PackageInput input = sampleInput();
    std::vector<std::uint8_t> file = sspack::buildInstaller(input);
    // This is the entry record of slot 6. Damaging it must give one error naming that slot, and
    // the saver file must not be written at all.
    const std::size_t entry = input.stub.size() + format::kHeaderSize + 6 * format::kEntrySize;
    file[entry + 276] += 1; // the engine's expandedSize no longer matches its stream
    std::ostringstream log;
    const sspack::ExtractResult result = sspack::extractInstaller(file, std::nullopt, scratch.path() / "out", log);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("slot 6"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "Ocean Dreams.scr"));
}

} // namespace
