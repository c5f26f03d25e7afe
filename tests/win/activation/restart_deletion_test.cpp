// Deletion at restart of what is in use when a tree is removed: the rest goes at once, and what
// stays is marked where the running Windows version keeps such marks (the registry's pending
// renames on the NT family, wininit.ini on 95/98/ME). Run once per Windows version.
#include <gtest/gtest.h>

#include <windows.h>

#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys/restart_deletion.h"
#include "winsys_test_support.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using winsys_test::exists;
using winsys_test::shortPath;
using winsys_test::windowsDir;
using winsys_test::writeFile;

constexpr const char* kSessionManager = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenames = "PendingFileRenameOperations";

// The marks as raw text: the registry value's bytes, or wininit.ini's.
std::optional<std::string> pendingRenames()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::vector<char> data(65536);
    DWORD size = static_cast<DWORD>(data.size());
    const LONG status = RegQueryValueExA(key, kPendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::string(data.data(), size);
}

// Puts back the marks as they were, so the prefix's next start deletes nothing of this test's.
class MarksGuard {
public:
    MarksGuard() : renames_(pendingRenames()), wininitExisted_(exists(wininit_))
    {
        if (wininitExisted_) wininitText_ = winsys_test::readFile(wininit_);
    }
    ~MarksGuard()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            if (renames_) {
                RegSetValueExA(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(renames_->data()),
                               static_cast<DWORD>(renames_->size()));
            } else {
                RegDeleteValueA(key, kPendingRenames);
            }
            RegCloseKey(key);
        }
        if (wininitExisted_) {
            writeFile(wininit_, wininitText_);
        } else {
            DeleteFileA(wininit_.c_str());
        }
    }
    MarksGuard(const MarksGuard&) = delete;
    MarksGuard& operator=(const MarksGuard&) = delete;

private:
    std::string wininit_ = windowsDir() + "wininit.ini";
    std::optional<std::string> renames_;
    bool wininitExisted_;
    std::string wininitText_;
};

TEST(RestartDeletion, WhatIsInUseAndItsDirectoriesAreMarkedTheRestGoesNow)
{
    const MarksGuard guard;
    winsys_test::ScratchDir scratch;
    const std::string root = scratch / "ZQF7\\";
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root + "sub").c_str(), nullptr));
    writeFile(root + "temp.dat", "copy");
    writeFile(root + "impborl.dll", "library");
    writeFile(root + "sub\\busy.exe", "running setup");
    writeFile(root + "sub\\other.txt", "other");
    const std::string busy = root + "sub\\busy.exe";
    const std::string busyShort = shortPath(busy);
    const std::string subShort = shortPath(root + "sub");
    const std::string rootShort = shortPath(root);
    {
        const winsys_test::LockedFile lock(busy);
        ASSERT_TRUE(lock.locked());
        EXPECT_EQ(deleteDirTreeNowOrAtRestart(root), kResultDirRemoveFailed);
    }
    EXPECT_TRUE(exists(busy));
    EXPECT_FALSE(exists(root + "temp.dat"));
    EXPECT_FALSE(exists(root + "impborl.dll"));
    EXPECT_FALSE(exists(root + "sub\\other.txt"));

    if (Win9X()) {
        const std::string text = winsys_test::readFile(windowsDir() + "wininit.ini");
        ASSERT_NE(text.find("[rename]\r\n"), std::string::npos) << text;
        for (const std::string& path : {busyShort, subShort, rootShort.substr(0, rootShort.size() - 1)}) {
            const std::size_t at = text.find("NUL=" + path + "\r\n");
            EXPECT_NE(at, std::string::npos) << path << " in " << text;
            if (at != std::string::npos) EXPECT_GT(at, text.find("[rename]")) << "outside the section";
        }
        EXPECT_LT(text.find("NUL=" + busyShort + "\r\n"), text.find("NUL=" + subShort + "\r\n"))
            << "a directory before its content";
    } else {
        const std::optional<std::string> renames = pendingRenames();
        ASSERT_TRUE(renames.has_value()) << "nothing marked";
        // Each mark is the path (as \??\path) and an empty target.
        const std::size_t file = renames->find("\\??\\" + busy + std::string(1, '\0') + std::string(1, '\0'));
        const std::size_t dir = renames->find("\\??\\" + root.substr(0, root.size() - 1) + std::string(1, '\0') +
                                              std::string(1, '\0'));
        EXPECT_NE(file, std::string::npos);
        EXPECT_NE(dir, std::string::npos);
        EXPECT_LT(file, dir) << "the directory must go after what it holds";
    }
    DeleteFileA(busy.c_str());
}

// The names of the files directly in dir.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// On 95/98/ME the mark goes into wininit.ini, which other programs' pending renames share: they
// are all kept, the new mark joins them at the end of the section, and the text is put in place
// through a file beside it, which is gone afterwards. On the NT family there is nothing to check.
TEST(RestartDeletion, WininitKeepsOtherProgramsLinesAndLeavesNoTemporaryFile)
{
    if (!Win9X()) GTEST_SKIP() << "wininit.ini is used on 95, 98 and ME only";
    const MarksGuard guard;
    winsys_test::ScratchDir scratch;
    const std::string file = scratch / "busy.exe";
    writeFile(file, "busy");
    const std::string wininit = windowsDir() + "wininit.ini";
    const std::string others = "[Settings]\r\nEarlier=1\r\n[rename]\r\nNUL=C:\\OTHER\\OLD.DLL\r\n"
                               "C:\\WINDOWS\\SYSTEM\\NEW.DLL=C:\\WINDOWS\\SYSTEM\\NEW.TMP\r\n[Later]\r\nKeep=yes\r\n";
    writeFile(wininit, others);
    const std::vector<std::string> before = filesIn(windowsDir());

    EXPECT_TRUE(deleteAtRestart(file));

    const std::string line = "NUL=" + shortPath(file) + "\r\n";
    const std::string expected = "[Settings]\r\nEarlier=1\r\n[rename]\r\nNUL=C:\\OTHER\\OLD.DLL\r\n"
                                 "C:\\WINDOWS\\SYSTEM\\NEW.DLL=C:\\WINDOWS\\SYSTEM\\NEW.TMP\r\n" + line +
                                 "[Later]\r\nKeep=yes\r\n";
    EXPECT_EQ(winsys_test::readFile(wininit), expected);
    EXPECT_EQ(filesIn(windowsDir()), before) << "a file was left beside wininit.ini";
}

} // namespace
