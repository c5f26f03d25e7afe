#include "uninstall.h"

#include "engine_ids.h"
#include "file_removal.h"
#include "settings.h"
#include "system_functions.h"
#include "texts.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace engine {
namespace {

constexpr char kUninstallBase[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct Outcome {
    std::string removed;
    std::string remaining;
    bool atRestart = false;

    void note(bool done, const std::string& what) { (done ? removed : remaining) += "  " + what + "\r\n"; }
};

std::string lowerCase(std::string text)
{
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The engine's long and short file names, lower case: what a recorded command or setting that
// names this engine ends with, whichever system directory (System32 or SysWOW64) it was written as.
std::vector<std::string> engineFileNames(const std::string& enginePath)
{
    std::vector<std::string> names{lowerCase(fileNameOf(enginePath))};
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(enginePath.c_str(), shortPath, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        names.push_back(lowerCase(fileNameOf(std::string(shortPath, length))));
    }
    return names;
}

// Whether a command line or path names the engine: its program part, up to ".scr", quoted or not.
bool namesEngine(const std::string& command, const std::vector<std::string>& engineNames)
{
    std::string text = lowerCase(command);
    const std::size_t start = text.find_first_not_of(" \t\"");
    if (start == std::string::npos) {
        return false;
    }
    text.erase(0, start);
    const std::size_t end = text.find(".scr");
    if (end == std::string::npos) {
        return false;
    }
    text.resize(end + 4);
    const std::string name = fileNameOf(text);
    for (const std::string& engineName : engineNames) {
        if (name == engineName) {
            return true;
        }
    }
    return false;
}

std::string readString(HKEY key, const char* name)
{
    char value[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof value - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    return value;
}

// RegDeleteKeyA removes no subkeys on the NT family: the deepest go first. The view is kept for
// every step, as a 32-bit program would otherwise reach only its own view of HKLM\Software.
bool deleteKeyTree(HKEY parent, const std::string& subkey, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    for (;;) {
        char child[256] = {};
        DWORD length = sizeof child;
        if (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            !deleteKeyTree(key, std::string(child, length), view)) {
            break;
        }
    }
    RegCloseKey(key);
    const auto deleteKeyEx = systemFunctions().regDeleteKeyEx;
    if (view != 0 && deleteKeyEx) {
        return deleteKeyEx(parent, subkey.c_str(), view, 0) == ERROR_SUCCESS;
    }
    return RegDeleteKeyA(parent, subkey.c_str()) == ERROR_SUCCESS;
}

struct RegistryPlace {
    HKEY root;
    REGSAM view;
};

// The installer writes its entry under HKLM, or HKCU where HKLM refused; on 64-bit Windows a
// 32-bit installer's HKLM entry lands in the 32-bit view, and another tool's in the 64-bit one.
std::vector<RegistryPlace> uninstallPlaces()
{
    if (runsUnderWow64()) {
        return {{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_CURRENT_USER, 0}};
    }
    return {{HKEY_LOCAL_MACHINE, 0}, {HKEY_CURRENT_USER, 0}};
}

// An entry of the saver's name is removed only when its command names this engine: an entry of
// the same name that runs something else is another program's.
void removeUninstallEntries(const SaverContent& content, const std::vector<std::string>& engineNames, Outcome& outcome)
{
    std::vector<std::string> keyNames{content.engineName};
    if (lstrcmpiA(content.title.c_str(), content.engineName.c_str()) != 0) {
        keyNames.push_back(content.title);
    }
    bool anyFound = false;
    bool allRemoved = true;
    for (const RegistryPlace& place : uninstallPlaces()) {
        HKEY base = nullptr;
        if (RegOpenKeyExA(place.root, kUninstallBase, 0, KEY_ALL_ACCESS | place.view, &base) != ERROR_SUCCESS) {
            continue;
        }
        for (const std::string& name : keyNames) {
            if (name.empty() || name.find('\\') != std::string::npos) {
                continue;
            }
            HKEY entry = nullptr;
            if (RegOpenKeyExA(base, name.c_str(), 0, KEY_READ | place.view, &entry) != ERROR_SUCCESS) {
                continue;
            }
            const std::string command = readString(entry, "UninstallString");
            RegCloseKey(entry);
            if (!namesEngine(command, engineNames)) {
                continue;
            }
            anyFound = true;
            allRemoved = deleteKeyTree(base, name, place.view) && allRemoved;
        }
        RegCloseKey(base);
    }
    if (anyFound) {
        outcome.note(allRemoved, "the entry in the list of installed programs");
    }
}

bool settingNamesEngine(const std::vector<std::string>& engineNames)
{
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "system.ini");
    return namesEngine(value, engineNames);
}

// On the NT family system.ini's [boot] SCRNSAVE.EXE is mapped to the user's Control Panel\Desktop.
bool desktopValueNamesEngine(const std::vector<std::string>& engineNames, bool remove)
{
    HKEY key = nullptr;
    if (isWindows9x() ||
        RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    bool names = namesEngine(readString(key, "SCRNSAVE.EXE"), engineNames);
    if (names && remove && RegDeleteValueA(key, "SCRNSAVE.EXE") == ERROR_SUCCESS) {
        names = false;
    }
    RegCloseKey(key);
    return names;
}

void removeActiveSaverSetting(const std::vector<std::string>& engineNames, Outcome& outcome)
{
    const bool inProfile = settingNamesEngine(engineNames);
    const bool inDesktop = desktopValueNamesEngine(engineNames, false);
    if (!inProfile && !inDesktop) {
        return;
    }
    if (inProfile) {
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", nullptr, "system.ini");
    }
    desktopValueNamesEngine(engineNames, true);
    const bool gone = !settingNamesEngine(engineNames) && !desktopValueNamesEngine(engineNames, false);
    outcome.note(gone, "the setting that made it the active screen saver");
}

void removeOwnSettings(const std::string& title, Outcome& outcome)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath(title).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    RegCloseKey(key);
    outcome.note(deleteKeyTree(HKEY_CURRENT_USER, settingsKeyPath(title), 0), "its settings");
    // The shared parent goes with the last saver's settings; RegDeleteKeyA on NT refuses a key
    // that still has subkeys, and on the 95 family it is checked first.
    HKEY parent = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Slideshow Saver", 0, KEY_READ, &parent) == ERROR_SUCCESS) {
        DWORD subkeys = 1;
        DWORD values = 1;
        RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(parent);
        if (subkeys == 0 && values == 0) {
            RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Slideshow Saver");
        }
    }
}

void removeEngine(const std::string& enginePath, Outcome& outcome)
{
    SetFileAttributesA(enginePath.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(enginePath.c_str()) || !fileExists(enginePath)) {
        outcome.note(true, enginePath);
        return;
    }
    // A running program cannot delete its own file on Windows.
    const bool marked = deleteAtRestart(enginePath);
    outcome.atRestart = marked;
    outcome.note(marked, enginePath);
}

// On Vista and later an administrator's programs run with a limited token unless elevated; the
// uninstall asks for the full one, the show never does.
bool canBeElevated()
{
    using OpenTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
    using TokenInfoFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
    if (isWindows9x() || LOBYTE(LOWORD(GetVersion())) < 6) {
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
    const bool limited = tokenInfo(token, static_cast<TOKEN_INFORMATION_CLASS>(kTokenElevationType), &type, sizeof type,
                                   &size) && type == kElevationLimited;
    CloseHandle(token);
    return limited;
}

// -1 when the elevated run could not be started for another reason than a refusal.
int runElevated(const std::string& enginePath, bool quiet)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "runas";
    info.lpFile = enginePath.c_str();
    // Marked, so that a run the system started without the full token never asks again.
    info.lpParameters = quiet ? "/u /q /elevated" : "/u /elevated";
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) {
        return GetLastError() == ERROR_CANCELLED ? kNotElevated : -1;
    }
    DWORD code = kNotAllRemoved;
    if (info.hProcess) {
        WaitForSingleObject(info.hProcess, INFINITE);
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
    }
    return static_cast<int>(code);
}

} // namespace

