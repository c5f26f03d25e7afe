// Which Windows the installer runs on, from GetVersionExA.
#include "QLX_RegistryUtils.h"

#include <windows.h>

#include <optional>

// The ANSI record with the size the oldest systems accept (148 bytes, no service pack fields).
std::optional<OSVERSIONINFOA> queryWindowsVersion()
{
    OSVERSIONINFOA info {};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    static_assert(sizeof(OSVERSIONINFOA) == 148);
    // GetVersionExA is deprecated in newer SDK headers but is the call the old systems have.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = GetVersionExA(&info);
#pragma GCC diagnostic pop
    if (!ok) return std::nullopt;
    return info;
}

WindowsVersion classifyWindowsVersion(uint32_t platformId, uint32_t major, uint32_t minor)
{
    WindowsVersion flags;
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        flags.win95 = minor == 0;
        flags.win98 = minor == 10;
        flags.winME = minor == 90;
    } else if (platformId == VER_PLATFORM_WIN32_NT) {
        flags.winNT = major <= 4;
        flags.win2000 = major == 5 && minor == 0;
        flags.winXP = major == 5 && minor == 1;
    }
    return flags;
}

WindowsVersion getWindowsVersion()
{
    const auto info = queryWindowsVersion();
    if (!info) return {};
    return classifyWindowsVersion(info->dwPlatformId, info->dwMajorVersion, info->dwMinorVersion);
}

bool vistaOrLater()
{
    const auto info = queryWindowsVersion();
    return info && info->dwPlatformId == VER_PLATFORM_WIN32_NT && info->dwMajorVersion >= 6;
}

bool Win9X()
{
    const auto info = queryWindowsVersion();
    return info && info->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}
