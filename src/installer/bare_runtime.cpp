// The installer and the engine run without a C runtime, since the first Windows 95 has no
// msvcrt.dll: the program's entry point, memory from the process heap, and the few string
// functions the C++ library calls. Compiled so that these loops are not turned back into calls to
// themselves.
#include <windows.h>

#include <cstddef>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand);

// The linker's list of initialisers of objects outside functions: -1, the entries, then 0.
extern "C" void (*__CTOR_LIST__[])();

namespace {

// In the order the C runtime would run them: the last entry first.
void runInitialisers()
{
    std::size_t count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) {
        ++count;
    }
    for (; count > 0; --count) {
        __CTOR_LIST__[count]();
    }
}

// What follows the program's name on the command line, as the C runtime would give WinMain.
char* argumentsAfterProgramName(char* line)
{
    if (*line == '"') {
        for (++line; *line != '\0' && *line != '"'; ++line) {
        }
        if (*line == '"') {
            ++line;
        }
    } else {
        for (; *line > ' '; ++line) {
        }
    }
    for (; *line != '\0' && *line <= ' '; ++line) {
    }
    return line;
}

} // namespace

extern "C" {

[[noreturn]] void programStart()
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    runInitialisers();
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr,
                                          argumentsAfterProgramName(GetCommandLineA()), show)));
}

// Objects outside functions would have their destructors run here at the end; nothing is kept, as
// the process's end frees their memory and handles, and no exit-time code runs through data that
// may have been damaged (an installer that found its own file changed ends at once).
int atexit(void (*)())
{
    return 0;
}

// Only a fault reaches this (memory exhausted): end as the C runtime's abort would, with code 3.
[[noreturn]] void abort()
{
    ExitProcess(3);
}

void* malloc(std::size_t size)
{
    return HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
}

void free(void* block)
{
    if (block) {
        HeapFree(GetProcessHeap(), 0, block);
    }
}

std::size_t strlen(const char* text)
{
    const char* end = text;
    while (*end != '\0') {
        ++end;
    }
    return static_cast<std::size_t>(end - text);
}

int strncmp(const char* a, const char* b, std::size_t n)
{
    for (; n > 0; --n, ++a, ++b) {
        if (*a != *b || *a == '\0') {
            return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        }
    }
    return 0;
}

void* memchr(const void* block, int value, std::size_t n)
{
    for (auto* p = static_cast<const unsigned char*>(block); n > 0; --n, ++p) {
        if (*p == static_cast<unsigned char>(value)) {
            return const_cast<unsigned char*>(p);
        }
    }
    return nullptr;
}

} // extern "C"

void operator delete(void* block) noexcept
{
    free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    free(block);
}
