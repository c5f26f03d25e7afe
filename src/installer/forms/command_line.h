// The installer's command-line switches.
#pragma once

#include <string>

// "/q" or "/silent" in any case, as a whole argument, forces a quiet install; other arguments are
// ignored.
bool quietSwitchGiven();

// "/silent": a quiet install that shows nothing at all, not even a message, and never restarts.
bool silentSwitchGiven();

// The PATH of "/log=PATH" (the switch name in any case); empty when there is none.
std::string logPathGiven();
