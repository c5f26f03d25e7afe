// The package reader against real package files under Wine: the table, the library, the optional
// files at start-up and the saver's files when installing.
#include "reader_fixture.h"

#include "base/install_state.h"
#include "base/result_codes.h"
#include "package/expansion.h"
#include "package/package_reader.h"
#include "winsys/install_paths.h"
#include "winsys/work_file_holds.h"

using namespace reader_test;
using winsys_test::exists;
using winsys_test::readFile;
using winsys_test::writeFile;

namespace {

using PackageReaderTest = ReaderTest;

TEST_F(PackageReaderTest, ReadsTheTableAtTheOffsetAndWritesTheLibraryFirst)
{
    // A nonzero value here must come back through the table read, showing the header is taken from
    // the package and not from defaults.
    pkg.table.header.offerDisplayProperties = 1;
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);

    const package::InstallerPackage& read = package::installerPackage();
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.header().mode, 4);
    EXPECT_EQ(read.header().offerDisplayProperties, 1);
    EXPECT_EQ(format::titleText(read.header()), "Saver");
    EXPECT_EQ(read.slotName(8), "saver.ssd");
    // Entry 6's start is the table's offset, plus the table block, plus the library's size. The
    // library data sits directly after the table, and entry 6 follows it.
    EXPECT_EQ(read.table.entries[6].start, std::int32_t(pkg.offset + format::kTableBlockSize + libraryBytes().size()));
    // Only the library is written at this point, renamed to .dll.
    EXPECT_EQ(Layout::filesIn(layout.work()), (std::vector<std::string>{"impborl.dll", "temp.dat"}));
    EXPECT_EQ(readFile(layout.work() + "impborl.dll"), libraryBytes());
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, AFileShorterThanTheTableGivesMinus31WithItsMessage)
{
    writeCopy();
    // The copy is cut one byte short of a full table block. That is enough to give headerShort,
    // leave the package unloaded and show an Error dialog naming the copy.
    writeFile(copyPath(), copyBytes.substr(0, pkg.offset + format::kTableBlockSize - 1));
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), result::headerShort);
    EXPECT_FALSE(package::installerPackage().loaded);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Error");
    EXPECT_EQ(seen[0].text, problemWithFile(copyPath()));
}

TEST_F(PackageReaderTest, AnEmptyLibrarySlotGivesMinus531NamingNoFile)
{
    // Slot 1 holds the library. With it cleared the read fails with emptySlot, and the dialog
    // names an empty file name.
    pkg.clear(1);
    writeCopy();
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), result::emptySlot);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(""));
}

TEST_F(PackageReaderTest, AMissingPackageCopyIsReportedWithItsPath)
{
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), ERROR_FILE_NOT_FOUND);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(copyPath()));
}

TEST_F(PackageReaderTest, ALockedLibraryInTheWorkDirectoryIsKeptAndTheResultIs0)
{
    writeCopy();
    writeFile(layout.work() + "impborl.dll", "library already there");
    // An existing, locked impborl.dll in the work directory is left as it is. The table still
    // loads with result 0 and no dialog.
    winsys_test::LockedFile lock(layout.work() + "impborl.dll");
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(package::readPackageTableAt(pkg.offset), 0);
    EXPECT_TRUE(package::installerPackage().loaded);
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, InstallFilesLandInTheirDirectoriesInSlotOrder)
{
    pkg.set(5, "readme.txt", 7, "read me");
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    // Passing true also writes the readme from slot 5. The engine goes to the system directory,
    // the config and DLLs to the data directory, and the data file and readme to the work
    // directory.
    ASSERT_EQ(package::extractInstallFiles(copyPath(), true), 0);

    EXPECT_EQ(readFile(layout.sys() + "Saver.scr"), kEngine);
    EXPECT_EQ(readFile(layout.dataDir() + "saver.cfg"), kConfig);
    EXPECT_EQ(readFile(layout.work() + "saver.ssd"), dataFileBytes);
    EXPECT_EQ(readFile(layout.dataDir() + "saver1.dll"), kSupport1);
    EXPECT_EQ(readFile(layout.dataDir() + "saver2.dll"), kSupport2);
    EXPECT_EQ(readFile(layout.work() + "readme.txt"), "read me");
    EXPECT_TRUE(dialogs.seen().empty());
}

