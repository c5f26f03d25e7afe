// A stand-in for the player's setup program, for tests and the demo only. It puts the stand-in
// control it carries (resource 1) into <system>\Macromed\Flash\Flash.ocx, registers it and, at
// its end, shows the prompt the installer must answer: "Macromedia Flash Player 7" with Yes and
// No. "/Q" is required, as the installer always passes it; without it nothing is installed.
// Test options from the environment: FLASH_SETUP_NO_PROMPT=1 leaves the prompt out,
// FLASH_SETUP_DELAY_MS waits before installing, FLASH_SETUP_LOG names a file that gets one line
// per step ("args ...", "installed PATH" or "replaced-at-restart PATH", "answered N"),
// FLASH_SETUP_HOLD_IMAGE=1 keeps its own file from being deleted while it runs (see holdOwnFile).
#include <windows.h>

#include "../stand_in_log.h"

#include <cstdlib>
#include <string>

namespace {

using stand_in::environment;

void log(const std::string& line)
{
    stand_in::appendLine("FLASH_SETUP_LOG", line);
}

bool writeCarriedControl(const std::string& path)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (!found) return false;
    const void* bytes = LockResource(LoadResource(nullptr, found));
    const DWORD size = SizeofResource(nullptr, found);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

bool registerControl(const std::string& path)
{
    HMODULE control = LoadLibraryA(path.c_str());
    if (!control) return false;
    using RegisterFn = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(control, "DllRegisterServer")));
    const bool ok = registerServer && SUCCEEDED(registerServer());
    FreeLibrary(control);
    return ok;
}

// Installs the control as Flash.ocx; when the old one is in use, beside it, taking its place at
// the next start of Windows, as a real setup does.
std::string install()
{
    char system[MAX_PATH] {};
    GetSystemDirectoryA(system, sizeof system);
    const std::string dir = std::string(system) + "\\Macromed\\Flash\\";
    CreateDirectoryA((std::string(system) + "\\Macromed").c_str(), nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string target = dir + "Flash.ocx";
    if (writeCarriedControl(target)) {
        registerControl(target);
        return "installed " + target;
    }
    const std::string pending = dir + "Flash.new";
    if (!writeCarriedControl(pending)) return "failed " + target;
    MoveFileExA(pending.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
    registerControl(pending);
    return "replaced-at-restart " + target;
}

// Windows refuses to delete the file of a running program; Wine 8 lets it go. Held open without
// delete sharing, the file stays as it would on Windows until the program ends.
void holdOwnFile()
{
    char path[MAX_PATH] {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    if (environment("FLASH_SETUP_HOLD_IMAGE") == "1") holdOwnFile();
    const std::string arguments = commandLine;
    log("args " + arguments);
    if (arguments.find("/Q") == std::string::npos && arguments.find("/q") == std::string::npos) return 1;
    if (const std::string delay = environment("FLASH_SETUP_DELAY_MS"); !delay.empty())
        Sleep(static_cast<DWORD>(std::atoi(delay.c_str())));
    log(install());
    if (environment("FLASH_SETUP_NO_PROMPT") == "1") return 0;
    const int answer = MessageBoxA(nullptr, "Macromedia Flash Player 7 was installed. Restart Windows now?",
        "Macromedia Flash Player 7", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
    log("answered " + std::to_string(answer));
    return 0;
}
