// Which Windows the installer runs on: the version flags and the Windows 95 family test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

// At most one flag is set; an unlisted version sets none.
struct WindowsVersion {
    bool win95 = false; // platform 1, 4.0
    bool win98 = false; // platform 1, 4.10
    bool winME = false; // platform 1, 4.90
    bool winNT = false; // platform 2, 4.x or lower
    bool win2000 = false; // platform 2, 5.0
    bool winXP = false; // platform 2, 5.1
};

// What GetVersionExA reports, in the 148-byte record the oldest systems accept; nothing when it fails.
std::optional<OSVERSIONINFOA> queryWindowsVersion();

// The flags for a platform id and version as GetVersionExA reports them.
WindowsVersion classifyWindowsVersion(uint32_t platformId, uint32_t major, uint32_t minor);

// The flags of the running system; all false when the system cannot be asked.
WindowsVersion getWindowsVersion();

// True on the NT family from Windows Vista (6.0) on.
bool vistaOrLater();

// True when the running system belongs to the Windows 95 family (platform id 1), whatever its version.
bool Win9X();
