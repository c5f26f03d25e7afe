// Data file members under Wine: header, index, stored and compressed members, copies of the splash
// movie, "saver.dat", the "already in use" case, and refusals of unsafe members.
#include "reader_fixture.h"

#include "base/result_codes.h"
#include "package/data_file.h"
#include "winsys/install_paths.h"

#include <functional>

using namespace reader_test;
using winsys_test::exists;
using winsys_test::readFile;
using winsys_test::writeFile;

namespace {

// Two contents built by bytesOf with different arguments, so a member written with the other's
// bytes fails its comparison.
const std::string kMovie = bytesOf(3000, 11);
const std::string kPicture = bytesOf(1400, 12);

class DataFileTest : public ReaderTest {
protected:
    // Each test starts with the library already in the work directory, where readPackageTableAt
    // would have written it, so compressed members can be expanded.
    DataFileTest() { writeFile(layout.work() + "impborl.dll", libraryBytes()); }

    // Keeps the exact bytes written so tests can compare saver.dat with the data file's start.
    void writeDataFile(const DataFileBuilder& data)
    {
        dataBytes = data.bytes();
        writeFile(installPaths().WorkDataFile, dataBytes);
    }
    // Runs the three install steps in order and stops at the first nonzero code. Because of this,
    // a refusal in header reading or expansion means saver.dat is never written.
    std::int32_t install()
    {
        std::int32_t r = package::readDataFileHeader();
        if (r == 0)
            r = package::expandDataFile();
        if (r == 0)
            r = package::writeSaverDat();
        return r;
    }

