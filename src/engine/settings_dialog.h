// The settings dialog ("/c"): seconds per picture, order and size, saved for the current user.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

int runSettingsDialog(HWND owner, const std::string& title, const std::string& enginePath);

} // namespace engine
