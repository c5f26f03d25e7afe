// A DLL that only tells that it was loaded: on attach it creates "<its own file name>.loaded" in the
// folder named by the environment variable CANARY_DIR. Copied under the names of DLLs a program
// might load, it shows which of them a planted copy would have replaced.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char dir[MAX_PATH] = {};
    char self[MAX_PATH] = {};
    const DWORD dirLength = GetEnvironmentVariableA("CANARY_DIR", dir, MAX_PATH);
    const DWORD selfLength = GetModuleFileNameA(instance, self, MAX_PATH);
    if (dirLength == 0 || dirLength >= MAX_PATH || selfLength == 0 || selfLength >= MAX_PATH)
        return TRUE;
    const char* name = self;
    for (const char* p = self; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    char marker[2 * MAX_PATH] = {};
    wsprintfA(marker, "%s\\%s.loaded", dir, name);
    HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, self, selfLength, &written, nullptr);
        CloseHandle(file);
    }
    return TRUE;
}
