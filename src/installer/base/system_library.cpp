// Loading system DLLs by full path.
#include "base/system_library.h"

#include <shellapi.h>

HMODULE loadSystemLibrary(const char* name)
{
    char system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    return LoadLibraryA((std::string(system, length) + "\\" + name).c_str());
}

bool runningUnderWow64()
{
    const auto isWow64 = kernelFunction<BOOL(WINAPI*)(HANDLE, PBOOL)>("IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

bool shellOpen(const std::string& path)
{
    // shell32 brings the DLLs it imports (shlwapi, version, ...) in with it; loaded now, after the
    // search was limited to the system directory, they come from there too.
    static const auto execute = systemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
    if (!execute)
        return false;
    const auto instance = reinterpret_cast<INT_PTR>(execute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return instance > 32;
}
