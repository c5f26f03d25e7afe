// The shared fixture of the test saver's end-to-end cases, over plain Win32 calls.
#include "saver_fixture.h"

#include "driver.h"
#include "patched_installer.h"
#include "winsys_test_support.h"

using namespace driver;

namespace e2e {

// Collects the names that match ZQF* in the temp folder. As a set, they compare without regard to
// listing order.
std::set<std::string> workDirs(const std::string& temp)
{
    std::set<std::string> dirs;
    for (const std::string& name : listNames(temp + "\\ZQF*")) {
        dirs.insert(name);
    }
    return dirs;
}

SaverFixture::SaverFixture(const std::string& installerPath)
    : installer(fullPath(installerPath)), temp(environment("TEMP"))
{
}

void SaverFixture::SetUp()
{
    // Saved before anything is removed, so that TearDown can write the saver line back as it was.
    savedProfile = profileValue();
    removeInstalledSaver();
    // Taken after the cleanup; expectWorkDirectoryRemoved compares the folder against this
    // snapshot.
    workDirsBefore = workDirs(temp);
}

void SaverFixture::TearDown()
{
    closeReadmeAndUninstall();
    // Puts back the saver line saved in SetUp, whatever the case wrote there.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile.c_str(), "system.ini");
    for (const std::string& file : scratch) {
        DeleteFileA(file.c_str());
    }
}

void SaverFixture::removeInstalledSaver()
{
    winsys_test::removeTree(engine);
    winsys_test::removeTree(dataDir);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
}

void SaverFixture::closeReadmeAndUninstall()
{
    // Waits only when a readme was installed. Otherwise it goes straight on to closing any
    // matching window.
    if (fileExists(dataDir + "readme.txt")) {
        waitForAnyWindow(kReadmeWindow, 10s);
    }
    closeWindowsTitled(kReadmeWindow);
    removeInstalledSaver();
}

std::string SaverFixture::patchedInstaller(const std::string& name,
                                           const std::function<void(format::PackageTable&)>& edit,
                                           std::size_t keepBytes)
{
    const std::string path = temp + "\\" + name;
    EXPECT_TRUE(writePatchedInstaller(installer, path, edit, keepBytes));
    // Recorded so that TearDown deletes the copy.
    scratch.push_back(path);
    return path;
}

void SaverFixture::expectWorkDirectoryRemoved()
{
    // Compares the sets exactly, so a folder added or a folder gone both fail.
    EXPECT_EQ(workDirs(temp), workDirsBefore) << "a work directory was left in TEMP";
}

} // namespace e2e
