// Untrusted package contents: every refusal stops before anything is written or deleted, names
// its reason, and leaves a sentinel file outside the destinations untouched.
#include "reader_fixture.h"

#include "base/result_codes.h"
#include "package/package_reader.h"
#include "winsys/install_paths.h"

#include <functional>

using namespace reader_test;
using winsys_test::exists;

namespace {

// Reason texts the refusal dialogs must carry: the parameterized test matches them exactly after
// the error prefix, the entry tests by substring.
const std::string kUnsafeName = "The installer file names a file that would be written outside its destination folder.";
const std::string kBadExtent = "The installer file records data that lies outside the file.";
const std::string kBadSize = "The installer file records a size that its data cannot hold.";
const std::string kNoDestination = "The installer file holds a file of a kind that has no destination folder.";
const std::string kFlashVersion = "The installer file asks for a Flash Player version that does not exist.";
const std::string kEngineName = "The installer file's screen saver engine is not named after the screen saver, so it "
                                "could replace another screen saver.";
const std::string kSystemFile = "The installer file would replace a file that is already in the Windows system folder.";
const std::string kNoPlayerContradiction = "The installer file says that the screen saver needs no Flash Player, but it "
                                           "shows a Flash movie or carries the player.";

// One refusal case: the label names the generated test, and code and reason are the return value
// and dialog text the reader must give for the tampered table.
struct TableCase {
    std::string label;
    // Changes the laid-out table; gets the layout (for paths) and the file's size.
    std::function<void(format::PackageTable&, const Layout&, std::int64_t)> tamper;
    std::int32_t code;
    std::string reason;
};

// Changes only the entry's name; extents, sizes and kind stay as layout() left them, so the name
// is the one thing wrong.
void rename(format::PackageEntry& entry, const std::string& name)
{
    format::setEntryName(entry, name);
}

// Each case starts from the fixture package laid out, with the library in slot 1, engine in 6,
// config in 7, data file in 8 and support files in 9 and 10, and breaks one field or header value.
std::vector<TableCase> tableCases()
{
    using T = format::PackageTable;
    return {
        {"support_file_climbing_out", [](T& t, const Layout&, std::int64_t) { rename(t.entries[7], "..\\..\\outside\\victim.txt"); },
         result::unsafeName, kUnsafeName},
        {"engine_climbing_out", [](T& t, const Layout&, std::int64_t) { rename(t.entries[6], "..\\outside\\victim.txt"); },
         result::unsafeName, kUnsafeName},
        {"data_file_climbing_out_with_slashes", [](T& t, const Layout&, std::int64_t) { rename(t.entries[8], "../outside/victim.txt"); },
         result::unsafeName, kUnsafeName},
        {"absolute_path", [](T& t, const Layout& l, std::int64_t) { rename(t.entries[9], l.outside() + "victim.txt"); },
         result::unsafeName, kUnsafeName},
        {"rooted_path", [](T& t, const Layout&, std::int64_t) { rename(t.entries[9], "\\victim.dll"); },
         result::unsafeName, kUnsafeName},
        {"stream_name", [](T& t, const Layout&, std::int64_t) { rename(t.entries[6], "Saver.scr:hidden"); },
         result::unsafeName, kUnsafeName},
        {"device_name", [](T& t, const Layout&, std::int64_t) { rename(t.entries[10], "nul.dll"); },
         result::unsafeName, kUnsafeName},
        {"library_climbing_out", [](T& t, const Layout&, std::int64_t) { rename(t.entries[1], "..\\outside\\victim.txt"); },
         result::unsafeName, kUnsafeName},
        {"title_climbing_out", [](T& t, const Layout&, std::int64_t) { format::setTitle(t.header, "..\\..\\outside\\x"); },
         result::unsafeName, kUnsafeName},
        {"title_with_drive", [](T& t, const Layout&, std::int64_t) { format::setTitle(t.header, "C:\\temp\\x"); },
         result::unsafeName, kUnsafeName},
        {"extent_past_the_end", [](T& t, const Layout&, std::int64_t size) { t.entries[9].end = std::int32_t(size); },
         result::badExtent, kBadExtent},
        {"end_before_start", [](T& t, const Layout&, std::int64_t) { t.entries[7].end = t.entries[7].start - 1; },
         result::badExtent, kBadExtent},
        {"negative_start", [](T& t, const Layout&, std::int64_t) { t.entries[10].start = -5; },
         result::badExtent, kBadExtent},
        {"negative_expanded_size", [](T& t, const Layout&, std::int64_t) { t.entries[6].expandedSize = -1; },
         result::badSize, kBadSize},
        {"expanded_size_beyond_any_stream",
         [](T& t, const Layout&, std::int64_t) {
             // Sets the expanded size to 189 times the stored extent length plus one, which the
             // reader is expected to refuse with badSize.
             t.entries[9].expandedSize = std::int32_t(format::extentLength(t.entries[9]) * 189 + 1);
         },
         result::badSize, kBadSize},
        {"kind_0", [](T& t, const Layout&, std::int64_t) { t.entries[7].kind = 0; }, result::noDestination, kNoDestination},
        {"kind_9", [](T& t, const Layout&, std::int64_t) { t.entries[7].kind = 9; }, result::noDestination, kNoDestination},
        {"kind_11", [](T& t, const Layout&, std::int64_t) { t.entries[7].kind = 11; }, result::noDestination, kNoDestination},
        {"negative_kind", [](T& t, const Layout&, std::int64_t) { t.entries[7].kind = -1; }, result::noDestination, kNoDestination},
        {"flash_version_index_3", [](T& t, const Layout&, std::int64_t) { t.header.flashVersionIndex = 3; },
         result::badFlashVersion, kFlashVersion},
        {"no_player_but_movie",
         [](T& t, const Layout&, std::int64_t) {
             // Flash version index 2 with mode 2 is expected to give flashNotNeededContradiction,
             // as are mode 3 and carriesFlash 1 in the next two cases, while index 3 alone gives
             // badFlashVersion.
             t.header.flashVersionIndex = 2;
             t.header.mode = 2;
         },
         result::flashNotNeededContradiction, kNoPlayerContradiction},
        {"no_player_but_reused_movie",
         [](T& t, const Layout&, std::int64_t) {
             t.header.flashVersionIndex = 2;
             t.header.mode = 3;
         },
         result::flashNotNeededContradiction, kNoPlayerContradiction},
        {"no_player_but_one_carried",
         [](T& t, const Layout&, std::int64_t) {
             t.header.flashVersionIndex = 2;
             t.header.carriesFlash = 1;
         },
         result::flashNotNeededContradiction, kNoPlayerContradiction},
        {"engine_named_after_another_saver",
         [](T& t, const Layout&, std::int64_t) { rename(t.entries[6], "Other Saver.scr"); }, result::engineMisnamed,
         kEngineName},
        {"engine_without_its_extension", [](T& t, const Layout&, std::int64_t) { rename(t.entries[6], "Saver.exe"); },
         result::engineMisnamed, kEngineName},
        {"engine_kind_not_the_system_directory", [](T& t, const Layout&, std::int64_t) { t.entries[6].kind = 5; },
         result::engineMisnamed, kEngineName},
        {"support_file_over_a_system_file",
         [](T& t, const Layout& l, std::int64_t) {
             // A file of that name is put in the system folder first, and kind 2, the engine's own
             // kind in the fixture, sends the entry to that folder, so the write would land on the
             // existing file.
             winsys_test::writeFile(l.sys() + "shared.dll", "the system's");
             rename(t.entries[7], "shared.dll");
             t.entries[7].kind = 2;
         },
         result::replacesSystemFile, kSystemFile},
        {"kind_3_renamed_over_a_system_library",
         [](T& t, const Layout& l, std::int64_t) {
             // The entry's name (shared.exe) differs from the existing shared.dll, yet kind 3 is
             // still expected to be refused with replacesSystemFile.
             winsys_test::writeFile(l.sys() + "shared.dll", "the system's");
             rename(t.entries[9], "shared.exe");
             t.entries[9].kind = 3;
         },
         result::replacesSystemFile, kSystemFile},
        {"splash_over_another_saver",
         [](T& t, const Layout& l, std::int64_t) {
             winsys_test::writeFile(l.sys() + "Other Saver.scr", "another saver");
             // Slot 3 is empty in the fixture; copying slot 7 gives it valid extents and sizes, so
             // only its name and kind cause the refusal.
             t.entries[3] = t.entries[7];
             rename(t.entries[3], "Other Saver.scr");
             t.entries[3].kind = 2;
         },
         result::replacesSystemFile, kSystemFile},
    };
}

// gtest prints a parameter through this overload, so a failure shows the case label rather than
// the struct's raw bytes.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.label;
}

