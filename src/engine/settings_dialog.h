// The settings dialog ("/c"): seconds per picture, order and size, saved for the current user.
#pragma once

#include "settings.h"

#include <windows.h>

#include <string>

namespace engine {

// Opens with the settings given: the user's, over the author's defaults.
int runSettingsDialog(HWND owner, const std::string& title, const std::string& enginePath, const Settings& settings);

} // namespace engine
