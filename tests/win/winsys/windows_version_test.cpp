// The Windows version flags and the Windows 95 family test, checked against the version the
// Wine prefix reports. Run as `winsys_version_tests --windows-version=win98` the program sets
// the prefix's Windows version (HKCU\Software\Wine, value Version), runs itself again as a
// child that checks what the system now reports (a process reads the version when it
// starts), and restores the value. Without that switch it checks the pure classification
// table and that the live flags agree with GetVersionExA.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys_test_support.h"

namespace {

constexpr std::string_view kSwitchArg = "--windows-version=";
constexpr std::string_view kExpectArg = "--expect-version=";

struct VersionRow {
    const char* wineName;
    DWORD platformId;
    DWORD major;
    DWORD minor;
    WindowsVersion flags;
    bool win9x;
};

// What a 64-bit Wine prefix reports for each setting, and the flags that must follow.
const VersionRow kVersions[] = {
    { "win98", 1, 4, 10, { .win98 = true }, true },
    { "nt40", 2, 4, 0, { .winNT = true }, false },
    { "win2k", 2, 5, 0, { .win2000 = true }, false },
    { "winxp", 2, 5, 1, { .winXP = true }, false },
    { "win95", 1, 4, 0, { .win95 = true }, true },
    { "winme", 1, 4, 90, { .winME = true }, true },
    { "win2003", 2, 5, 2, {}, false },
    { "nt351", 2, 3, 51, { .winNT = true }, false },
};

std::optional<VersionRow> expectedRow; // set in the child

std::string describe(const WindowsVersion& v)
{
    std::string text;
    text += v.win95 ? "95 " : "";
    text += v.win98 ? "98 " : "";
    text += v.winME ? "ME " : "";
    text += v.winNT ? "NT " : "";
    text += v.win2000 ? "2000 " : "";
    text += v.winXP ? "XP " : "";
    return text.empty() ? "none" : text;
}

bool sameFlags(const WindowsVersion& a, const WindowsVersion& b)
{
    return describe(a) == describe(b);
}

struct ClassifyCase {
    DWORD platformId, major, minor;
    WindowsVersion flags;
};

class ClassifyWindowsVersion : public ::testing::TestWithParam<ClassifyCase> { };

TEST_P(ClassifyWindowsVersion, SetsAtMostTheOneMatchingFlag)
{
    const ClassifyCase& c = GetParam();
    const WindowsVersion flags = classifyWindowsVersion(c.platformId, c.major, c.minor);
    EXPECT_EQ(describe(flags), describe(c.flags))
        << "platform " << c.platformId << " version " << c.major << "." << c.minor;
}

INSTANTIATE_TEST_SUITE_P(Table, ClassifyWindowsVersion,
    ::testing::Values(ClassifyCase { 1, 4, 0, { .win95 = true } },
        ClassifyCase { 1, 4, 10, { .win98 = true } }, ClassifyCase { 1, 4, 90, { .winME = true } },
        ClassifyCase { 1, 4, 3, {} }, ClassifyCase { 1, 5, 0, {} }, ClassifyCase { 1, 3, 10, {} },
        ClassifyCase { 2, 4, 0, { .winNT = true } }, ClassifyCase { 2, 3, 51, { .winNT = true } },
        ClassifyCase { 2, 5, 0, { .win2000 = true } }, ClassifyCase { 2, 5, 1, { .winXP = true } },
        ClassifyCase { 2, 5, 2, {} }, ClassifyCase { 2, 6, 0, {} }, ClassifyCase { 2, 10, 0, {} },
        ClassifyCase { 0, 3, 10, {} }, ClassifyCase { 3, 4, 0, {} }));

TEST(RunningSystem, FlagsAndWin9XAgreeWithWhatTheSystemReports)
{
    const OSVERSIONINFOA info = winsys_test::systemVersion();
    EXPECT_TRUE(sameFlags(getWindowsVersion(),
        classifyWindowsVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion)));
    EXPECT_EQ(Win9X(), info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS);
}

TEST(SwitchedSystem, FlagsMatchTheVersionThePrefixWasSetTo)
{
    if (!expectedRow) GTEST_SKIP() << "runs only as the child of --windows-version=";
    const VersionRow& row = *expectedRow;
    const OSVERSIONINFOA info = winsys_test::systemVersion();
    // First prove the switch took effect, then judge the flags.
    ASSERT_EQ(info.dwPlatformId, row.platformId) << row.wineName;
    ASSERT_EQ(info.dwMajorVersion, row.major) << row.wineName;
    ASSERT_EQ(info.dwMinorVersion, row.minor) << row.wineName;
    EXPECT_EQ(describe(getWindowsVersion()), describe(row.flags)) << row.wineName;
    EXPECT_EQ(Win9X(), row.win9x) << row.wineName;
}

// The work directory on every version: plain on the 95 family, with its access list on the NT
// family (without SE_DACL_PROTECTED on NT 4); each call makes a new directory.
TEST(SwitchedSystem, WorkDirectoryIsMadeNewUnderTheVersion)
{
    winsys_test::ScratchDir temp;
    const winsys_test::ScopedEnv env("TEMP", temp.path().c_str());
    const UniqueDirResult first = makeUniqueTempDir("ZQF");
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.path, temp / "ZQF1\\");
    EXPECT_TRUE(winsys_test::isDirectory(temp / "ZQF1"));
    const UniqueDirResult second = makeUniqueTempDir("ZQF");
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.path, temp / "ZQF2\\");
    winsys_test::writeFile(second.path + "temp.dat", "copy");
    EXPECT_EQ(winsys_test::readFile(second.path + "temp.dat"), "copy") << "the directory cannot be used";
}

const VersionRow* findRow(std::string_view name)
{
    for (const VersionRow& row : kVersions) {
        if (name == row.wineName) return &row;
    }
    return nullptr;
}

int switchAndCheck(std::string_view version)
{
    if (findRow(version) == nullptr) {
        std::fprintf(stderr, "unknown Windows version '%.*s'; known:", static_cast<int>(version.size()),
            version.data());
        for (const VersionRow& row : kVersions)
            std::fprintf(stderr, " %s", row.wineName);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const winsys_test::PrefixVersion switched { std::string(version) };
    if (!switched.set()) {
        std::fprintf(stderr, "cannot set HKCU\\Software\\Wine\\Version\n");
        return 1;
    }
    std::fflush(stdout);
    return winsys_test::runSelf(
        std::string(kExpectArg) + std::string(version) + " --gtest_filter=SwitchedSystem.*:RunningSystem.*");
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(kSwitchArg)) return switchAndCheck(arg.substr(kSwitchArg.size()));
        if (arg.starts_with(kExpectArg)) {
            const VersionRow* row = findRow(arg.substr(kExpectArg.size()));
            if (row == nullptr) return 2;
            expectedRow = *row;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
