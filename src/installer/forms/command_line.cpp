// The installer's command-line switches.
#include "forms/command_line.h"

#include "winsys/QLX_StringUtils.h"

#include <cstdlib>

namespace {

bool argumentGiven(const char* lowerName)
{
    for (int i = 1; i < __argc; ++i) {
        if (lowerAscii(__argv[i]) == lowerName) {
            return true;
        }
    }
    return false;
}

} // namespace

bool quietSwitchGiven()
{
    return argumentGiven("/q") || silentSwitchGiven();
}

bool silentSwitchGiven()
{
    return argumentGiven("/silent");
}

std::string logPathGiven()
{
    constexpr char kSwitch[] = "/log=";
    constexpr std::size_t kLength = sizeof kSwitch - 1;
    for (int i = 1; i < __argc; ++i) {
        const std::string argument = __argv[i];
        if (lowerAscii(argument.substr(0, kLength)) == kSwitch) {
            return argument.substr(kLength);
        }
    }
    return {};
}
