// DLLs that are none of the system's known DLLs, loaded by full path from the system directory
// once the DLL search is hardened, rather than imported: an import is looked for beside the
// installer (a downloads folder) before the program's first line runs.
#pragma once

#include <windows.h>

#include <string>

// The library from the system directory, kept loaded for the rest of the run; null when missing.
HMODULE loadSystemLibrary(const char* name);

// An export of a library from loadSystemLibrary as a typed function pointer; null when missing.
template <typename Fn>
Fn systemFunction(const char* library, const char* name)
{
    HMODULE module = loadSystemLibrary(library);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// An export of kernel32 (always loaded) that older Windows versions lack, as a typed function
// pointer; null when missing.
template <typename Fn>
Fn kernelFunction(const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

// True for a 32-bit program on 64-bit Windows (WoW64): it is told system32, which the system
// redirects to SysWOW64, and its HKLM\Software is the registry's 32-bit view. IsWow64Process came
// with XP SP2; where it is missing, so is WoW64.
bool runningUnderWow64();

// Opens a file with the shell's default action (ShellExecuteA "open"); false when that failed.
bool shellOpen(const std::string& path);
