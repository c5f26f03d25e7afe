// The version policy: the decision table, the Windows kinds, the NT 4.0 refusal and the removal
// of an old player's files.
#include "flash/QLX_FlashUtils.h"

#include "base/result_codes.h"
#include "flash_test_support.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using winsys_test::ScratchDir;

// One row: what detection found, which required version index applies, whether the package carries
// a player, and the expected result, update flag and update kind.
struct DecisionCase {
    const char* label;
    bool found;
    std::int32_t major, release;
    int index;
    bool carries;
    std::int32_t result;
    bool update;
    FlashUpdateKind kind;
};

TEST(FlashDecision, Table)
{
    using K = FlashUpdateKind;
    // A missing player is a clean install only when one is carried; a lower major is a major
    // update and a lower release on the same major a release update; release 0 on a matching major
    // counts as current, and a higher major passes whatever its release.
    const DecisionCase cases[] = {
        {"none, carried", false, 0, 0, 1, true, result::ok, true, K::cleanInstall},
        {"none, not carried", false, 0, 0, 1, false, result::flashRequired, false, K::none},
        {"7.0.19 for 8.0.22, carried", true, 7, 19, 1, true, result::ok, true, K::majorUpdate},
        {"7.0.19 for 8.0.22, not carried", true, 7, 19, 1, false, result::flashRequired, false, K::none},
        {"8.0.15 for 8.0.22, carried", true, 8, 15, 1, true, result::ok, true, K::releaseUpdate},
        {"8.0.15 for 8.0.22, not carried", true, 8, 15, 1, false, result::flashRequired, false, K::none},
        {"8.0.22 for 8.0.22", true, 8, 22, 1, true, result::ok, false, K::none},
        {"8 without release for 8.0.22", true, 8, 0, 1, false, result::ok, false, K::none},
        {"9.0.0 for 8.0.22", true, 9, 0, 1, true, result::ok, false, K::none},
        {"9.0.1 for 8.0.22", true, 9, 1, 1, false, result::ok, false, K::none},
        {"7.0.19 for 7.0.19", true, 7, 19, 0, false, result::ok, false, K::none},
        {"7.0.14 for 7.0.19, carried", true, 7, 14, 0, true, result::ok, true, K::releaseUpdate},
        {"6.0.79 for 7.0.19, carried", true, 6, 79, 0, true, result::ok, true, K::majorUpdate},
    };
    for (const DecisionCase& c : cases) {
        // requiredFlashVersions[0] is 7.0.19 and [1] is 8.0.22, as the row labels show.
        const FlashDecision d = decideFlashUpdate(c.found, c.major, c.release, requiredFlashVersions[c.index], c.carries);
        EXPECT_EQ(d.result, c.result) << c.label;
        EXPECT_EQ(d.updateNeeded, c.update) << c.label;
        EXPECT_EQ(d.kind, c.kind) << c.label;
    }
}

TEST(WindowsKind, Table)
{
    const struct {
        DWORD platform, major, minor;
        const char* servicePack;
        int kind;
    } cases[] = {
        {1, 4, 0, "", 0}, {1, 4, 0, " B", 0}, {1, 4, 10, "", 1}, {1, 4, 10, " A ", 2}, {1, 4, 10, "A", 1},
        {1, 4, 90, "", 3}, {1, 4, 3, "", -1}, {2, 3, 51, "", 4}, {2, 4, 0, "Service Pack 6", 4},
        {2, 5, 0, "", 5}, {2, 5, 1, "Service Pack 2", 6}, {2, 5, 2, "", -1}, {2, 6, 0, "", -1}, {0, 3, 10, "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyWindowsKind(c.platform, c.major, c.minor, c.servicePack), c.kind)
            << c.platform << " " << c.major << "." << c.minor << " '" << c.servicePack << "'";
}

// Run by --windows-version=NAME in a child under that version.
TEST(SwitchedWindows, KindAndTheNt4Refusal)
{
    // The expected version is empty in a normal run, so the test skips unless it was started as
    // the child for one named version.
    const std::string& version = winsys_test::expectedWindowsVersion();
    if (version.empty()) GTEST_SKIP() << "runs only as the child of --windows-version=";
    const struct {
        const char* name;
        int kind;
    } kinds[] = {{"win98", 2}, {"nt40", 4}, {"win2k", 5}, {"winxp", 6}, {"win2003", -1}};
    // Only the entry matching the child's version is checked before returning; a name with no
    // entry reaches FAIL.
    for (const auto& k : kinds) {
        if (version != k.name) continue;
        EXPECT_EQ(getWindowsKind(), k.kind) << version;
        const bool nt4 = k.kind == 4;
        // Only kind 4 refuses the version 8 installer; version 7 is allowed on every listed kind.
        EXPECT_EQ(verifyFlashAXInstallerCanRunOnThisMachine(8), nt4 ? result::notForWindowsNt : result::ok) << version;
        EXPECT_EQ(verifyFlashAXInstallerCanRunOnThisMachine(7), result::ok) << version;
        return;
    }
    FAIL() << "no expectation for " << version;
}

TEST(OldPlayerFiles, RemovedUnlessLocked)
{
    const flash_test::FlashStateGuard guard;
    const ScratchDir system;
    // Old player files are looked for under the scratch system directory.
    installPaths().SystemDir = system.path();
    CreateDirectoryA((system / "Macromed").c_str(), nullptr);
    CreateDirectoryA((system / "Macromed\\Flash").c_str(), nullptr);
    const std::string ocx = system / "Macromed\\Flash\\Flash.ocx";
    const std::string swflash = system / "Macromed\\Flash\\swflash.ocx";

    // false here means nothing was left behind; with no files at all, the same holds.
    EXPECT_FALSE(removeOldFlashPlugInFiles()) << "no files: nothing to remove";

    winsys_test::writeFile(ocx, "old");
    winsys_test::writeFile(swflash, "old");
    // A read-only file is still removed, so read-only does not count as locked.
    SetFileAttributesA(swflash.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(removeOldFlashPlugInFiles());
    EXPECT_FALSE(winsys_test::exists(ocx));
    EXPECT_FALSE(winsys_test::exists(swflash));

    winsys_test::writeFile(swflash, "old");
    {
        const winsys_test::LockedFile inUse(swflash);
        ASSERT_TRUE(inUse.locked());
        // true reports a file that could not be removed because another handle holds it open.
        EXPECT_TRUE(removeOldFlashPlugInFiles()) << "only swflash.ocx exists, and it is in use";
    }
    // The file is still there after the lock is released.
    EXPECT_TRUE(winsys_test::exists(swflash));
}

} // namespace
