/*
 * Finds out whether the process runs on a limited token that elevation could lift, and reruns the
 * engine elevated for the uninstall. canBeElevated decides whether to ask at all; elevationRequest
 * builds the shell call with the "runas" verb and the "/u /elevated" arguments that parseArguments
 * reads; runElevated sends it, waits for the run to end and returns its exit code or the shell's
 * error.
 */
#include "elevation.h"

namespace engine {

bool canBeElevated()
{
    using OpenTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
    using TokenInfoFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
    // A set high bit marks the Windows 9x family, and a major version below 6 comes before user
    // account control; neither has a split token to lift.
    if ((GetVersion() & 0x80000000u) != 0 || LOBYTE(LOWORD(GetVersion())) < 6) {
        return false;
    }
    const HMODULE advapi = GetModuleHandleA("advapi32.dll");
    const auto openToken = reinterpret_cast<OpenTokenFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "OpenProcessToken")));
    const auto tokenInfo = reinterpret_cast<TokenInfoFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "GetTokenInformation")));
    HANDLE token = nullptr;
    if (!openToken || !tokenInfo || !openToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    constexpr int kTokenElevationType = 18;
    constexpr DWORD kElevationLimited = 3;
    DWORD type = 0;
    DWORD size = 0;
    // 18 is TokenElevationType and 3 its limited value, an administrator's filtered token; a
    // failing query counts as not limited.
    const bool limited = tokenInfo(token, static_cast<TOKEN_INFORMATION_CLASS>(kTokenElevationType), &type, sizeof type,
                                   &size) && type == kElevationLimited;
    CloseHandle(token);
    return limited;
}

SHELLEXECUTEINFOA elevationRequest(const std::string& enginePath, bool quiet)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // No error box of the shell's: the uninstall says itself why nothing was removed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI;
    // The exefile class makes the shell run the file as a program whatever its extension; lpFile
    // points into enginePath, which must outlive the request.
    info.lpClass = "exefile";
    info.lpVerb = "runas";
    info.lpFile = enginePath.c_str();
    info.lpParameters = quiet ? "/u /q /elevated" : "/u /elevated";
    info.nShow = SW_SHOWNORMAL;
    return info;
}

ElevatedRun runElevated(const std::string& enginePath, bool quiet)
{
    ElevatedRun run;
    SHELLEXECUTEINFOA info = elevationRequest(enginePath, quiet);
    if (!ShellExecuteExA(&info)) {
        run.error = GetLastError();
        return run;
    }
    run.started = true;
    // Stays the result when the shell hands back no process handle, so an unwatched run reports a
    // failure code, not 0.
    run.exitCode = ERROR_INSTALL_FAILURE;
    if (info.hProcess) {
        WaitForSingleObject(info.hProcess, INFINITE);
        GetExitCodeProcess(info.hProcess, &run.exitCode);
        CloseHandle(info.hProcess);
    }
    return run;
}

} // namespace engine