// Two compressed entries (slots 9 and 10): inside a scope the library is loaded at the first and
// kept; a scope inside it shares it; the outer scope's end frees it, so the work directory can be
// removed.
TEST_F(PackageReaderTest, ALibraryScopeKeepsTheLibraryLoadedUntilTheOutermostEnds)
{
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    const std::string library = layout.work() + "impborl.dll";
    {
        // The first expansion inside this scope loads impborl.dll, and the scope keeps it loaded
        // afterwards.
        const package::LibraryScope scope;
        ASSERT_EQ(package::extractInstallFiles(copyPath(), false), 0);
        const HMODULE loaded = GetModuleHandleA(library.c_str());
        EXPECT_NE(loaded, nullptr);
        {
            const package::LibraryScope inner;
            ASSERT_EQ(package::extractInstallFiles(copyPath(), false), 0);
        }
        EXPECT_EQ(GetModuleHandleA(library.c_str()), loaded) << "the inner scope's end freed the library";
    }
    // Leaving the outer scope frees the library, so the module is no longer in the process.
    EXPECT_EQ(GetModuleHandleA(library.c_str()), nullptr);
    // Held against change since it was written, until the work directory's clean-up lets it go.
    EXPECT_FALSE(DeleteFileA(library.c_str())) << "the library was not held";
    // Releases the hold placed on the written library, after which it can be deleted. The library
    // is then written again for the part without a scope.
    releaseWorkFiles();
    EXPECT_TRUE(DeleteFileA(library.c_str())) << "the library must not stay locked";

    // Without a scope each expansion frees it again.
    writeFile(library, libraryBytes());
    ASSERT_EQ(package::extractInstallFiles(copyPath(), false), 0);
    EXPECT_EQ(GetModuleHandleA(library.c_str()), nullptr);
    EXPECT_EQ(readFile(layout.dataDir() + "saver1.dll"), kSupport1);
    EXPECT_EQ(readFile(layout.dataDir() + "saver2.dll"), kSupport2);
}

TEST_F(PackageReaderTest, WithoutTheReadmeSettingTheReadmeIsNotWrittenWhenInstalling)
{
    pkg.set(5, "readme.txt", 7, "read me");
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    // With false, slot 5's readme is skipped even though it is present, while the engine is still
    // written.
    ASSERT_EQ(package::extractInstallFiles(copyPath(), false), 0);
    EXPECT_FALSE(exists(layout.work() + "readme.txt"));
    EXPECT_TRUE(exists(layout.sys() + "Saver.scr"));
}

TEST_F(PackageReaderTest, ACompressedEngineThatExpandsShortGivesMinus13WithoutMessageAndStays)
{
    pkg.layout();
    // Slot 6 is the engine. Its expanded size is raised by 10 after layout, so the expansion comes
    // up short.
    pkg.table.entries[6].expandedSize += 10;
    writeCopy(false);
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    EXPECT_EQ(package::extractInstallFiles(copyPath(), false), result::sizeMismatch);
    // The engine file is still written with its full content. Its mismatch returns sizeMismatch
    // silently and ends the sequence.
    EXPECT_EQ(readFile(layout.sys() + "Saver.scr"), kEngine);
    EXPECT_FALSE(exists(layout.dataDir() + "saver.cfg")); // the sequence stopped at the engine
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, ACompressedDllThatExpandsShortGivesMinus13WithAMessageNamingIt)
{
    pkg.layout();
    // Slot 10 is saver2.dll. Unlike the engine, its short expansion shows a dialog naming the
    // DLL's path.
    pkg.table.entries[10].expandedSize += 10;
    writeCopy(false);
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    EXPECT_EQ(package::extractInstallFiles(copyPath(), false), result::sizeMismatch);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(layout.dataDir() + "saver2.dll"));
}

TEST_F(PackageReaderTest, ALockedEngineGivesMinus38WithoutMessage)
{
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    writeFile(layout.sys() + "Saver.scr", "running saver");
    winsys_test::LockedFile lock(layout.sys() + "Saver.scr");
    // A locked engine is taken as a saver in use: the result is saverInUse and no dialog is shown.
    EXPECT_EQ(package::extractInstallFiles(copyPath(), false), result::saverInUse);
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, ALockedSupportDllIsSkippedAndTheRestIsWritten)
{
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    writeFile(layout.dataDir() + "saver1.dll", "loaded by a running saver");
    winsys_test::LockedFile lock(layout.dataDir() + "saver1.dll");
    // A locked support DLL is skipped without error, and the remaining entries are still written.
    EXPECT_EQ(package::extractInstallFiles(copyPath(), false), 0);
    EXPECT_EQ(readFile(layout.dataDir() + "saver2.dll"), kSupport2);
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, AStoredEntryIsWrittenWithItsExtentWhateverItsExpandedSizeSays)
{
    pkg.layout();
    // A stored entry is copied by its extent in the package. The expanded size recorded for it is
    // not used, so 5 still writes the whole config.
    pkg.table.entries[7].expandedSize = 5;
    writeCopy(false);
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    ASSERT_EQ(package::extractInstallFiles(copyPath(), false), 0);
    EXPECT_EQ(readFile(layout.dataDir() + "saver.cfg"), kConfig);
}

TEST_F(PackageReaderTest, ACancelRequestStopsBeforeTheNextEntry)
{
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    // The flag is cleared straight after the call, so it does not leak into later tests. A cancel
    // seen before the first entry gives 0, with nothing written.
    installState().cancelRequested = true;
    const std::int32_t r = package::extractInstallFiles(copyPath(), false);
    installState().cancelRequested = false;
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(exists(layout.sys() + "Saver.scr"));
}

TEST_F(PackageReaderTest, AMissingPackageWhenInstallingIsReportedWithItsPath)
{
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    const std::string missing = layout.work() + "gone.dat";
    // The table is already loaded, so the failure comes from opening the given package path, which
    // the dialog names.
    EXPECT_EQ(package::extractInstallFiles(missing, false), ERROR_FILE_NOT_FOUND);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, problemWithFile(missing));
}

