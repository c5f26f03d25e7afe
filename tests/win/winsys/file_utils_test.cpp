// Forced and repeated deletion, tree deletion and creation, and forced copying against the
// real file system: read-only files, files held open without sharing, nested trees.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "winsys/QLX_FileUtils.h"
#include "winsys_test_support.h"

namespace {

using winsys_test::attributes;
using winsys_test::exists;
using winsys_test::isDirectory;
using winsys_test::LockedFile;
using winsys_test::readFile;
using winsys_test::ScratchDir;
using winsys_test::writeFile;

TEST(FileExists, TellsFilesFromDirectories)
{
    ScratchDir dir;
    writeFile(dir / "a.txt", "a");
    EXPECT_TRUE(fileExists(dir / "a.txt"));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir / "missing.txt"));
    EXPECT_TRUE(directoryExists(dir.path()));
    EXPECT_FALSE(directoryExists(dir / "a.txt"));
}

TEST(DeleteFileForced, DeletesPlainReadOnlyHiddenAndSystemFiles)
{
    ScratchDir dir;
    const DWORD kinds[] = { FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM };
    for (DWORD kind : kinds) {
        const std::string path = dir / "victim.dat";
        writeFile(path, "x");
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), kind));
        ASSERT_EQ(attributes(path) & FILE_ATTRIBUTE_READONLY, kind & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(deleteFileForced(path), 0) << "attributes " << kind;
        EXPECT_FALSE(exists(path)) << "attributes " << kind;
    }
}

TEST(DeleteFileForced, MissingFileIsSuccessAndTouchesNothing)
{
    ScratchDir dir;
    writeFile(dir / "other.txt", "keep");
    EXPECT_EQ(deleteFileForced(dir / "missing.txt"), 0);
    EXPECT_EQ(deleteFileForced(dir / "nodir\\missing.txt"), 0);
    EXPECT_EQ(readFile(dir / "other.txt"), "keep");
}

TEST(DeleteFileForced, LeavesADirectoryOfThatNameAlone)
{
    ScratchDir dir;
    ASSERT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
    EXPECT_EQ(deleteFileForced(dir / "sub"), 0);
    EXPECT_TRUE(isDirectory(dir / "sub"));
}

TEST(DeleteFileForced, LockedFileGivesFileInUseAndStays)
{
    ScratchDir dir;
    const std::string path = dir / "engine.scr";
    writeFile(path, "busy");
    {
        LockedFile lock(path);
        ASSERT_TRUE(lock.locked());
        // deleteFileForced reports -32 whatever the extension; only the retrying form tells .scr apart.
        EXPECT_EQ(deleteFileForced(path), kResultFileInUse);
        EXPECT_TRUE(exists(path));
    }
    EXPECT_EQ(deleteFileForced(path), 0);
    EXPECT_FALSE(exists(path));
}

TEST(DeleteFileRetrying, ZeroAttemptsReturnsMinusOneAndLeavesTheFile)
{
    ScratchDir dir;
    writeFile(dir / "a.dll", "a");
    EXPECT_EQ(deleteFileRetrying(dir / "a.dll", 0), kResultDirRemoveFailed);
    EXPECT_EQ(deleteFileRetrying(dir / "a.dll", -5), kResultDirRemoveFailed);
    EXPECT_TRUE(exists(dir / "a.dll"));
}

