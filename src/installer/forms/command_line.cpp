// The installer's command-line switches.
#include "forms/command_line.h"

#include "base/never_destroyed.h"
#include "forms/argument_split.h"
#include "winsys/QLX_StringUtils.h"

#include <windows.h>

namespace {

// Split once: the command line does not change while the installer runs.
const std::vector<std::string>& arguments()
{
    // The line is split on first use and kept for every later query.
    static NeverDestroyed<std::vector<std::string>> split(splitArguments(GetCommandLineA()));
    return split.get();
}

bool argumentGiven(const char* lowerName)
{
    for (const std::string& argument : arguments()) {
        // The whole argument must match, so "/qx" does not count as "/q".
        if (lowerAscii(argument) == lowerName) {
            return true;
        }
    }
    return false;
}

} // namespace

bool quietSwitchGiven()
{
    // "/silent" implies a quiet install as well.
    return argumentGiven("/q") || silentSwitchGiven();
}

bool silentSwitchGiven()
{
    return argumentGiven("/silent");
}

std::string logPathGiven()
{
    constexpr char kSwitch[] = "/log=";
    // sizeof counts the terminating null, so the length is 5 here.
    constexpr std::size_t kLength = sizeof kSwitch - 1;
    for (const std::string& argument : arguments()) {
        // An argument shorter than the switch fails the comparison whole. The first match wins,
        // and "/log=" alone gives the same empty path as no switch.
        if (lowerAscii(argument.substr(0, kLength)) == kSwitch) {
            return argument.substr(kLength);
        }
    }
    return {};
}
