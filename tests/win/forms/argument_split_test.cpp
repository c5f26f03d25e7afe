// The installer's own split of its command line: the C runtime's rules, which its switches and
// quoted paths rely on, and the switches read from it.
#include "forms/argument_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

TEST(SplitArguments, FollowsTheRuntimeRules)
{
    const struct {
        const char* line;
        Arguments expected;
    } cases[] = {
        {"", {}},
        {"setup.exe", {}},
        {"\"C:\\Downloads\\Tide Pool Setup.exe\"", {}},
        {"\"C:\\Downloads\\Tide Pool Setup.exe\"   ", {}},
        {"\"C:\\My Files\\setup.exe\" /q", {"/q"}},
        {"setup.exe /SILENT /q", {"/SILENT", "/q"}},
        {"setup.exe\t/Silent\t\t/LOG=x.log", {"/Silent", "/LOG=x.log"}},
        {"\"C:\\a b\\setup.exe\" /log=\"C:\\a b\\x.log\" /silent", {"/log=C:\\a b\\x.log", "/silent"}},
        {"setup.exe \"/log=C:\\a b\\x.log\"", {"/log=C:\\a b\\x.log"}},
        {"setup.exe C:\\path\\ \"quoted\\\\\" end", {"C:\\path\\", "quoted\\", "end"}},
        {"setup.exe a\\\\\\\"b", {"a\\\"b"}},
        {"setup.exe \"a\"\"b\"", {"a\"b"}},
        {"setup.exe \"\" x", {"", "x"}},
        {"setup.exe \"unclosed arg with spaces", {"unclosed arg with spaces"}},
        {"\"C:\\no close setup.exe /q", {}},
        {"setup.exe/q", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitArguments(c.line), c.expected) << c.line;
}

// The longest command line Windows passes (32 767 characters): every argument, none cut.
TEST(SplitArguments, TakesACommandLineOf32Kilobytes)
{
    std::string line = "\"C:\\Program Files\\setup.exe\"";
    Arguments expected;
    while (line.size() < 32700) {
        const std::string argument = "/arg" + std::to_string(expected.size());
        line += " " + argument;
        expected.push_back(argument);
    }
    line += " /silent";
    expected.push_back("/silent");
    const Arguments split = splitArguments(line);
    EXPECT_EQ(split, expected);
}

} // namespace