    std::string dataBytes;
};

TEST_F(DataFileTest, StoredMembersAndSaverDatAreWrittenExactly)
{
    DataFileBuilder data({{"saver.swf", kMovie}, {"setwnd.scf", kPicture}});
    data.layout();
    writeDataFile(data);
    ASSERT_EQ(install(), 0);

    EXPECT_EQ(readFile(layout.dataDir() + "saver.swf"), kMovie);
    EXPECT_EQ(readFile(layout.dataDir() + "setwnd.scf"), kPicture);
    // saver.dat holds exactly the first 1240 bytes of the data file and nothing of the members.
    EXPECT_EQ(readFile(layout.dataDir() + "saver.dat"), dataBytes.substr(0, 1240));
    // A successful run leaves the data file closed; the short-expansion test shows a failure does
    // not.
    EXPECT_FALSE(package::dataFileState().open());
    EXPECT_TRUE(winsys_test::attributes(layout.dataDir() + "saver.swf") & FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(DataFileTest, CompressedMembersExpandIntoSubdirectoriesThatAreCreated)
{
    // The third MemberPlan field marks a member compressed. The nested img\deep directories do not
    // exist beforehand and must be created during expansion.
    DataFileBuilder data({{"img\\deep\\a.bin", kMovie, true}, {"b.bin", kPicture, true}});
    data.layout();
    writeDataFile(data);
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(readFile(layout.dataDir() + "img\\deep\\a.bin"), kMovie);
    EXPECT_EQ(readFile(layout.dataDir() + "b.bin"), kPicture);
}

// A count of -3 is treated like zero members, and saver.dat is still written.
TEST_F(DataFileTest, NoMembersOrANegativeCountStillWritesSaverDat)
{
    DataFileBuilder data({});
    data.header.setMemberCount(-3);
    data.layout();
    writeDataFile(data);
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(Layout::filesIn(layout.dataDir()), std::vector<std::string>{"saver.dat"});
}

TEST_F(DataFileTest, AMemberOfSizeZeroWritesNothingAndTheNextOneIsWritten)
{
    DataFileBuilder data({{"empty.bin", ""}, {"next.bin", kPicture}});
    data.layout();
    // The compressed flag and a negative stored size on a member of expanded size zero are not
    // checked. The member is skipped without even an empty file, and the member after it is still
    // written.
    data.memberHeaders[0].compressed = 1;
    data.memberHeaders[0].storedSize = -7; // not looked at: nothing is written
    writeDataFile(data);
    ASSERT_EQ(install(), 0);
    EXPECT_FALSE(exists(layout.dataDir() + "empty.bin"));
    EXPECT_EQ(readFile(layout.dataDir() + "next.bin"), kPicture);
}

TEST_F(DataFileTest, InstallerMode3TakesMember1FromTheSplashMovieAndCopiesItForType3Members)
{
    writeFile(layout.work() + "installer.swf", kMovie);
    // Installer mode 3 is the builder's second argument. In this mode, member 1 takes its content
    // from the work directory's installer.swf, not from its stored bytes. A member whose fourth
    // field is 3 receives a copy of that movie.
    DataFileBuilder data({{"movie.swf", "stored bytes that must not be used"}, {"copy.swf", "", false, 3}}, 3);
    data.layout();
    writeDataFile(data);
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(readFile(layout.dataDir() + "movie.swf"), kMovie);
    EXPECT_EQ(readFile(layout.dataDir() + "copy.swf"), kMovie);
}

TEST_F(DataFileTest, AMissingMovieSourceGivesMinus532NamingIt)
{
    // Without installer.swf in the work directory the copy fails. The result is movieCopyFailed,
    // with one dialog naming the missing source.
    DataFileBuilder data({{"movie.swf", "", false, 3}});
    data.layout();
    writeDataFile(data);
    EXPECT_EQ(install(), result::movieCopyFailed);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(layout.work() + "installer.swf"));
}

TEST_F(DataFileTest, AShortExpansionGivesMinus13DeletesTheMemberAndLeavesTheFileOpen)
{
    DataFileBuilder data({{"a.bin", kMovie, true}});
    data.layout();
    // Claiming one byte more than the stream yields makes expansion come up short. The partial
    // output is deleted, no dialog is shown, and the data file stays open.
    data.memberHeaders[0].expandedSize += 1;
    writeDataFile(data);
    EXPECT_EQ(install(), result::sizeMismatch);
    EXPECT_FALSE(exists(layout.dataDir() + "a.bin"));
    EXPECT_TRUE(package::dataFileState().open());
    EXPECT_TRUE(dialogs.seen().empty());

    // A second attempt in the same run meets the open file and goes on with the index it has.
    EXPECT_EQ(install(), result::sizeMismatch);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    // On the second run the header step finds the file still open, shows an Information dialog
    // once, and carries on. The run reaches the same size mismatch, this time with no further
    // dialog.
    EXPECT_EQ(seen[0].caption, "Information");
    EXPECT_EQ(seen[0].text, "Vantrel Error: Screen saver data file already in use.");
}

TEST_F(DataFileTest, MemberIndexAboveTheCountGivesMinus12AndAClosedFileMinus15)
{
    DataFileBuilder data({{"a.bin", kPicture}});
    data.layout();
    writeDataFile(data);
    bool open = false;
    ASSERT_EQ(package::openDataFile(installPaths().WorkDataFile, true, open), 0);
    EXPECT_TRUE(open);
    // Member indexes start at 1. With one member, 2 is past the count, and 0 is refused with the
    // same code.
    EXPECT_EQ(package::extractMember(layout.dataDir(), 2), result::memberIndexTooHigh);
    EXPECT_EQ(package::extractMember(layout.dataDir(), 0), result::memberIndexTooHigh);
    ASSERT_EQ(package::closeDataFile(), 0);
    // After closing, extraction fails with dataFileNotOpen before any index check. No file is
    // written in any of these calls.
    EXPECT_EQ(package::extractMember(layout.dataDir(), 1), result::dataFileNotOpen);
    EXPECT_EQ(Layout::filesIn(layout.dataDir()), std::vector<std::string>{});
}

TEST_F(DataFileTest, OpeningAFileShorterThanTheHeaderGives100AndLeavesItClosed)
{
    // 1000 bytes cannot hold the header, which saver.dat shows is 1240 bytes long. open is preset
    // to true to prove the call clears it.
    writeFile(installPaths().WorkDataFile, std::string(1000, 'x'));
    bool open = true;
    EXPECT_EQ(package::openDataFile(installPaths().WorkDataFile, true, open), result::shortRead);
    EXPECT_FALSE(open);
    EXPECT_FALSE(package::dataFileState().open());
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    // The message is the fixed text, the file's path and the result code on its own line.
    EXPECT_EQ(seen[0].text, "Problem opening screen saver data file.\r\n\r\nFile: " + installPaths().WorkDataFile +
                                "\r\n\r\n100");
}

TEST_F(DataFileTest, AMissingDataFileHeaderIsReportedWithItsPath)
{
    EXPECT_EQ(package::readDataFileHeader(), ERROR_FILE_NOT_FOUND);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(installPaths().WorkDataFile));
}

TEST_F(DataFileTest, SaverDatThatCannotBeCreatedIsReportedWithItsPath)
{
    // Pointing SaverDataDir at a directory that does not exist makes creating saver.dat fail with
    // the system's path code. The dialog names the full saver.dat path.
    installPaths().SaverDataDir = layout.sys() + "missing dir\\";
    EXPECT_EQ(package::writeSaverDat(), ERROR_PATH_NOT_FOUND);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(layout.sys() + "missing dir\\saver.dat"));
}

