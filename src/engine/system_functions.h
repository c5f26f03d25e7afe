// System functions that not every Windows has, looked up at run time so that the engine still
// starts where they are missing; each is null there.
#pragma once

#include <windows.h>
#include <ole2.h>

namespace engine {

struct SystemFunctions {
    using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    using EnumMonitorsFn = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
    using SetDpiAwareFn = BOOL(WINAPI*)();
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
    using OleLoadPictureFn = HRESULT(WINAPI*)(IStream*, LONG, BOOL, REFIID, LPVOID*);
    using CreateActCtxFn = HANDLE(WINAPI*)(const ACTCTXA*);
    using ActivateActCtxFn = BOOL(WINAPI*)(HANDLE, ULONG_PTR*);
    using DeactivateActCtxFn = BOOL(WINAPI*)(DWORD, ULONG_PTR);
    using ReleaseActCtxFn = void(WINAPI*)(HANDLE);
    using ModuleFileNameWFn = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);
    using SystemWow64DirFn = UINT(WINAPI*)(LPSTR, UINT);
    using LongPathNameFn = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);

    AlphaBlendFn alphaBlend = nullptr;
    EnumMonitorsFn enumDisplayMonitors = nullptr;
    SetDpiAwareFn setProcessDpiAware = nullptr;
    IsWow64Fn isWow64Process = nullptr;
    RegDeleteKeyExFn regDeleteKeyEx = nullptr;
    OleLoadPictureFn oleLoadPicture = nullptr;
    CreateActCtxFn createActCtx = nullptr;
    ActivateActCtxFn activateActCtx = nullptr;
    DeactivateActCtxFn deactivateActCtx = nullptr;
    ReleaseActCtxFn releaseActCtx = nullptr;
    ModuleFileNameWFn getModuleFileNameW = nullptr; // real on the NT family only
    SystemWow64DirFn getSystemWow64Directory = nullptr;
    LongPathNameFn getLongPathName = nullptr;
};

const SystemFunctions& systemFunctions();

// A system library by its full path in the system directory, never from the current directory.
HMODULE loadSystemLibrary(const char* name);

bool runsUnderWow64();

} // namespace engine
