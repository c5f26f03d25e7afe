// The command line's words: choices checked with plain messages, the command named before CLI11
// parses, and every complaint on one line that starts with "sspack: ".
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sspack {

inline constexpr std::string_view kCommands[] = {"pictures", "build", "data", "list", "verify", "extract"};

// A validator that accepts one of the words, and otherwise names them.
CLI::Validator oneOf(std::vector<std::string> words);

// The arguments as CLI11 should see them: on Windows "/?" asks for help, as it does of every
// Windows tool.
std::vector<std::string> normalisedArguments(int argc, char** argv);

// Whether the arguments are one folder and nothing else: what Windows gives a program when a folder
// is dropped on it. A command's name stays that command.
bool isDroppedFolder(const std::vector<std::string>& arguments);

// "WxH" with both sides from 1 to 65535, as --max-size takes it.
std::optional<std::pair<int, int>> parseSize(const std::string& text);

// A complaint about the command itself (none given, or an unknown one), before CLI11 sees it.
std::optional<std::string> commandProblem(const std::vector<std::string>& arguments);

// CLI11's failure message, as one "sspack: " line.
std::string failureLine(const CLI::App* app, const CLI::Error& error);

} // namespace sspack