struct MemberCase {
    std::string label;
    std::vector<MemberPlan> members;
    std::int32_t installerMode;
    // Called after layout with the built file's size, so a case can place offsets relative to the
    // file's end.
    std::function<void(DataFileBuilder&, std::int64_t)> tamper; // gets the file's size
    std::int32_t code;
    std::string reason;
};

const std::string kUnsafeName = "The installer file names a file that would be written outside its destination folder.";
const std::string kBadExtent = "The installer file records data that lies outside the file.";
const std::string kBadSize = "The installer file records a size that its data cannot hold.";
const std::string kTooMany = "The screen saver data file lists more than 1010 files.";

// The tamper for cases whose refusal comes from the member names alone.
void keep(DataFileBuilder&, std::int64_t) {}

std::vector<MemberCase> memberCases()
{
    // Two levels up from the data directory, where the fixture keeps the sentinel file.
    const std::string victim = "..\\..\\outside\\victim.txt"; // from the data directory
    // Installer mode 8 is used wherever the movie rules are not under test, and mode 3 where they
    // are. In the subdirectory case, "sub" goes one level down and three ".." go back up, so the
    // name still lands two levels above the data directory. The device case hides LPT1 behind an
    // extension and a subdirectory.
    return {
        {"climbing_out", {{"ok.bin", kPicture}, {victim, "evil"}}, 8, keep, result::unsafeName, kUnsafeName},
        {"climbing_out_through_a_subdirectory", {{"sub\\..\\..\\..\\outside\\victim.txt", "evil"}}, 8, keep,
         result::unsafeName, kUnsafeName},
        {"compressed_climbing_out", {{victim, "evil", true}}, 8, keep, result::unsafeName, kUnsafeName},
        {"absolute", {{"C:\\victim.txt", "evil"}}, 8, keep, result::unsafeName, kUnsafeName},
        {"unc", {{"\\\\server\\share\\victim.txt", "evil"}}, 8, keep, result::unsafeName, kUnsafeName},
        {"stream", {{"ok.bin:stream", "evil"}}, 8, keep, result::unsafeName, kUnsafeName},
        {"device", {{"sub\\LPT1.txt", "evil"}}, 8, keep, result::unsafeName, kUnsafeName},
        {"movie_copy_climbing_out", {{victim, ""}}, 3, keep, result::unsafeName, kUnsafeName},
        {"movie_copy_from_outside",
         {{victim, ""}, {"copy.swf", "", false, 3}}, 8, keep, result::unsafeName, kUnsafeName},
        {"too_many_members", {{"a.bin", kPicture}}, 8,
         [](DataFileBuilder& d, std::int64_t) { d.header.setMemberCount(1011); }, result::tooManyMembers, kTooMany},
        {"member_header_past_the_end", {{"a.bin", kPicture}}, 8,
         [](DataFileBuilder& d, std::int64_t size) { d.records[0].offset = std::int32_t(size - 43); },
         result::badExtent, kBadExtent},
        {"negative_member_offset", {{"a.bin", kPicture}}, 8,
         [](DataFileBuilder& d, std::int64_t) { d.records[0].offset = -44; }, result::badExtent, kBadExtent},
        {"stored_size_beyond_the_file", {{"a.bin", kPicture}}, 8,
         [](DataFileBuilder& d, std::int64_t) { d.memberHeaders[0].expandedSize = 0x7fff0000; }, result::badSize,
         kBadSize},
        {"negative_expanded_size", {{"a.bin", kPicture}}, 8,
         [](DataFileBuilder& d, std::int64_t) { d.memberHeaders[0].expandedSize = -1; }, result::badSize, kBadSize},
        {"negative_stored_size", {{"a.bin", kPicture, true}}, 8,
         [](DataFileBuilder& d, std::int64_t) { d.memberHeaders[0].storedSize = -1; }, result::badSize, kBadSize},
        {"compressed_data_beyond_the_file", {{"a.bin", kPicture, true}}, 8,
         [](DataFileBuilder& d, std::int64_t) { d.memberHeaders[0].storedSize += 1; }, result::badSize, kBadSize},
        {"expansion_no_stream_can_give", {{"a.bin", kPicture, true}}, 8,
         [](DataFileBuilder& d, std::int64_t) {
             // The expanded size is one more than 189 times the stored size; for a stored size of
             // 100 this is 18901. The reader refuses it with badSize before expanding.
             d.memberHeaders[0].expandedSize = d.memberHeaders[0].storedSize * 189 + 1;
         },
         result::badSize, kBadSize},
    };
}