TEST(DeleteFileRetrying, DeletesReadOnlyAndMissingFilesWithSuccess)
{
    ScratchDir dir;
    writeFile(dir / "ro.dll", "a");
    ASSERT_TRUE(SetFileAttributesA((dir / "ro.dll").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(deleteFileRetrying(dir / "ro.dll", 1), 0);
    EXPECT_FALSE(exists(dir / "ro.dll"));
    EXPECT_EQ(deleteFileRetrying(dir / "missing.scr", 1), 0);
}

struct LockedCase {
    const char* name;
    int attempts;
    int32_t expected;
};

class DeleteFileRetryingLocked : public ::testing::TestWithParam<LockedCase> { };

TEST_P(DeleteFileRetryingLocked, GivesTheCodeForTheKindOfFile)
{
    ScratchDir dir;
    const std::string path = dir / GetParam().name;
    writeFile(path, "busy");
    LockedFile lock(path);
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(deleteFileRetrying(path, GetParam().attempts), GetParam().expected);
    EXPECT_TRUE(exists(path));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteFileRetryingLocked,
    ::testing::Values(LockedCase { "SAVER.SCR", 1000, kResultSaverInUse },
        LockedCase { "saver.scr", 1, kResultSaverInUse }, LockedCase { "Saver.Scr", 100, kResultSaverInUse },
        LockedCase { "saver.dll", 1000, kResultFileInUse },
        LockedCase { "saver.scr.bak", 3, kResultFileInUse }, LockedCase { "scr", 3, kResultFileInUse }));

TEST(DeleteFileRetrying, FileReleasedBetweenCallsIsThenDeleted)
{
    ScratchDir dir;
    const std::string path = dir / "engine.SCR";
    writeFile(path, "busy");
    {
        LockedFile lock(path);
        ASSERT_EQ(deleteFileRetrying(path, 10), kResultSaverInUse);
    }
    EXPECT_EQ(deleteFileRetrying(path, 10), 0);
    EXPECT_FALSE(exists(path));
}

// dir\ro.txt (read-only), dir\a\b\deep.txt (hidden), dir\a\b\c\ (empty), dir\a\x.txt
void makeNestedTree(const std::string& root)
{
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root + "a").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root + "a\\b").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root + "a\\b\\c").c_str(), nullptr));
    writeFile(root + "ro.txt", "r");
    SetFileAttributesA((root + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    writeFile(root + "a\\x.txt", "x");
    writeFile(root + "a\\b\\deep.txt", "d");
    SetFileAttributesA((root + "a\\b\\deep.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((root + "a\\b").c_str(), FILE_ATTRIBUTE_READONLY);
}

TEST(DeleteDirTree, RemovesANestedTreeWithReadOnlyAndHiddenFiles)
{
    ScratchDir dir;
    const std::string root = dir / "tree\\";
    ASSERT_NO_FATAL_FAILURE(makeNestedTree(root));
    writeFile(dir / "sibling.txt", "keep");
    EXPECT_EQ(deleteDirTree(root), 0);
    EXPECT_FALSE(exists(root));
    EXPECT_EQ(readFile(dir / "sibling.txt"), "keep");
}

TEST(DeleteDirTree, MissingDirectoryIsSuccessAndEmptyPathIsRefused)
{
    ScratchDir dir;
    EXPECT_EQ(deleteDirTree(dir / "missing\\"), 0);
    EXPECT_EQ(deleteDirTree(""), kResultDirRemoveFailed);
    EXPECT_TRUE(isDirectory(dir.path()));
}

TEST(DeleteDirTree, LockedFileInANestedDirectoryGivesMinusOneAndStays)
{
    ScratchDir dir;
    const std::string root = dir / "tree\\";
    ASSERT_NO_FATAL_FAILURE(makeNestedTree(root));
    const std::string locked = root + "a\\b\\busy.dll";
    writeFile(locked, "busy");
    LockedFile lock(locked);
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(deleteDirTree(root), kResultDirRemoveFailed);
    EXPECT_TRUE(exists(locked));
    EXPECT_TRUE(isDirectory(root + "a\\b"));
    EXPECT_FALSE(exists(root + "ro.txt")); // files at the top are gone
}

// A file in use at the top gives its code, and the walk goes on past it: whatever is listed before
// or after it goes all the same.
TEST(DeleteDirTree, LockedFileAtTheTopGivesFileInUseAndTheRestGoes)
{
    ScratchDir dir;
    const std::string root = dir / "tree\\";
    ASSERT_NO_FATAL_FAILURE(makeNestedTree(root));
    writeFile(root + "busy.dat", "busy");
    writeFile(root + "zz-after.txt", "z");
    LockedFile lock(root + "busy.dat");
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(deleteDirTree(root), kResultFileInUse);
    EXPECT_TRUE(exists(root + "busy.dat"));
    EXPECT_TRUE(isDirectory(root));
    EXPECT_FALSE(exists(root + "ro.txt"));
    EXPECT_FALSE(exists(root + "zz-after.txt"));
    EXPECT_FALSE(exists(root + "a"));
}

// Without its final backslash the directory's listing pattern would also match its siblings
// ("tree" + "*.*" finds tree2 and tree.txt); they must survive.
TEST(DeleteDirTree, DirectoryWithoutFinalBackslashSparesItsSiblings)
{
    ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(makeNestedTree(dir / "tree\\"));
    ASSERT_TRUE(CreateDirectoryA((dir / "tree2").c_str(), nullptr));
    writeFile(dir / "tree2\\keep.txt", "keep");
    writeFile(dir / "tree.txt", "keep");
    EXPECT_EQ(deleteDirTree(dir / "tree"), 0);
    EXPECT_FALSE(exists(dir / "tree"));
    EXPECT_EQ(readFile(dir / "tree2\\keep.txt"), "keep");
    EXPECT_EQ(readFile(dir / "tree.txt"), "keep");
}

// A directory link inside the tree is removed as a link; what it points to stays.
TEST(DeleteDirTree, DirectoryLinkIsRemovedWithoutTouchingItsTarget)
{
    ScratchDir dir;
    ASSERT_TRUE(CreateDirectoryA((dir / "outside").c_str(), nullptr));
    writeFile(dir / "outside\\keep.txt", "keep");
    ASSERT_TRUE(CreateDirectoryA((dir / "tree").c_str(), nullptr));
    CreateSymbolicLinkA(
        (dir / "tree\\link").c_str(), (dir / "outside").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    const DWORD link = attributes(dir / "tree\\link");
    if (link == INVALID_FILE_ATTRIBUTES || !(link & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Measured under Wine 8: CreateSymbolicLinkA reports success but makes nothing.
        GTEST_SKIP() << "this system does not create directory links";
    }
    EXPECT_EQ(deleteDirTree(dir / "tree\\"), 0);
    EXPECT_FALSE(exists(dir / "tree"));
    EXPECT_EQ(readFile(dir / "outside\\keep.txt"), "keep");
}

// The walks' decision whether a directory is entered or removed as a link, made on its attributes
// alone: Wine 8 cannot make a junction or directory link (see above), so the walks' handling of a
// root that is one is shown here, on the attributes Windows reports for each kind.
TEST(DirectoryLink, TellsLinksToDirectoriesFromEverythingElse)
{
    struct Case {
        const char* kind;
        DWORD attributes;
        bool link;
    };
    const Case cases[] = {
        {"junction or mount point", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, true},
        {"directory symbolic link, hidden and system", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
        {"plain directory", FILE_ATTRIBUTE_DIRECTORY, false},
        {"read-only directory", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, false},
        {"file symbolic link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, false},
        {"plain file", FILE_ATTRIBUTE_NORMAL, false},
        {"nothing there", INVALID_FILE_ATTRIBUTES, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDirectoryLink(c.attributes), c.link) << c.kind;
}

// A tree whose root is itself a link: the link goes, what it points to stays. Skipped where
// links cannot be made (Wine 8), as above.
TEST(DeleteDirTree, RootThatIsADirectoryLinkIsRemovedAsTheLinkAlone)
{
    ScratchDir dir;
    ASSERT_TRUE(CreateDirectoryA((dir / "outside").c_str(), nullptr));
    writeFile(dir / "outside\\keep.txt", "keep");
    CreateSymbolicLinkA((dir / "link").c_str(), (dir / "outside").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    if (!isDirectoryLink(attributes(dir / "link")))
        GTEST_SKIP() << "this system does not create directory links";
    EXPECT_EQ(deleteDirTree(dir / "link\\"), 0);
    EXPECT_FALSE(exists(dir / "link"));
    EXPECT_EQ(readFile(dir / "outside\\keep.txt"), "keep");
}

// A file released while the attempts run is deleted by a later attempt.
TEST(DeleteFileRetrying, KeepsTryingUntilTheFileIsReleased)
{
    ScratchDir dir;
    const std::string path = dir / "engine.scr";
    writeFile(path, "busy");
    auto lock = std::make_unique<LockedFile>(path);
    ASSERT_TRUE(lock->locked());
    ASSERT_EQ(deleteFileRetrying(path, 1), kResultSaverInUse);
    std::thread releaser([&lock] {
        Sleep(50);
        lock.reset();
    });
    // Enough attempts to outlast the 50 ms many times over (one failed attempt takes well under 1 ms).
    const int32_t result = deleteFileRetrying(path, 2000000);
    releaser.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(exists(path));
}

TEST(CreateDirectoryTree, CreatesEveryMissingParent)
{
    ScratchDir dir;
    createDirectoryTree(dir / "one\\two\\three\\");
    EXPECT_TRUE(isDirectory(dir / "one\\two\\three"));
    createDirectoryTree(dir / "one\\two\\four");
    EXPECT_TRUE(isDirectory(dir / "one\\two\\four"));
    createDirectoryTree(dir / "one\\two\\three\\"); // existing: nothing changes, no failure
    EXPECT_TRUE(isDirectory(dir / "one\\two\\three"));
}

TEST(CreateDirectoryTree, StopsAtAFileAndAtAMissingDrive)
{
    ScratchDir dir;
    writeFile(dir / "plain", "file");
    createDirectoryTree(dir / "plain\\sub\\");
    EXPECT_FALSE(exists(dir / "plain\\sub"));
    EXPECT_EQ(readFile(dir / "plain"), "file");

    // Find a drive letter that is not mapped; the call must return rather than recurse for ever.
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if (drives & (1u << (letter - 'A'))) continue;
        const std::string path = std::string(1, letter) + ":\\a\\b\\";
        createDirectoryTree(path);
        EXPECT_FALSE(exists(path));
        return;
    }
    FAIL() << "no unmapped drive letter between Q and Y";
}

TEST(CopyFileForced, ReplacesAReadOnlyDestinationAndClearsTheSourceReadOnly)
{
    ScratchDir dir;
    writeFile(dir / "src.txt", "new content");
    writeFile(dir / "dst.txt", "old");
    ASSERT_TRUE(
        SetFileAttributesA((dir / "src.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA((dir / "dst.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(copyFileForced(dir / "src.txt", dir / "dst.txt"));
    EXPECT_EQ(readFile(dir / "dst.txt"), "new content");
    EXPECT_EQ(attributes(dir / "src.txt") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    EXPECT_EQ(readFile(dir / "src.txt"), "new content");
}

TEST(CopyFileForced, CopiesToANewFileAndReportsFailures)
{
    ScratchDir dir;
    writeFile(dir / "src.txt", "abc");
    EXPECT_TRUE(copyFileForced(dir / "src.txt", dir / "new.txt"));
    EXPECT_EQ(readFile(dir / "new.txt"), "abc");
    EXPECT_FALSE(copyFileForced(dir / "missing.txt", dir / "other.txt"));
    EXPECT_FALSE(exists(dir / "other.txt"));
    EXPECT_FALSE(copyFileForced(dir / "src.txt", dir / "nodir\\new.txt"));

    writeFile(dir / "busy.txt", "old");
    LockedFile lock(dir / "busy.txt");
    ASSERT_TRUE(lock.locked());
    EXPECT_FALSE(copyFileForced(dir / "src.txt", dir / "busy.txt"));
}

} // namespace
