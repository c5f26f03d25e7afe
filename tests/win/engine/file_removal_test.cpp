// Removing the data directory: its root checked before any walk, only a directory holding
// saver.dat taken for the saver's, and files in use left for the restart.
#include "file_removal.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Wine 8 cannot create a junction (mklink /J fails) and shows a Unix symbolic link as a plain
// directory, so the decision is tested on the attributes Windows gives such a root.
TEST(FileRemoval, TheRootIsWalkedOnlyWhenItIsAPlainDirectory)
{
    using engine::RootAction;
    // Each row pairs attributes as GetFileAttributes could report them with the action expected
    // for them; what names the row when it fails.
    const struct {
        DWORD attributes;
        RootAction action;
        const char* what;
    } cases[] = {
        {INVALID_FILE_ATTRIBUTES, RootAction::missing, "nothing there"},
        {FILE_ATTRIBUTE_DIRECTORY, RootAction::walk, "a directory"},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, RootAction::walk,
         "a read-only hidden directory"},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, RootAction::removeLink,
         "a junction, directory symbolic link or mount point"},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN,
         RootAction::removeLink, "a hidden system junction"},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, RootAction::removeLink,
         "a directory symbolic link as mklink /D makes it"},
        {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, RootAction::removeLink, "a file symbolic link"},
        {FILE_ATTRIBUTE_ARCHIVE, RootAction::leave, "a file"},
        {FILE_ATTRIBUTE_NORMAL, RootAction::leave, "a plain file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::rootAction(c.attributes), c.action) << c.what;
    }
}

// Each test gets a fresh, empty directory under TEMP as root_. The session manager's
// PendingFileRenameOperations value is saved first and put back afterwards, because a file in use
// gets marked there.
class DataDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = {};
        ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
        // root_ keeps its trailing backslash so that names can be appended directly; clear()
        // strips it again for RemoveDirectoryA.
        root_ = std::string(temp) + "Removal Test dir\\";
        // Anything left by an earlier run is cleared first, since CreateDirectoryA fails on a
        // directory that already exists.
        clear(root_);
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
        // The value is saved before any test marks a file, so TearDown can put back exactly what
        // was there.
        savedPending_ = pending();
    }
    void TearDown() override
    {
        clear(root_);
        restorePending();
    }

    static void write(const std::string& path)
    {
        // CREATE_ALWAYS replaces any earlier file; each file holds one byte, and a failed write is
        // not checked.
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        WriteFile(file, "x", 1, &written, nullptr);
        CloseHandle(file);
    }
    static bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Depth first: dir must end in a backslash, every entry but "." and ".." goes, and then dir
    // itself. A failed delete is passed over quietly, and so is a dir that does not exist.
    static void clear(const std::string& dir)
    {
        WIN32_FIND_DATAA entry{};
        const HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
        if (listing != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = entry.cFileName;
                if (name == "." || name == "..") continue;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    clear(dir + name + "\\");
                } else {
                    DeleteFileA((dir + name).c_str());
                }
            } while (FindNextFileA(listing, &entry));
            FindClose(listing);
        }
        // Drops the trailing backslash, so "...\Removal Test dir\" is removed as "...\Removal Test
        // dir".
        RemoveDirectoryA(dir.substr(0, dir.size() - 1).c_str());
    }

    // The session manager's list: what this test marks is taken out again.
    static std::vector<char> pending()
    {
        // An empty result means no value could be read: no key, no value, or a size of zero.
        std::vector<char> value;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
        DWORD size = 0;
        // The first query passes no buffer and only learns the size; the second query reads into a
        // buffer of that size.
        if (RegQueryValueExA(key, kPending, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
            value.resize(size);
            RegQueryValueExA(key, kPending, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
        }
        RegCloseKey(key);
        return value;
    }
    void restorePending() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        // An empty saved list means there was no value before the test, so whatever the test added
        // is deleted.
        if (savedPending_.empty()) {
            RegDeleteValueA(key, kPending);
        } else {
            // The saved bytes go back unchanged as REG_MULTI_SZ, including their terminating
            // nulls.
            RegSetValueExA(key, kPending, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(savedPending_.data()),
                           static_cast<DWORD>(savedPending_.size()));
        }
        RegCloseKey(key);
    }

    static constexpr char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
    static constexpr char kPending[] = "PendingFileRenameOperations";
    std::string root_;
    std::vector<char> savedPending_;
};