struct SplashCase {
    std::uint8_t mode;
    std::string stored;
    std::string written;
};

void PrintTo(const SplashCase& c, std::ostream* os)
{
    *os << "mode " << int(c.mode) << " " << c.stored;
}

class SplashNameTest : public ReaderTest, public ::testing::WithParamInterface<SplashCase> {};

// The header mode picks the splash's extension. Mode 1 forces ".BMP" over ".jpg", and mode 8
// forces ".jpg", replacing ".bmp" or appending it when there is none. Mode 2 keeps ".swf". The
// slot name held in memory changes to match the written file.
TEST_P(SplashNameTest, TheSplashGetsTheExtensionItsModeAsksForInMemoryToo)
{
    pkg.table.header.mode = GetParam().mode;
    pkg.set(3, GetParam().stored, 7, "picture bytes");
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    ASSERT_EQ(package::extractSplash(), 0);
    EXPECT_EQ(package::installerPackage().slotName(3), GetParam().written);
    EXPECT_EQ(readFile(layout.work() + GetParam().written), "picture bytes");
}

INSTANTIATE_TEST_SUITE_P(Modes, SplashNameTest,
                         ::testing::Values(SplashCase{1, "installer.jpg", "installer.BMP"},
                                           SplashCase{8, "splash.bmp", "splash.jpg"},
                                           SplashCase{8, "splash", "splash.jpg"},
                                           SplashCase{2, "installer.swf", "installer.swf"}));

TEST_F(PackageReaderTest, EmptyOptionalSlotsGiveMinus531WithoutMessage)
{
    // The fixture's default package leaves slots 2 to 5 empty. Each optional extractor reports
    // emptySlot silently rather than as an error.
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    EXPECT_EQ(package::extractFlashInstaller(), result::emptySlot);
    EXPECT_EQ(package::extractSplash(), result::emptySlot);
    EXPECT_EQ(package::extractLicense(), result::emptySlot);
    EXPECT_EQ(package::extractReadme(), result::emptySlot);
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, OptionalFilesGoToTheWorkDirectory)
{
    // The fifth argument marks slot 2 compressed, so the flash installer goes through expansion
    // while the licence and readme are stored.
    pkg.set(2, "install_flash_player_active_x.msi", 3, "msi bytes", true);
    pkg.set(4, "license.txt", 7, "licence text");
    pkg.set(5, "readme.txt", 7, "read me");
    writeCopy();
    ASSERT_EQ(package::readPackageTableAt(pkg.offset), 0);
    EXPECT_EQ(package::extractFlashInstaller(), 0);
    EXPECT_EQ(package::extractLicense(), 0);
    EXPECT_EQ(package::extractReadme(), 0);
    EXPECT_EQ(readFile(layout.work() + "install_flash_player_active_x.msi"), "msi bytes");
    EXPECT_EQ(readFile(layout.work() + "license.txt"), "licence text");
    EXPECT_EQ(readFile(layout.work() + "readme.txt"), "read me");
}

TEST_F(PackageReaderTest, TheInstallerIsCopiedIntoTheWorkDirectory)
{
    installPaths().InstallerPath = layout.root() + "setup.exe";
    writeFile(installPaths().InstallerPath, "program and package");
    // An older copy at the target must be replaced by the installer's full content.
    writeFile(copyPath(), "an older copy");
    EXPECT_EQ(package::copyInstallerToWork(), 0);
    // Held open for writing, sharing only reading, until the work directory's clean-up.
    HANDLE writer = CreateFileA(copyPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The copy is held open after copying, so opening it for writing must fail until
    // releaseWorkFiles lets it go.
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another program could write the copy";
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    releaseWorkFiles();
    EXPECT_EQ(readFile(copyPath()), "program and package");
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(PackageReaderTest, AFailedCopyReturnsTheSystemCodeAndShowsTheMinus523Message)
{
    installPaths().InstallerPath = layout.root() + "missing.exe";
    // A missing source returns the system code. The dialog names the copy's destination path and
    // asks the user to retry or use administrative rights.
    EXPECT_EQ(package::copyInstallerToWork(), ERROR_FILE_NOT_FOUND);
    const auto seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Installation Error: " + copyPath() +
                                "\r\n\r\nPlease retry installation. If this message appears again, the installation "
                                "cannot be completed because your user account has limited installation privileges. "
                                "To complete this installation, login with administrative privileges and rerun this "
                                "installer.");
}

TEST_F(PackageReaderTest, SetInstallerCopyPathNamesTheRunningProgramAndTempDat)
{
    package::setInstallerCopyPath();
    // The copy path is always temp.dat in the work directory. InstallerPath is taken from the
    // running program, which lies in the test program's directory.
    EXPECT_EQ(installPaths().InstallerCopy, layout.work() + "temp.dat");
    EXPECT_EQ(installPaths().InstallerPath.substr(0, testProgramDir().size()), testProgramDir());
}

} // namespace
