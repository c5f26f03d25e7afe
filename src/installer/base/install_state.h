// The state an install shares between the installer window and the steps it runs, and the two
// window operations those steps report progress through (both do nothing in quiet mode). The
// window defines the two operations, so the steps below it need not include it.
#pragma once

#include <string>

struct InstallState {
    bool installing = false;      // an install sequence is running
    bool cancelRequested = false; // the user asked to stop; read between steps and entries
};

InstallState& installState();

// Shows a status text in the installer window, unless the install is quiet.
void showStatus(const std::string& text);
// Advances the installer window's progress bar by one step and pauses briefly, unless quiet.
void stepProgress();
