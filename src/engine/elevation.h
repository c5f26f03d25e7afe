// "/u" started with an administrator's limited token (Vista and later) runs itself again elevated.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace engine {

// The process has the limited half of a split administrator's token.
bool canBeElevated();

// The request for the elevated run: through the .exe type's "runas", since the verb must be one
// the file's type supports and the .scr type registers only open, configure and install. Marked
// "/elevated", so that a run the system started without the full token never asks again.
SHELLEXECUTEINFOA elevationRequest(const std::string& enginePath, bool quiet);

struct ElevatedRun {
    bool started = false;
    DWORD error = 0; // why it was not started; ERROR_CANCELLED where the user refused
    DWORD exitCode = 0;
};

ElevatedRun runElevated(const std::string& enginePath, bool quiet);

} // namespace engine