TEST_F(DataDirectory, WithoutSaverDatItIsNotTheSaversAndStays)
{
    write(root_ + "holiday.jpg");
    const engine::TreeRemoval result = engine::removeDataDirectory(root_);
    EXPECT_FALSE(result.ours);
    EXPECT_FALSE(result.gone);
    EXPECT_TRUE(exists(root_ + "holiday.jpg"));
}

// saver.dat in the root alone marks the directory as the saver's; the subfolder "more" goes too.
TEST_F(DataDirectory, WithSaverDatItGoesWithItsFolders)
{
    write(root_ + "saver.dat");
    write(root_ + "a.jpg");
    ASSERT_TRUE(CreateDirectoryA((root_ + "more").c_str(), nullptr));
    write(root_ + "more\\saver.dat");
    write(root_ + "more\\b.jpg");
    const engine::TreeRemoval result = engine::removeDataDirectory(root_);
    EXPECT_TRUE(result.ours);
    EXPECT_TRUE(result.gone);
    EXPECT_TRUE(result.atRestart.empty());
    EXPECT_TRUE(result.remaining.empty());
    EXPECT_FALSE(exists(root_));
}

// Held open without sharing deletion, as a running viewer may: marked for the restart, and
// saver.dat kept, so that the next uninstall still knows the directory as the saver's.
TEST_F(DataDirectory, AFileInUseIsLeftForTheRestartAndSaverDatStays)
{
    write(root_ + "saver.dat");
    write(root_ + "a.jpg");
    write(root_ + "b.jpg");
    const std::string held = root_ + "b.jpg";
    // FILE_SHARE_READ without FILE_SHARE_DELETE makes deleting b.jpg fail while this handle is
    // open.
    const HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    const engine::TreeRemoval first = engine::removeDataDirectory(root_);
    // Closed only after the first removal, so that the second one can delete b.jpg.
    CloseHandle(open);
    EXPECT_TRUE(first.ours);
    EXPECT_FALSE(first.gone);
    ASSERT_EQ(first.atRestart, std::vector<std::string>{held});
    EXPECT_TRUE(first.remaining.empty());
    EXPECT_FALSE(exists(root_ + "a.jpg"));
    EXPECT_TRUE(exists(root_ + "saver.dat"));
    const std::vector<char> marked = pending();
    std::string names(marked.begin(), marked.end());
    // Both sides are lowered and searched as a substring, so a difference in case, or text the
    // list keeps around the path, does not hide the entry.
    CharLowerBuffA(names.data(), static_cast<DWORD>(names.size()));
    std::string lowerHeld = held;
    CharLowerBuffA(lowerHeld.data(), static_cast<DWORD>(lowerHeld.size()));
    EXPECT_NE(names.find(lowerHeld), std::string::npos) << "not marked for deletion at restart";

    // With nothing held any longer, the second run removes the rest, saver.dat included.
    const engine::TreeRemoval second = engine::removeDataDirectory(root_);
    EXPECT_TRUE(second.ours);
    EXPECT_TRUE(second.gone);
    EXPECT_FALSE(exists(root_));
}

TEST_F(DataDirectory, AFileInTheRootsPlaceIsLeft)
{
    clear(root_);
    // The same name without the trailing backslash, made into a plain file where the directory
    // was.
    const std::string file = root_.substr(0, root_.size() - 1);
    write(file);
    const engine::TreeRemoval result = engine::removeDataDirectory(root_);
    EXPECT_FALSE(result.ours);
    EXPECT_TRUE(exists(file));
    // The test deletes the file itself, since the clear() in TearDown treats root_ as a directory
    // and leaves a file standing.
    DeleteFileA(file.c_str());
}

} // namespace
