// The work directory's files while the installer waits at its window: the copy it checked and
// reads the package from again, and the library it loads, are held so that another program can
// neither write, delete nor replace them, though it can still read them; the install then
// completes and the work directory goes.
#include "installer_window_fixture.h"

#include <fstream>
#include <optional>
#include <set>

using namespace window_e2e;

namespace {

// The error of an open with the given access and sharing; 0 when it opened.
DWORD openError(const std::string& path, DWORD access, DWORD share)
{
    HANDLE file = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// The whole file, read by a reader that shares what it is given; nothing when it cannot open it.
std::optional<std::string> readShared(const std::string& path, DWORD share)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    const BOOL ok = ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
    CloseHandle(file);
    if (!ok || got != content.size())
        return std::nullopt;
    return content;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST_F(InstallerWindow, CheckedWorkFilesCannotBeChangedWhileTheInstallerWaits)
{
    const std::string planted = temp + "\\e2e-planted.dll";
    {
        std::ofstream(planted, std::ios::binary) << "planted";
    }
    scratch.push_back(planted);
    Process process(installer);
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    std::string work;
    for (const std::string& dir : e2e::workDirs(temp)) {
        if (!workDirsBefore.contains(dir))
            work = temp + "\\" + dir + "\\";
    }
    ASSERT_FALSE(work.empty()) << "no new work directory in " << temp;

    const std::vector<char> installerBytes = readFile(installer);
    for (const char* name : {"temp.dat", "impborl.dll"}) {
        SCOPED_TRACE(name);
        const std::string path = work + name;
        EXPECT_EQ(openError(path, GENERIC_WRITE, kShareAll), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(openError(path, DELETE, kShareAll), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        SetLastError(0);
        EXPECT_FALSE(DeleteFileA(path.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(MoveFileExA(planted.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_FALSE(MoveFileA(path.c_str(), (path + ".aside").c_str()));
        const std::optional<std::string> content = readShared(path, kShareAll);
        ASSERT_TRUE(content.has_value()) << "a reader sharing writing cannot read it";
        EXPECT_NE(*content, "planted");
        if (std::string(name) == "temp.dat")
            EXPECT_EQ(*content, std::string(installerBytes.begin(), installerBytes.end()));
    }
    EXPECT_TRUE(readShared(work + "impborl.dll", FILE_SHARE_READ).has_value()) << "a reader sharing only reading";

    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    const InstallWatch watch = watchInstall(process, window, {ui::dialogCaption(ui::DialogKind::confirmation)});
    ASSERT_NE(watch.question, nullptr) << "no control panel question; statuses: "
                                       << ::testing::PrintToString(watch.statuses);
    ASSERT_TRUE(pressButton(watch.question, IDNO));
    EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    expectInstalled();
    expectWorkDirectoryRemoved();
    EXPECT_FALSE(directoryExists(work));
    closeReadmeAndUninstall();
}

} // namespace
