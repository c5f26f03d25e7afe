// Work directory files held from their writing to the clean-up: held only when unchanged, and
// while held nobody else may write, delete or rename them, while reading still works.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "checksum_trailer.h"
#include "winsys/work_file_holds.h"
#include "winsys_test_support.h"

namespace {

using winsys_test::exists;
using winsys_test::ScratchDir;
using winsys_test::writeFile;

// The expected size and CRC for holdUnchangedWorkFile are derived from this text.
const std::string kContent = "the library as it was written";
constexpr std::size_t kLibrarySlot = 1;
// The two slots are distinct indexes, so their holds are independent.
constexpr std::size_t kCopySlot = 0;

std::uint32_t crcOf(const std::string& text)
{
    // The CRC covers the text's bytes exactly as they are written to the file.
    return format::crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The error of an open with the given access and sharing; 0 when it opened.
DWORD openError(const std::string& path, DWORD access, DWORD share)
{
    // OPEN_EXISTING ensures that no file is ever created by this probe.
    HANDLE file = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return 0;
}

class WorkFileHolds : public ::testing::Test {
protected:
    // Releasing every hold lets ScratchDir's destructor, which runs after TearDown, remove the
    // files.
    void TearDown() override { releaseWorkFiles(); }
    ScratchDir dir;
    // dir is declared first, so it is constructed before path is built from it.
    const std::string path = dir / "impborl.dll";
};

TEST_F(WorkFileHolds, HeldFileCannotBeWrittenDeletedOrReplacedButCanBeRead)
{
    writeFile(path, kContent);
    ASSERT_TRUE(holdUnchangedWorkFile(kLibrarySlot, path, kContent.size(), crcOf(kContent)));

    // The opener shares everything, so any refusal comes from the hold's share mode.
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    EXPECT_EQ(openError(path, GENERIC_WRITE, all), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "opened for writing";
    EXPECT_EQ(openError(path, DELETE, all), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "opened for deletion";
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    writeFile(dir / "planted.dll", "planted");
    // Replacing the held file by moving another one onto it must fail, as must moving it away.
    EXPECT_FALSE(MoveFileExA((dir / "planted.dll").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileA(path.c_str(), (dir / "aside.dll").c_str()));
    EXPECT_EQ(winsys_test::readFile(path), kContent);
    // This open can succeed only if the hold itself has no write access.
    EXPECT_EQ(openError(path, GENERIC_READ, FILE_SHARE_READ), 0u) << "a reader sharing only reading";

    releaseWorkFiles();
    // After release, the file can be deleted again.
    EXPECT_TRUE(DeleteFileA(path.c_str())) << GetLastError();
}

TEST_F(WorkFileHolds, ChangedOrBusyFileIsNotHeld)
{
    struct Case {
        const char* change;
        std::string content;      // what is in the file when it is checked
        bool openForWriting;      // another program has it open for writing then
    };
    const Case cases[] = {
        {"one byte changed", "the library as it was wrItten", false},
        {"grown", kContent + "!", false},
        {"cut short", kContent.substr(0, kContent.size() - 1), false},
        {"emptied", "", false},
        {"unchanged but open for writing elsewhere", kContent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        writeFile(path, c.content);
        // The writer shares reading and writing but not deletion. The hold must still refuse the
        // file because it is open for writing.
        HANDLE writer = c.openForWriting ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                         : INVALID_HANDLE_VALUE;
        // Size and CRC are always those of kContent, so every changed file fails to match.
        EXPECT_FALSE(holdUnchangedWorkFile(kLibrarySlot, path, kContent.size(), crcOf(kContent)));
        // The writer is closed first, so the delete below depends only on whether a hold remains.
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_TRUE(DeleteFileA(path.c_str())) << "held after all";
    }
    // The last case deleted the file, so this checks a path that does not exist.
    EXPECT_FALSE(holdUnchangedWorkFile(kLibrarySlot, path, kContent.size(), crcOf(kContent))) << "a missing file";
}

// A slot's file written anew is held anew: the slot's earlier hold is let go, the others stay.
TEST_F(WorkFileHolds, HoldingASlotAgainLetsOnlyItsEarlierHoldGo)
{
    const std::string copy = dir / "temp.dat";
    writeFile(copy, "copy");
    // Sharing only reading makes this handle, once held, block deletion of the copy.
    HANDLE writer = CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // The test never closes writer itself. The copy becomes deletable only after releaseWorkFiles.
    holdWorkFile(kCopySlot, writer);
    writeFile(path, kContent);
    ASSERT_TRUE(holdUnchangedWorkFile(kLibrarySlot, path, kContent.size(), crcOf(kContent)));

    const std::string renamed = dir / "impborl2.dll";
    writeFile(renamed, "second");
    // 6 is the length of "second".
    ASSERT_TRUE(holdUnchangedWorkFile(kLibrarySlot, renamed, 6, crcOf("second")));
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the slot's earlier file is still held";
    EXPECT_FALSE(DeleteFileA(renamed.c_str()));
    EXPECT_FALSE(DeleteFileA(copy.c_str())) << "another slot's file was let go";
    EXPECT_EQ(winsys_test::readFile(renamed), "second") << "the holder itself shares reading";

    // Only slot 1 is released, so the copy in slot 0 stays protected until releaseWorkFiles.
    releaseWorkFile(kLibrarySlot);
    EXPECT_TRUE(DeleteFileA(renamed.c_str()));
    EXPECT_FALSE(DeleteFileA(copy.c_str()));
    releaseWorkFiles();
    EXPECT_TRUE(DeleteFileA(copy.c_str()));
    EXPECT_FALSE(exists(copy));
}

} // namespace
