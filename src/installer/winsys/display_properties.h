// Opens the system's Display Properties control panel once the saver is installed, so the user
// can look at it and set it up.
#pragma once

// The command line that opens the control panel on its screen saver page.
inline constexpr const char* kDisplayPropertiesCommand = "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,1";

// Nothing when offered is false (the package header's offerDisplayProperties). Otherwise starts
// the control panel and polls up to 1000 times, without pausing, for its window; the control panel
// runs on its own and is never waited for. True when its window was seen while polling.
bool openDisplayProperties(bool offered);