class PackageRefusalTest : public ReaderTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(PackageRefusalTest, IsRefusedBeforeAnythingIsWritten)
{
    layout.sentinel("victim.txt");
    pkg.layout();
    // Measured before tampering for cases that place an extent against the end of the file:
    // extent_past_the_end sets end to this size, one past the last byte index size - 1, which is
    // accepted.
    const std::int64_t size = std::int64_t(pkg.bytes().size());
    GetParam().tamper(pkg.table, layout, size);
    // false keeps layout() from recomputing the extents and undoing the tamper.
    writeCopy(false);

    EXPECT_EQ(package::readPackageTableAt(pkg.offset), GetParam().code);
    // A refused table must leave installerPackage() unloaded, so no later step can act on it.
    EXPECT_FALSE(package::installerPackage().loaded);
    // Not even the library was written: the whole table is checked first.
    EXPECT_EQ(Layout::filesIn(layout.work()), std::vector<std::string>{"temp.dat"});
    EXPECT_TRUE(layout.sentinelIntact("victim.txt"));
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Error");
    // rfind from position 0 can only match at the start, so this checks the text begins with
    // prefix, reason, file path and the Item label; what follows Item: is not checked.
    EXPECT_EQ(seen[0].text.rfind("Vantrel Error: " + GetParam().reason + "\r\n\r\nFile: " + copyPath() + "\r\nItem: ", 0),
              0u)
        << seen[0].text;
}

