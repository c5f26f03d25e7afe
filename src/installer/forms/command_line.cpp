// The installer's one command-line switch.
#include "forms/command_line.h"

#include "winsys/QLX_StringUtils.h"

#include <cstdlib>

bool quietSwitchGiven()
{
    for (int i = 1; i < __argc; ++i) {
        if (lowerAscii(__argv[i]) == "/q") {
            return true;
        }
    }
    return false;
}
