// Reading major and release from a file's version resource, checked against the system's own
// version functions on real programs and DLLs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pe_version.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys_test_support.h"

namespace {

// The file version words as GetFileVersionInfoA and VerQueryValueA give them.
std::optional<format::PeFileVersion> systemFileVersion(const std::string& path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || length < sizeof(*info))
        return std::nullopt;
    return format::PeFileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

// The first string table's CompanyName as the system's version functions give it ("" for none).
std::string systemCompanyName(const std::string& path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return {};
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    char* text = nullptr;
    // The first table's name, from the translation list or else the usual one.
    char table[64] = "\\StringFileInfo\\040904E4\\CompanyName";
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
        length >= sizeof *translation)
        wsprintfA(table, "\\StringFileInfo\\%04x%04x\\CompanyName", translation->language, translation->codePage);
    if (!VerQueryValueA(block.data(), table, reinterpret_cast<void**>(&text), &length) || length == 0) return {};
    return std::string(text);
}

// The whole file in memory, for the reader's full result.
class WholeFile : public format::ByteSource {
public:
    explicit WholeFile(const std::string& path)
        : bytes_(winsys_test::readFile(path))
    {
    }
    std::uint64_t size() const { return bytes_.size(); }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return true;
    }

private:
    std::string bytes_;
};

// A path in the build tree, as Wine's drive Z: shows it.
std::string buildTreePath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

std::string systemDirectory()
{
    char dir[MAX_PATH] = {};
    GetSystemDirectoryA(dir, MAX_PATH);
    return std::string(dir) + "\\";
}

// The 32-bit system directory beside the 64-bit one, or nothing in a 32-bit system.
std::optional<std::string> wow64Directory()
{
    char dir[MAX_PATH] = {};
    const UINT length = GetSystemWow64DirectoryA(dir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::string(dir) + "\\";
}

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
    winsys_test::writeFile(dir / "text.dll", std::string(4096, 'x'));
    winsys_test::writeFile(dir / "empty.dll", "");
    const std::string withoutResource[] = {besideThisProgram("winsys_version_tests.exe"),
                                           buildTreePath(STAND_IN_DIR "/flash_player_unversioned.ocx"),
                                           dir / "plain.dll", dir / "text.dll", dir / "empty.dll", dir / "missing.dll"};
    for (const std::string& path : withoutResource) {
        EXPECT_FALSE(systemFileVersion(path)) << path;
        int32_t major = 42;
        int32_t release = 43;
        getFileVersion(path, major, release);
        EXPECT_EQ(major, 42) << path;
        EXPECT_EQ(release, 43) << path;
    }
}

TEST(GetFileVersion, AgreesWithTheSystemOnRealPrograms)
{
    std::vector<std::string> files;
    for (const char* build : {"7_0_19", "8_0_15", "8_0_22", "9_0_0"})
        files.push_back(buildTreePath(STAND_IN_DIR "/flash_player_") + build + ".ocx");
    files.push_back(buildTreePath(INSTALLER_EXE));
    files.push_back(besideThisProgram("winsys_versioned_fixture.dll"));
    std::vector<std::string> systemDirs = {systemDirectory()};
    if (const auto wow64 = wow64Directory()) systemDirs.push_back(*wow64);
    for (const std::string& dir : systemDirs)
        for (const char* name : {"kernel32.dll", "user32.dll", "shell32.dll", "ole32.dll", "comctl32.dll", "version.dll", "oleaut32.dll"})
            files.push_back(dir + name);

    for (const std::string& path : files) {
        // Every file here has a version, so the comparison below is never between two blanks.
        const auto expected = systemFileVersion(path);
        ASSERT_TRUE(expected) << path;
        WholeFile file(path);
        const auto read = format::readPeFileVersion(file, file.size());
        ASSERT_TRUE(read) << path;
        EXPECT_EQ(read->versionMS, expected->versionMS) << path;
        EXPECT_EQ(read->versionLS, expected->versionLS) << path;
        int32_t major = -1;
        int32_t release = -1;
        getFileVersion(path, major, release);
        EXPECT_EQ(major, HIWORD(expected->versionMS)) << path;
        EXPECT_EQ(release, HIWORD(expected->versionLS)) << path;

        // The text the list of installed programs gets: the same version, and the company name
        // as the system's own functions give it in this code page.
        const FileVersionText text = readFileVersionText(path);
        char number[48] = {};
        wsprintfA(number, "%u.%u.%u.%u", HIWORD(expected->versionMS), LOWORD(expected->versionMS),
                  HIWORD(expected->versionLS), LOWORD(expected->versionLS));
        EXPECT_EQ(text.version, number) << path;
        EXPECT_EQ(text.company, systemCompanyName(path)) << path;
    }
}

TEST(ReadFileVersionText, GivesTheCompanyNameInTheSystemCodePage)
{
    const FileVersionText text = readFileVersionText(besideThisProgram("winsys_versioned_fixture.dll"));
    EXPECT_EQ(text.version, "7.0.19.0");
    EXPECT_EQ(text.company, "Harbor Works \xE9tude");
    const FileVersionText none = readFileVersionText(besideThisProgram("winsys_version_tests.exe"));
    EXPECT_EQ(none.version, "");
    EXPECT_EQ(none.company, "");
}

} // namespace