int runUninstall(const SaverContent& content, const Arguments& args)
{
    if (!args.elevated && canBeElevated()) {
        if (const int code = runElevated(content.enginePath, args.quiet); code >= 0) {
            return code;
        }
    }
    const std::string caption = content.title;
    if (!args.quiet && MessageBoxA(nullptr, text(IDS_REMOVE_QUESTION, content.title).c_str(), caption.c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
        return kDeclined;
    }
    const std::vector<std::string> engineNames = engineFileNames(content.enginePath);
    Outcome outcome;
    if (fileExists(content.dataDir)) {
        outcome.note(deleteTree(content.dataDir), content.dataDir);
    }
    removeUninstallEntries(content, engineNames, outcome);
    removeActiveSaverSetting(engineNames, outcome);
    removeOwnSettings(content.title, outcome);
    removeEngine(content.enginePath, outcome);
    if (!args.quiet) {
        std::string message;
        if (outcome.remaining.empty()) {
            message = text(IDS_REMOVED, content.title, outcome.removed);
            if (outcome.atRestart) {
                message += "\r\n" + text(IDS_REMOVED_AT_RESTART);
            }
        } else {
            message = text(IDS_REMOVE_FAILED, content.title, outcome.remaining);
        }
        MessageBoxA(nullptr, message.c_str(), caption.c_str(),
                    MB_OK | MB_SETFOREGROUND | (outcome.remaining.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    }
    if (!outcome.remaining.empty()) {
        return kNotAllRemoved;
    }
    return outcome.atRestart ? kRemovedAtRestart : kRemoved;
}

} // namespace engine
