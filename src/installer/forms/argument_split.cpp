// Splitting the command line as the C runtime does.
#include "forms/argument_split.h"

namespace {

// Only space and tab separate arguments; other whitespace such as a newline stays inside an
// argument.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where the program's name ends: no backslash rules, only its quotes.
std::size_t afterProgramName(std::string_view line)
{
    std::size_t at = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        // An opening quote with no closing quote makes the whole line the program's name, so no
        // arguments follow; for "a b" x the name ends at 5.
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    while (at < line.size() && !isBlank(line[at])) ++at;
    return at;
}

} // namespace

std::vector<std::string> splitArguments(std::string_view line)
{
    std::vector<std::string> arguments;
    std::size_t at = afterProgramName(line);
    for (;;) {
        while (at < line.size() && isBlank(line[at])) ++at;
        // Blanks at the end stop the loop without adding an empty argument, while "" adds an empty
        // one because the argument starts at the quote.
        if (at >= line.size()) break;
        std::string argument;
        bool quoted = false;
        while (at < line.size() && (quoted || !isBlank(line[at]))) {
            std::size_t slashes = 0;
            while (at < line.size() && line[at] == '\\') {
                ++slashes;
                ++at;
            }
            // Backslashes count only before a quote: a\\\"b has three, so it gives a\"b.
            if (at < line.size() && line[at] == '"') {
                argument.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                    argument += '"';
                    // The second quote is consumed so the group stays open: "a""b" gives a"b.
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(slashes, '\\');
                // The check covers backslashes that run to the end of the line or to a blank
                // outside quotes, which then ends the argument.
                if (at < line.size() && (quoted || !isBlank(line[at]))) argument += line[at++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}
