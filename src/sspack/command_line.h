// The command line's words: choices checked with plain messages, the command named before CLI11
// parses, and every complaint on one line that starts with "sspack: ".
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sspack {

inline constexpr std::string_view kCommands[] = {"build", "data", "list", "verify", "extract"};

// A validator that accepts one of the words, and otherwise names them.
CLI::Validator oneOf(std::vector<std::string> words);

// The arguments as CLI11 should see them: on Windows "/?" asks for help, as it does of every
// Windows tool.
std::vector<std::string> normalisedArguments(int argc, char** argv);

// A complaint about the command itself (none given, or an unknown one), before CLI11 sees it.
std::optional<std::string> commandProblem(const std::vector<std::string>& arguments);

// CLI11's failure message, as one "sspack: " line.
std::string failureLine(const CLI::App* app, const CLI::Error& error);

} // namespace sspack
