// The engine's path in the ANSI code page: refused where it could name other files.
#include "engine_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>

namespace {

std::optional<std::string> ansi(const wchar_t* wide)
{
    return engine::ansiFromWide(std::span<const wchar_t>(wide, std::wcslen(wide)));
}

TEST(EnginePath, ConvertsOnlyWhatComesBackTheSame)
{
    EXPECT_EQ(ansi(L"C:\\windows\\system32\\Tide Pool.scr"), std::optional<std::string>("C:\\windows\\system32\\Tide Pool.scr"));
    EXPECT_EQ(ansi(L""), std::optional<std::string>(""));
    // No code page of the Latin ones has this: it would come out as "?", a wildcard.
    EXPECT_EQ(ansi(L"C:\\windows\\system32\\Tide \x4E00 Pool.scr"), std::nullopt);
    EXPECT_EQ(ansi(L"C:\\windows\\system32\\\x4E00.scr"), std::nullopt);
    if (GetACP() == 1252) {
        // "a" with a macron is not in 1252, whose best fit is a plain "a": another file's name.
        EXPECT_EQ(ansi(L"C:\\windows\\system32\\T\x0101" L"de Pool.scr"), std::nullopt);
        EXPECT_EQ(ansi(L"C:\\windows\\system32\\Caf\x00E9.scr"), std::optional<std::string>("C:\\windows\\system32\\Caf\xE9.scr"));
    }
}

TEST(EnginePath, KnowsAWildcard)
{
    EXPECT_TRUE(engine::hasWildcard("C:\\windows\\system32\\Tide ?ool.scr"));
    EXPECT_TRUE(engine::hasWildcard("C:\\windows\\system32\\*.scr"));
    EXPECT_FALSE(engine::hasWildcard("C:\\windows\\system32\\Tide Pool.scr"));
}

TEST(EnginePath, OfThisProgramIsItsModulePath)
{
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    const engine::EnginePath own = engine::thisEnginePath();
    EXPECT_EQ(own.problem, engine::PathProblem::none);
    EXPECT_EQ(own.path, path);
}

} // namespace