// Lets googletest print a case by its label, not as raw bytes.
void PrintTo(const MemberCase& c, std::ostream* os)
{
    *os << c.label;
}

class MemberRefusalTest : public DataFileTest, public ::testing::WithParamInterface<MemberCase> {};

// The movie is present, so the mode-3 cases can fail only on their names. Each case must return
// its own code, leave the sentinel untouched, write no saver.dat, and show exactly one dialog
// starting with its reason and the data file's path.
TEST_P(MemberRefusalTest, IsRefusedAndTheSentinelStays)
{
    layout.sentinel("victim.txt");
    writeFile(layout.work() + "installer.swf", kMovie);
    DataFileBuilder data(GetParam().members, GetParam().installerMode);
    data.layout();
    // The size is measured from the untampered build, then the tamper edits the builder before
    // writeDataFile serialises it again.
    GetParam().tamper(data, std::int64_t(data.bytes().size()));
    writeDataFile(data);

    EXPECT_EQ(install(), GetParam().code);
    EXPECT_TRUE(layout.sentinelIntact("victim.txt"));
    EXPECT_FALSE(exists(layout.dataDir() + "saver.dat"));
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.rfind("Vantrel Error: " + GetParam().reason + "\r\n\r\nFile: " + installPaths().WorkDataFile,
                                 0),
              0u)
        << seen[0].text;
}

// The labels become test names, which googletest restricts to letters, digits and underscores;
// hence labels such as climbing_out.
INSTANTIATE_TEST_SUITE_P(Members, MemberRefusalTest, ::testing::ValuesIn(memberCases()),
                         [](const auto& info) { return info.param.label; });

} // namespace
