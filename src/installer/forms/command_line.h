// The installer's one command-line switch.
#pragma once

// "/q" in any case, as a whole argument, forces a quiet install; other arguments are ignored.
bool quietSwitchGiven();
