// The system state the end-to-end cases of the test saver "Coral Aquarium" share: where it is
// installed, what it must leave, and a fixture that removes it before and after each case and puts
// back system.ini's saver line.
#pragma once

#include "package_format.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace e2e {

inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Coral Aquarium";
inline constexpr char kReadmeWindow[] = "readme.txt - Notepad";

using winsys_test::profileValue;
using winsys_test::systemDir;
std::set<std::string> workDirs(const std::string& temp); // the ZQFn work directories in temp

class SaverFixture : public ::testing::Test {
protected:
    explicit SaverFixture(const std::string& installerPath);

    void SetUp() override;
    void TearDown() override;

    void removeInstalledSaver();
    // An installed readme was also opened; Notepad may still be on its way, and one left running
    // would outlive the test.
    void closeReadmeAndUninstall();
    // A copy of the test installer with its entry table changed by edit (see writePatchedInstaller).
    std::string patchedInstaller(const std::string& name, const std::function<void(format::PackageTable&)>& edit,
                                 std::size_t keepBytes = 0);
    void expectWorkDirectoryRemoved();

    const std::string installer;
    const std::string temp;
    const std::string system = systemDir();
    const std::string engine = system + "Coral Aquarium.scr";
    const std::string dataDir = system + "Coral Aquarium dir\\";
    std::string savedProfile;
    std::set<std::string> workDirsBefore;
    std::vector<std::string> scratch;
};

} // namespace e2e
