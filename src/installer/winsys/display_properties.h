// Opens the system's Display Properties control panel once the saver is installed, so the user
// can look at it and set it up.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The command line that opens the control panel on its screen saver page.
inline constexpr const char* kDisplayPropertiesCommand = "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,1";

// Nothing when offered is false (the package header's offerDisplayProperties). Otherwise starts
// the control panel and polls up to 1000 times, without pausing, for its window; the control panel
// runs on its own and is never waited for. True when its window was seen while polling.
bool openDisplayProperties(bool offered);

// The titles the control panel's window may carry, in the order they are looked for: the string
// table's "Display Properties", then the English one when the table's differs (the control panel
// of an English system keeps it whatever language the installer speaks); from Vista on, where the
// same command opens "Screen Saver Settings", that title the same way after them.
std::vector<std::string> displayPropertiesTitles();

// The open top-level window with the first of those titles that one has; nullptr when none.
HWND findDisplayPropertiesWindow(const std::vector<std::string>& titles);
