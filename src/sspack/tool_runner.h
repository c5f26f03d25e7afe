// Running an outside command-line tool (osslsigncode) the same way on Linux and Windows: found on
// before it runs, so that a missing tool is named as such, its output kept in a file for the report.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sspack {

// The program's full path when a directory on PATH holds it (on Windows also with ".exe").
std::optional<std::filesystem::path> findOnPath(const std::string& name);

// Where an author would put the tool: on Windows the folder of sspack.exe first, then PATH.
std::optional<std::filesystem::path> findTool(const std::string& name);

// Runs program with arguments, its standard output and error both into log; its exit status, or
// -1 when it did not end normally.
int runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& log);

} // namespace sspack
