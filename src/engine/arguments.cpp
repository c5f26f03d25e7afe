// The letter after "/" or "-" chooses the mode, case-insensitively; a window handle may follow
// after ":" or spaces, in decimal.
#include "arguments.h"

#include <cstdint>

namespace engine {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Skips spaces, tabs and colons, then reads decimal digits up to the first non-digit; with no
// digit the handle is null, so ":1234" and " 1234" both give window 1234.
HWND readHandle(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (isSpace(text[at]) || text[at] == ':')) {
        ++at;
    }
    std::uintptr_t value = 0;
    bool any = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uintptr_t>(text[at] - '0');
        any = true;
    }
    return any ? reinterpret_cast<HWND>(value) : nullptr;
}

} // namespace

Arguments parseArguments(std::string_view commandLine)
{
    Arguments args;
    // The first "/" or "-" anywhere starts the switch; with none, or nothing after it, the
    // defaults stand: settings mode, no window.
    std::size_t at = commandLine.find_first_of("/-");
    if (at == std::string_view::npos || at + 1 >= commandLine.size()) {
        return args;
    }
    // rest begins after the mode letter, so "/p:1234" hands ":1234" to readHandle.
    const std::string_view rest = commandLine.substr(at + 2);
    switch (lower(commandLine[at + 1])) {
    case 's':
        args.mode = Mode::fullScreen;
        break;
    case 'p':
        args.mode = Mode::preview;
        args.window = readHandle(rest);
        break;
    case 'a':
        args.mode = Mode::password;
        break;
    case 'u': {
        args.mode = Mode::uninstall;
        // Each later "/" or "-" followed by q or e sets quiet or elevated, so "/u /q /elevated"
        // sets both; other letters are ignored.
        for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
            if (rest[i] == '/' || rest[i] == '-') {
                const char option = lower(rest[i + 1]);
                args.quiet = args.quiet || option == 'q';
                args.elevated = args.elevated || option == 'e';
            }
        }
        break;
    }
    default:
        // Any other letter, such as "/c:5678", keeps settings mode and takes the number as the
        // settings window's owner.
        args.window = readHandle(rest);
        break;
    }
    // A preview with no window to draw in has nowhere to go.
    if (args.mode == Mode::preview && !args.window) {
        args.mode = Mode::settings;
    }
    return args;
}

} // namespace engine
