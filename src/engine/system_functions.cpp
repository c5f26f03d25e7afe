/*
 * Finds optional system functions at run time: loadAll looks each name up in its module and stores
 * the address, or null when the module or the export is missing, and systemFunctions builds that
 * table once, on first call, through a function-local static. msimg32 and oleaut32 are loaded from
 * the system directory by loadSystemLibrary; user32, kernel32 and advapi32 are only looked for
 * among modules already loaded, as GetModuleHandleA loads nothing.
 */
#include "system_functions.h"

#include <string>

namespace engine {
namespace {

template <typename Fn>
void lookUp(HMODULE module, const char* name, Fn& target)
{
    // The address passes through void* to reach the typed function pointer.
    target = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

SystemFunctions loadAll()
{
    SystemFunctions f;
    lookUp(loadSystemLibrary("msimg32.dll"), "AlphaBlend", f.alphaBlend);
    const HMODULE user = GetModuleHandleA("user32.dll");
    lookUp(user, "EnumDisplayMonitors", f.enumDisplayMonitors);
    lookUp(user, "SetProcessDPIAware", f.setProcessDpiAware);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    lookUp(kernel, "IsWow64Process", f.isWow64Process);
    lookUp(kernel, "CreateActCtxA", f.createActCtx);
    lookUp(kernel, "ActivateActCtx", f.activateActCtx);
    lookUp(kernel, "DeactivateActCtx", f.deactivateActCtx);
    lookUp(kernel, "ReleaseActCtx", f.releaseActCtx);
    lookUp(kernel, "GetModuleFileNameW", f.getModuleFileNameW);
    lookUp(kernel, "GetSystemWow64DirectoryA", f.getSystemWow64Directory);
    lookUp(kernel, "GetLongPathNameA", f.getLongPathName);
    lookUp(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExA", f.regDeleteKeyEx);
    lookUp(loadSystemLibrary("oleaut32.dll"), "OleLoadPicture", f.oleLoadPicture);
    return f;
}

} // namespace

HMODULE loadSystemLibrary(const char* name)
{
    char dir[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(dir, MAX_PATH);
    // GetSystemDirectoryA returns 0 on failure and the needed size when the buffer is too small,
    // so either leaves no usable path.
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    std::string path(dir, length);
    // A backslash is added only where missing, so none is doubled.
    if (path.back() != '\\') {
        path += '\\';
    }
    return LoadLibraryA((path + name).c_str());
}

const SystemFunctions& systemFunctions()
{
    static const SystemFunctions functions = loadAll();
    return functions;
}

bool runsUnderWow64()
{
    BOOL wow64 = FALSE;
    const auto isWow64 = systemFunctions().isWow64Process;
    // False where IsWow64Process is missing or fails.
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

} // namespace engine
