// The log's header and last line, and the message policy of the run.
#include "forms/run_log.h"

#include "base/install_log.h"
#include "base/system_library.h"
#include "forms/command_line.h"
#include "ui/message_dialog.h"
#include "winsys/QLX_RegistryUtils.h"

#include <windows.h>

#include <cstring>

namespace {

// The file version of this program's own version resource, as "a.b.c.d".
std::string installerVersion()
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes) {
        return "unknown";
    }
    const DWORD size = SizeofResource(nullptr, found);
    // The fixed part starts with its signature, on a 4-byte boundary.
    for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO info;
        std::memcpy(&info, bytes + at, sizeof info);
        if (info.dwSignature == 0xFEEF04BD) {
            char text[32] = {};
            wsprintfA(text, "%u.%u.%u.%u", HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                      HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS));
            return text;
        }
    }
    return "unknown";
}

std::string windowsDescription()
{
    const auto info = queryWindowsVersion();
    if (!info) {
        return "unknown";
    }
    char text[200] = {};
    wsprintfA(text, "%lu.%lu.%lu, %s family%s%s", info->dwMajorVersion, info->dwMinorVersion,
              info->dwBuildNumber & 0xFFFF, info->dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT" : "95",
              info->szCSDVersion[0] != '\0' ? ", " : "", info->szCSDVersion);
    return text;
}

// IsWow64Process is missing before Windows XP SP2, where no 64-bit Windows ran us anyway.
const char* windowsWidth()
{
    const auto isWow64 = kernelFunction<BOOL(WINAPI*)(HANDLE, PBOOL)>("IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64 ? "64-bit" : "32-bit";
}

} // namespace

void startRun()
{
    install_log::start(logPathGiven());
    const bool silent = silentSwitchGiven();
    ui::setMessagePolicy(silent, install_log::active() ? install_log::message : nullptr);
    if (silent) {
        // The system's own boxes too ("no disk in the drive" for a log or TEMP on an empty drive,
        // a crash report) would wait for a user who is not there; the player setup inherits this.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    }
    if (!install_log::active()) {
        return;
    }
    install_log::note("installer", installerVersion());
    install_log::note("Windows", windowsDescription() + ", " + windowsWidth());
    install_log::note("command line", GetCommandLineA());
}

void endRun(int exitCode)
{
    install_log::note("exit code", std::to_string(exitCode));
}
