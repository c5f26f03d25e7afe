// The program's own file and console, the few lines that differ between Windows and elsewhere.
#include "own_program.h"

#include <cstdio>
#include <iostream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <conio.h>
#include <vector>
#endif

namespace sspack {

namespace fs = std::filesystem;

std::optional<fs::path> ownProgramPath()
{
#ifdef _WIN32
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return std::nullopt;
        if (length < name.size())
            return fs::path(std::wstring(name.data(), length));
        name.resize(name.size() * 2);
    }
#else
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    return self;
#endif
}

bool consoleClosesWithProgram()
{
#ifdef _WIN32
    // A console that lists this process alone was made for it (Explorer started it); under a
    // command prompt cmd.exe is listed too. Input from a pipe or a file reads no key.
    // GetConsoleProcessList came with Windows XP: looked up, so that sspack.exe still starts before.
    using ProcessList = DWORD(WINAPI*)(LPDWORD, DWORD);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto processList =
        kernel ? reinterpret_cast<ProcessList>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetConsoleProcessList")))
               : nullptr;
    DWORD processes[2];
    DWORD mode = 0;
    return processList && processList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
#else
    return false;
#endif
}

void waitForKeyBeforeClosing()
{
    std::cout << "\nPress any key to close this window." << std::flush;
#ifdef _WIN32
    _getch();
#else
    std::getchar();
#endif
    std::cout << '\n';
}

} // namespace sspack