// The label also names each generated test, so it must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, PackageRefusalTest, ::testing::ValuesIn(tableCases()),
                         [](const auto& info) { return info.param.label; });


} // namespace

namespace {

using EntryRefusalTest = ReaderTest;

// The table is checked again when each entry is written: a name changed in memory after loading
// (as the splash renaming does) must not make the reader delete or write outside.
TEST_F(EntryRefusalTest, ANameThatLeavesItsDirectoryIsNeitherClearedNorWritten)
{
    writeCopy();
    // The table passes every check on load; the bad name is put into the loaded table in memory
    // afterwards, so only the check made as each entry is written can catch it.
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    layout.sentinel("victim.scr");
    rename(package::installerPackage().table.entries[6], "..\\outside\\victim.scr");

    EXPECT_EQ(package::extractInstallFiles(copyPath(), false), result::unsafeName);
    EXPECT_TRUE(layout.sentinelIntact("victim.scr"));
    // saver.cfg, slot 7, must not appear in the data directory either.
    EXPECT_FALSE(exists(layout.dataDir() + "saver.cfg"));
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].text.find(kUnsafeName), std::string::npos);
    // The dialog names the offending slot number and the name as stored.
    EXPECT_NE(seen[0].text.find("entry 6 \"..\\outside\\victim.scr\""), std::string::npos) << seen[0].text;
}

// A package titled "Saver" whose engine entry is named after the installed "Other Saver" would
// write over that saver's engine without setting it aside, and its clean-up would delete it.
TEST_F(EntryRefusalTest, AnotherSaversEngineIsNeitherReplacedNorDeleted)
{
    winsys_test::writeFile(layout.sys() + "Other Saver.scr", "the other saver's engine");
    pkg.layout();
    // The case differs from the existing "Other Saver.scr", which Windows treats as the same file;
    // it is still refused because the name is not the title's.
    rename(pkg.table.entries[6], "other saver.SCR");
    writeCopy(false);
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), result::engineMisnamed);
    EXPECT_EQ(winsys_test::readFile(layout.sys() + "Other Saver.scr"), "the other saver's engine");
    // Only the copy is in the work directory: the refusal came before even the library was
    // written.
    EXPECT_EQ(Layout::filesIn(layout.work()), std::vector<std::string>{"temp.dat"});
}

// The engine's own name in another case is the same file on Windows, and an upgrade writes over
// its own earlier engine (set aside before): neither is refused.
TEST_F(EntryRefusalTest, TheTitlesEngineInAnyCaseIsAccepted)
{
    // An existing engine under the title's own name does not make the reader refuse with
    // replacesSystemFile.
    winsys_test::writeFile(layout.sys() + "Saver.scr", "the earlier engine");
    pkg.layout();
    rename(pkg.table.entries[6], "SAVER.scr");
    writeCopy(false);
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), 0);
}

TEST_F(EntryRefusalTest, TheLastByteOfTheFileIsAValidExtentEnd)
{
    pkg.layout();
    // Slot 10 holds the last stored data, so its end is the file's last byte index, size - 1.
    ASSERT_EQ(std::int64_t(pkg.table.entries[10].end), std::int64_t(pkg.bytes().size()) - 1);
    writeCopy(false);
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), 0);
    // Extraction also reads up to that last byte without refusing.
    EXPECT_EQ(package::extractInstallFiles(copyPath(), false), 0);
}

TEST_F(EntryRefusalTest, UnsafeNamesInEmptySlotsDoNotCount)
{
    pkg.layout();
    rename(pkg.table.entries[4], "..\\..\\outside\\victim.txt");
    // A nameLength of 0 marks the slot empty despite the leftover bytes, so the reader must skip
    // it instead of checking that name.
    pkg.table.entries[4].nameLength = 0; // left-over name bytes in an empty slot
    writeCopy(false);
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), 0);
}

} // namespace
