// The log's header and last line, and the message policy of the run.
#include "forms/run_log.h"

#include "base/install_log.h"
#include "base/result_codes.h"
#include "base/system_library.h"
#include "forms/command_line.h"
#include "ui/message_dialog.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys/install_paths.h"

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

std::string accountName()
{
    char name[257] = {};
    DWORD length = sizeof name;
    return GetUserNameA(name, &length) ? std::string(name) : std::string("unknown");
}

// Elevation exists from Vista on: older systems (and the 95 family, which has no tokens) cannot
// answer the question, which the log says rather than guess.
const char* elevation()
{
    constexpr auto kTokenElevation = static_cast<TOKEN_INFORMATION_CLASS>(20);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return "not applicable";
    }
    DWORD elevated = 0;
    DWORD size = 0;
    const BOOL known = GetTokenInformation(token, kTokenElevation, &elevated, sizeof elevated, &size);
    CloseHandle(token);
    if (!known) {
        return "not applicable";
    }
    return elevated ? "yes" : "no";
}

// Nothing may wait for a user who is not there, a crash least of all: the fault is logged and the
// run ends with a code of its own. TerminateProcess, as the process is in no state to run its
// exit-time code.
LONG WINAPI endFaultedRun(EXCEPTION_POINTERS* fault)
{
    if (install_log::active() && fault && fault->ExceptionRecord) {
        char text[80] = {};
        wsprintfA(text, "exception 0x%08lX at 0x%p", fault->ExceptionRecord->ExceptionCode,
                  fault->ExceptionRecord->ExceptionAddress);
        install_log::note("fault", text);
    }
    endRun(result::unexpectedFault);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result::unexpectedFault));
    return EXCEPTION_EXECUTE_HANDLER;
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
        SetUnhandledExceptionFilter(endFaultedRun);
    }
    if (!install_log::active()) {
        return;
    }
    install_log::note("installer", installerVersion());
    install_log::note("Windows", windowsDescription() + ", " + (runningUnderWow64() ? "64-bit" : "32-bit"));
    install_log::note("command line", GetCommandLineA());
    install_log::note("installer file", runningExecutablePath());
    install_log::note("account", accountName());
    install_log::note("elevated", elevation());
}

void endRun(int exitCode)
{
    install_log::note("exit code", std::to_string(exitCode));
}

void endRunNow(int exitCode)
{
    endRun(exitCode);
    ExitProcess(static_cast<UINT>(exitCode));
}
