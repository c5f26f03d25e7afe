// Which recorded commands and paths name the engine: by its full path only.
#include "own_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The installed engine on 64-bit Windows, as a 32-bit program sees it, in long and short form.
const engine::OwnPath kInstalled64({"C:\\windows\\syswow64\\Tide Pool.scr", "C:\\windows\\syswow64\\TIDEPO~1.SCR"},
                                   {"C:\\windows\\system32", "C:\\windows\\syswow64", "C:\\windows\\Sysnative"});

TEST(OwnPath, NamesTheEngineByItsFullPathOnly)
{
    const struct {
        const char* command;
        bool names;
    } cases[] = {
        {"C:\\windows\\system32\\Tide Pool.scr /u", true}, // unquoted, as the installer records it
        {"C:\\windows\\system32\\Tide Pool.scr", true},
        {"c:\\WINDOWS\\SYSTEM32\\tide pool.SCR /u /q", true},
        {"C:\\windows\\system32\\Tide Pool.scr\t/u", true},
        {"\"C:\\Windows\\SysWOW64\\Tide Pool.scr\" /u", true},
        {"  \"C:\\windows\\system32\\Tide Pool.scr\"", true},
        {"C:\\Windows\\Sysnative\\Tide Pool.scr /u", true},
        {"C:\\windows\\syswow64\\TIDEPO~1.SCR", true}, // SCRNSAVE.EXE keeps the short form
        {"C:\\windows\\system32\\tidepo~1.scr /u", true},
        {"C:\\windows\\system32\\Tide Pool.Scribe\\uninst.exe", false},
        {"C:\\windows\\system32\\Tide Pool.scr.exe /u", false},
        {"C:\\windows\\system32\\Tide Pool.scr\\x /u", false},
        {"C:\\windows\\system32\\Tide Pool.sc", false},
        {"C:\\windows\\system32\\sub\\Tide Pool.scr /u", false},
        {"C:\\Users\\me\\Downloads\\Tide Pool.scr /u", false},
        {"\"C:\\Users\\me\\Downloads\\Tide Pool.scr\" /u", false},
        {"\"C:\\windows\\system32\\Tide Pool.scr /u\"", false}, // the quoted part is more than the path
        {"\"C:\\windows\\system32\\Tide Pool.scr", false},      // a quote never closed
        {"Tide Pool.scr /u", false},
        {"TIDEPO~1.SCR", false},
        {"C:\\windows\\Tide Pool.scr /u", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kInstalled64.isNamedBy(c.command), c.names) << c.command;
    }
}

// On 32-bit Windows there is one system directory: SysWOW64 is just another folder.
TEST(OwnPath, OnlyTheDirectoriesGivenAreOne)
{
    const engine::OwnPath installed32({"C:\\windows\\system32\\Tide Pool.scr"}, {"C:\\windows\\system32"});
    EXPECT_TRUE(installed32.isNamedBy("C:\\windows\\system32\\Tide Pool.scr /u"));
    EXPECT_FALSE(installed32.isNamedBy("C:\\windows\\syswow64\\Tide Pool.scr /u"));
    EXPECT_FALSE(installed32.isNamedBy("C:\\windows\\Sysnative\\Tide Pool.scr /u"));
    EXPECT_TRUE(installed32.isInFirstDir());
}

TEST(OwnPath, KnowsWhetherTheEngineIsInTheSystemDirectory)
{
    EXPECT_TRUE(kInstalled64.isInFirstDir());
    const engine::OwnPath copy({"C:\\Users\\me\\Downloads\\Tide Pool.scr"},
                               {"C:\\windows\\system32", "C:\\windows\\syswow64"});
    EXPECT_FALSE(copy.isInFirstDir());
    EXPECT_FALSE(copy.isNamedBy("C:\\windows\\system32\\Tide Pool.scr /u"));
    EXPECT_TRUE(copy.isNamedBy("\"C:\\Users\\me\\Downloads\\Tide Pool.scr\" /u"));
    const engine::OwnPath below({"C:\\windows\\system32\\more\\Tide Pool.scr"}, {"C:\\windows\\system32"});
    EXPECT_FALSE(below.isInFirstDir());
}

// This system's forms: the short path of a real file names it, and a file in TEMP is not in the
// system directory.
TEST(OwnPath, OfARealFileTakesItsShortFormAndTheSystemDirectory)
{
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string path = std::string(temp) + "Own Path Test Saver.scr";
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    char shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(path.c_str(), shortPath, MAX_PATH), 0u);
    const engine::OwnPath own = engine::ownPathOf(path);
    EXPECT_TRUE(own.isNamedBy(std::string(shortPath) + " /u")) << shortPath;
    EXPECT_TRUE(own.isNamedBy(path + " /u"));
    EXPECT_FALSE(own.isInFirstDir());
    DeleteFileA(path.c_str());

    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    EXPECT_TRUE(engine::ownPathOf(std::string(system) + "\\Tide Pool.scr").isInFirstDir());
}

} // namespace
