// Checks and messages of the command line.
#include "command_line.h"

#include "suggest.h"

#include <algorithm>
#include <filesystem>

namespace sspack {

namespace {

std::vector<std::string_view> commandNames()
{
    // The command names as views, in kCommands' order, for the listings and suggestions in the
    // messages.
    return {std::begin(kCommands), std::end(kCommands)};
}

bool isHelpOrVersion(const std::string& argument)
{
    return argument == "-h" || argument == "--help" || argument == "-V" || argument == "--version";
}

} // namespace

CLI::Validator oneOf(std::vector<std::string> words)
{
    // CLI11 takes an empty result as acceptance and any other text as the error message. The words
    // are captured by copy, so the validator does not depend on the caller's vector.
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
    // argv[0], the program's own path, is left out.
    std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef _WIN32
    // Only an argument that is exactly "/?" is replaced, wherever it stands.
    std::replace(arguments.begin(), arguments.end(), std::string("/?"), std::string("--help"));
#endif
    return arguments;
}

bool isDroppedFolder(const std::vector<std::string>& arguments)
{
    std::error_code ec;
    // A single argument "build" stays the command even when a folder of that name exists. An empty
    // argument or one starting with '-' never counts. Through ec, a failed directory check reads
    // as "not a folder" instead of throwing.
    return arguments.size() == 1 && !arguments.front().empty() && arguments.front().front() != '-' &&
           std::find(std::begin(kCommands), std::end(kCommands), arguments.front()) == std::end(kCommands) &&
           std::filesystem::is_directory(std::filesystem::path(arguments.front()), ec);
}

std::optional<std::pair<int, int>> parseSize(const std::string& text)
{
    // The first x or X splits the text: "640x480" gives 640 and 480, while "640x480x2" fails
    // because "480x2" holds a non-digit.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    const auto side = [](const std::string& digits) -> std::optional<int> {
        // The five-digit limit keeps stoi within int before the range check. "99999" passes the
        // digit test but fails the 65535 bound, "0" fails the lower bound, and "0640" reads as
        // 640.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int value = std::stoi(digits);
        return value >= 1 && value <= 65535 ? std::optional(value) : std::nullopt;
    };
    const auto width = side(text.substr(0, x));
    const auto height = side(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return std::pair{*width, *height};
}

std::optional<std::string> commandProblem(const std::vector<std::string>& arguments)
{
    const std::string list = "; the commands are " + listWords(commandNames(), "and") + " (sspack --help)";
    // The command is the first argument that is empty or does not start with '-'; options before
    // it are passed over.
    const auto command = std::find_if(arguments.begin(), arguments.end(),
                                      [](const std::string& a) { return a.empty() || a.front() != '-'; });
    if (command == arguments.end()) {
        // With no command, --help or --version on its own is left for CLI11 to answer.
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
    // get_subcommands gives the subcommands parsed so far, so the hint points at the failing
    // command's help, for example "sspack build --help".
    for (const CLI::App* sub : app->get_subcommands())
        command += " " + sub->get_name();
    return "sspack: " + std::string(error.what()) + " (" + command + " --help lists the options)\n";
}

} // namespace sspack
