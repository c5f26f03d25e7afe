// Reading major and release from a file's version resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "winsys/QLX_FileUtils.h"
#include "winsys_test_support.h"

namespace {

std::string besideThisProgram(const std::string& name)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

TEST(GetFileVersion, TakesMajorAndReleaseOfTheFileVersion)
{
    const std::string fixture = besideThisProgram("winsys_versioned_fixture.dll");
    ASSERT_TRUE(winsys_test::exists(fixture)) << fixture;
    int32_t major = -1;
    int32_t release = -1;
    getFileVersion(fixture, major, release);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(release, 19);
}

TEST(GetFileVersion, LeavesTheValuesAloneWithoutAVersionResource)
{
    winsys_test::ScratchDir dir;
    winsys_test::writeFile(dir / "plain.dll", "MZ not really a program");
    const std::string withoutResource[]
        = { besideThisProgram("winsys_version_tests.exe"), dir / "plain.dll", dir / "missing.dll" };
    for (const std::string& path : withoutResource) {
        int32_t major = 42;
        int32_t release = 43;
        getFileVersion(path, major, release);
        EXPECT_EQ(major, 42) << path;
        EXPECT_EQ(release, 43) << path;
    }
}

} // namespace
