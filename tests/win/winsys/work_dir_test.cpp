// The unique work directory under TEMP and the start-up path values, with TEMP pointed at a
// directory each test makes.
#include <gtest/gtest.h>

#include <string>

#include "winsys/QLX_FileUtils.h"
#include "winsys/install_paths.h"
#include "winsys_test_support.h"

namespace {

using winsys_test::exists;
using winsys_test::isDirectory;
using winsys_test::readFile;
using winsys_test::ScopedEnv;
using winsys_test::ScratchDir;
using winsys_test::writeFile;

std::string withoutBackslash(std::string dir)
{
    // This assumes a trailing backslash, as ScratchDir::path always gives.
    dir.pop_back();
    return dir;
}

// The parameter is true when TEMP keeps its trailing backslash.
class WorkDir : public ::testing::TestWithParam<bool> { };

TEST_P(WorkDir, TempWithOrWithoutFinalBackslashGivesZQF1)
{
    ScratchDir temp;
    const std::string value = GetParam() ? temp.path() : withoutBackslash(temp.path());
    ScopedEnv env("TEMP", value.c_str());
    const UniqueDirResult made = makeUniqueTempDir("ZQF");
    EXPECT_EQ(made.result, 0);
    // Both forms of TEMP must give a single separator, with numbering starting at 1.
    EXPECT_EQ(made.path, temp / "ZQF1\\");
    EXPECT_TRUE(isDirectory(temp / "ZQF1"));
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(TrailingBackslash, WorkDir, ::testing::Bool());

TEST(WorkDir, LeftOverDirectoriesAreSkippedAndKept)
{
    ScratchDir temp;
    ASSERT_TRUE(CreateDirectoryA((temp / "ZQF1").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((temp / "ZQF2").c_str(), nullptr));
    // A file inside ZQF1 shows that left-over content is not touched.
    writeFile(temp / "ZQF1\\old.dat", "old");
    ScopedEnv env("TEMP", temp.path().c_str());
    const UniqueDirResult made = makeUniqueTempDir("ZQF");
    EXPECT_EQ(made.result, 0);
    // ZQF1 and ZQF2 are taken, so the first free number is 3.
    EXPECT_EQ(made.path, temp / "ZQF3\\");
    EXPECT_TRUE(isDirectory(temp / "ZQF3"));
    EXPECT_EQ(readFile(temp / "ZQF1\\old.dat"), "old");
    EXPECT_TRUE(isDirectory(temp / "ZQF2"));
}

TEST(WorkDir, APlainFileNamedZQF1IsSkipped)
{
    ScratchDir temp;
    // A plain file occupies the name just as a directory would.
    writeFile(temp / "ZQF1", "not a directory");
    ScopedEnv env("TEMP", temp.path().c_str());
    const UniqueDirResult made = makeUniqueTempDir("ZQF");
    EXPECT_EQ(made.result, 0);
    EXPECT_EQ(made.path, temp / "ZQF2\\");
    EXPECT_EQ(readFile(temp / "ZQF1"), "not a directory");
}

TEST(WorkDir, SuccessiveCallsNumberOnAndNoLeadingZeros)
{
    ScratchDir temp;
    for (int n = 1; n <= 9; ++n)
        ASSERT_TRUE(CreateDirectoryA((temp / ("ZQF" + std::to_string(n))).c_str(), nullptr));
    ScopedEnv env("TEMP", temp.path().c_str());
    // ZQF1 to ZQF9 exist, so the next is ZQF10, not ZQF010. The following call gives 11 because
    // ZQF10 now exists, and the prefix "Other" counts from 1 on its own.
    EXPECT_EQ(makeUniqueTempDir("ZQF").path, temp / "ZQF10\\");
    EXPECT_EQ(makeUniqueTempDir("ZQF").path, temp / "ZQF11\\");
    EXPECT_EQ(makeUniqueTempDir("Other").path, temp / "Other1\\");
}

TEST(WorkDir, MissingTempFailsWithPathNotFound)
{
    ScratchDir temp;
    // The missing path is nested, so the check on "does" shows that no parent directories are
    // created.
    const std::string missing = temp / "does\\not\\exist";
    ScopedEnv env("TEMP", missing.c_str());
    const UniqueDirResult made = makeUniqueTempDir("ZQF");
    EXPECT_EQ(made.result, static_cast<int32_t>(ERROR_PATH_NOT_FOUND));
    // On failure, the path is TEMP\prefix with no number and no trailing backslash.
    EXPECT_EQ(made.path, missing + "\\ZQF");
    EXPECT_FALSE(exists(temp / "does"));
}

// All 1000 names taken by directories: no creation was even tried, so the system has no
// error to give; the failure must still not look like success.
TEST(WorkDir, AllThousandNamesTakenIsAFailure)
{
    ScratchDir temp;
    for (int n = 1; n <= 1000; ++n) {
        ASSERT_TRUE(CreateDirectoryA((temp / ("ZQF" + std::to_string(n))).c_str(), nullptr));
    }
    ScopedEnv env("TEMP", temp.path().c_str());
    // The last error is cleared, so a result taken from a stale error value would read as success
    // and be caught.
    SetLastError(0);
    const UniqueDirResult made = makeUniqueTempDir("ZQF");
    EXPECT_EQ(made.result, static_cast<int32_t>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(made.path, temp / "ZQF");
    // The search stops at 1000 names and does not go beyond.
    EXPECT_FALSE(exists(temp / "ZQF1001"));
}

// Unset or empty TEMP would put the work directory into the root of the current drive;
// the system's temporary directory (here from TMP) is used instead.
TEST(WorkDir, UnsetOrEmptyTempFallsBackToTheSystemTemporaryDirectory)
{
    ScratchDir tmp;
    // GetTempPath consults TMP before TEMP, so pointing TMP here pins the fallback to this
    // directory.
    ScopedEnv tmpEnv("TMP", tmp.path().c_str());
    // nullptr removes TEMP, and "" sets it to an empty value.
    for (const char* value : { static_cast<const char*>(nullptr), "" }) {
        ScopedEnv env("TEMP", value);
        const UniqueDirResult made = makeUniqueTempDir("ZQF");
        EXPECT_EQ(made.result, 0);
        // rfind(prefix, 0) == 0 checks that the path starts with TMP's directory.
        EXPECT_EQ(made.path.rfind(tmp.path(), 0), 0u) << made.path;
        EXPECT_TRUE(isDirectory(made.path));
    }
}

TEST(SystemDirs, WindowsDirComesFromWINDIRWithFinalBackslash)
{
    {
        ScopedEnv env("WINDIR", "C:\\windows");
        EXPECT_EQ(getWindowsDir(), "C:\\windows\\");
    }
    {
        // A value that already ends in a backslash must not get a second one.
        ScopedEnv env("WINDIR", "D:\\Win98\\");
        EXPECT_EQ(getWindowsDir(), "D:\\Win98\\");
    }
    char system[MAX_PATH] = {};
    // The system's answer is read before WINDIR is removed, because with WINDIR unset
    // getWindowsDir must match it.
    GetWindowsDirectoryA(system, MAX_PATH);
    ScopedEnv env("WINDIR", nullptr);
    EXPECT_EQ(getWindowsDir(), std::string(system) + "\\");
}

TEST(SystemDirs, SystemDirIsTheSystemsAnswerWithFinalBackslash)
{
    char system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    // The returned length bounds the text, and a backslash is appended.
    EXPECT_EQ(getSystemDir(), std::string(system, length) + "\\");
    EXPECT_TRUE(isDirectory(getSystemDir()));
}

TEST(InitInstallerPaths, SetsTheFourStartUpValuesAndMakesTheWorkDirectory)
{
    ScratchDir temp;
    ScopedEnv temps("TEMP", temp.path().c_str());
    ScopedEnv windir("WINDIR", "C:\\windows");
    // installPaths is shared state. The copy taken here is put back at the end so that later tests
    // see it unchanged.
    InstallPaths& paths = installPaths();
    const InstallPaths saved = paths;
    EXPECT_EQ(initInstallerPaths("C:\\Downloads\\Aquarium Setup.exe"), 0);
    EXPECT_EQ(paths.WindowsDir, "C:\\windows\\");
    EXPECT_EQ(paths.SystemDir, getSystemDir());
    // The installer directory is the directory part of the given path, with its backslash.
    EXPECT_EQ(paths.InstallerDir, "C:\\Downloads\\");
    EXPECT_EQ(paths.WorkDir, temp / "ZQF1\\");
    EXPECT_TRUE(isDirectory(paths.WorkDir));

    EXPECT_EQ(initInstallerPaths("setup.exe"), 0);
    // A path with no directory part gives "\". ZQF1 from the first call still exists, so this call
    // makes ZQF2.
    EXPECT_EQ(paths.InstallerDir, "\\");
    EXPECT_EQ(paths.WorkDir, temp / "ZQF2\\");
    paths = saved;
}

// The failed path (TEMP\ZQF) is not ours: WorkDir stays empty so that removing the work
// directory at close cannot take a directory of that name with it.
TEST(InitInstallerPaths, ReturnsTheWorkDirectoryFailureAndLeavesWorkDirEmpty)
{
    ScratchDir temp;
    ScopedEnv temps("TEMP", (temp / "missing").c_str());
    InstallPaths& paths = installPaths();
    const InstallPaths saved = paths;
    // A stale value is planted to show that a failure clears it rather than keeping it.
    paths.WorkDir = "C:\\stale\\";
    EXPECT_EQ(initInstallerPaths("C:\\setup.exe"), static_cast<int32_t>(ERROR_PATH_NOT_FOUND));
    // InstallerDir is still set even though the work directory failed.
    EXPECT_EQ(paths.InstallerDir, "C:\\");
    EXPECT_EQ(paths.WorkDir, "");
    paths = saved;
}

} // namespace
