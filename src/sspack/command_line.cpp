// Checks and messages of the command line.
#include "command_line.h"

#include "suggest.h"

#include <algorithm>

namespace sspack {

namespace {

std::vector<std::string_view> commandNames()
{
    return {std::begin(kCommands), std::end(kCommands)};
}

bool isHelpOrVersion(const std::string& argument)
{
    return argument == "-h" || argument == "--help" || argument == "-V" || argument == "--version";
}

} // namespace

CLI::Validator oneOf(std::vector<std::string> words)
{
    return CLI::Validator(
        [words](std::string& value) -> std::string {
            if (std::find(words.begin(), words.end(), value) != words.end())
                return "";
            const std::vector<std::string_view> choices(words.begin(), words.end());
            return "\"" + value + "\" is not " + listWords(choices) + didYouMean(value, choices);
        },
        "");
}

std::vector<std::string> normalisedArguments(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef _WIN32
    std::replace(arguments.begin(), arguments.end(), std::string("/?"), std::string("--help"));
#endif
    return arguments;
}

std::optional<std::string> commandProblem(const std::vector<std::string>& arguments)
{
    const std::string list = "; the commands are " + listWords(commandNames(), "and") + " (sspack --help)";
    const auto command = std::find_if(arguments.begin(), arguments.end(),
                                      [](const std::string& a) { return a.empty() || a.front() != '-'; });
    if (command == arguments.end()) {
        if (std::any_of(arguments.begin(), arguments.end(), isHelpOrVersion))
            return std::nullopt;
        return "no command given" + list;
    }
    if (std::find(std::begin(kCommands), std::end(kCommands), *command) != std::end(kCommands))
        return std::nullopt;
    return "unknown command \"" + *command + "\"" + didYouMean(*command, commandNames()) + list;
}

std::string failureLine(const CLI::App* app, const CLI::Error& error)
{
    std::string command = "sspack";
    for (const CLI::App* sub : app->get_subcommands())
        command += " " + sub->get_name();
    return "sspack: " + std::string(error.what()) + " (" + command + " --help lists the options)\n";
}

} // namespace sspack
