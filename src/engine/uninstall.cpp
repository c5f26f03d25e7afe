#include "uninstall.h"

#include "elevation.h"
#include "engine_ids.h"
#include "file_removal.h"
#include "own_path.h"
#include "restart_deletion.h"
#include "settings.h"
#include "system_functions.h"
#include "texts.h"

#include <windows.h>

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

std::string decimal(DWORD value)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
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

// Visits the entries of the saver's names whose command runs this engine: an entry of the same
// name that runs something else, or another copy of the engine, is another program's. Read only
// where nothing is removed, as a run without elevation may not write HKLM.
template <typename Visit>
void forOwnEntries(const SaverContent& content, const OwnPath& own, REGSAM access, Visit visit)
{
    std::vector<std::string> keyNames{content.engineName};
    if (lstrcmpiA(content.title.c_str(), content.engineName.c_str()) != 0) {
        keyNames.push_back(content.title);
    }
    for (const RegistryPlace& place : uninstallPlaces()) {
        HKEY base = nullptr;
        if (RegOpenKeyExA(place.root, kUninstallBase, 0, access | place.view, &base) != ERROR_SUCCESS) {
            continue;
        }
        for (const std::string& name : keyNames) {
            HKEY entry = nullptr;
            if (name.empty() || name.find('\\') != std::string::npos ||
                RegOpenKeyExA(base, name.c_str(), 0, KEY_READ | place.view, &entry) != ERROR_SUCCESS) {
                continue;
            }
            const std::string command = readString(entry, "UninstallString");
            RegCloseKey(entry);
            if (own.isNamedBy(command)) {
                visit(base, name, place.view);
            }
        }
        RegCloseKey(base);
    }
}

bool isRecorded(const SaverContent& content, const OwnPath& own)
{
    bool recorded = false;
    forOwnEntries(content, own, KEY_READ, [&](HKEY, const std::string&, REGSAM) { recorded = true; });
    return recorded;
}

void removeUninstallEntries(const SaverContent& content, const OwnPath& own, Outcome& outcome)
{
    bool anyFound = false;
    bool allRemoved = true;
    forOwnEntries(content, own, KEY_ALL_ACCESS, [&](HKEY base, const std::string& name, REGSAM view) {
        anyFound = true;
        allRemoved = deleteKeyTree(base, name, view) && allRemoved;
    });
    if (anyFound) {
        outcome.note(allRemoved, "the entry in the list of installed programs");
    }
}

bool settingNamesEngine(const OwnPath& own)
{
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "system.ini");
    return own.isNamedBy(value);
}

// On the NT family system.ini's [boot] SCRNSAVE.EXE is mapped to the user's Control Panel\Desktop.
bool desktopValueNamesEngine(const OwnPath& own, bool remove)
{
    HKEY key = nullptr;
    if (isWindows9x() ||
        RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    bool names = own.isNamedBy(readString(key, "SCRNSAVE.EXE"));
    if (names && remove && RegDeleteValueA(key, "SCRNSAVE.EXE") == ERROR_SUCCESS) {
        names = false;
    }
    RegCloseKey(key);
    return names;
}

void removeActiveSaverSetting(const OwnPath& own, Outcome& outcome)
{
    const bool inProfile = settingNamesEngine(own);
    const bool inDesktop = desktopValueNamesEngine(own, false);
    if (!inProfile && !inDesktop) {
        return;
    }
    if (inProfile) {
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", nullptr, "system.ini");
    }
    desktopValueNamesEngine(own, true);
    const bool gone = !settingNamesEngine(own) && !desktopValueNamesEngine(own, false);
    outcome.note(gone, "the setting that made it the active screen saver");
}

// Settings that another engine of the same title saved last are that one's; settings from an
// engine that recorded no path are the installed one's.
void removeOwnSettings(const std::string& title, const OwnPath& own, Outcome& outcome)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath(title).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    const std::string savedBy = readString(key, kEngineValue);
    RegCloseKey(key);
    if (!savedBy.empty() && !own.isNamedBy("\"" + savedBy + "\"")) {
        return;
    }
    outcome.note(deleteKeyTree(HKEY_CURRENT_USER, settingsKeyPath(title), 0), "its settings");
    // The shared parent goes with the last saver's settings; RegDeleteKeyA on NT refuses a key
    // that still has subkeys, and on the 95 family it is checked first.
    HKEY parent = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsBase, 0, KEY_READ, &parent) == ERROR_SUCCESS) {
        DWORD subkeys = 1;
        DWORD values = 1;
        RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(parent);
        if (subkeys == 0 && values == 0) {
            RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsBase);
        }
    }
}

struct Leftovers {
    bool any = false;       // the entry and the engine stay, to remove them later
    bool atRestart = false; // files in use go when Windows restarts
};

void removeSaverData(const std::string& dataDir, Outcome& outcome, Leftovers& left)
{
    const TreeRemoval tree = engine::removeDataDirectory(dataDir);
    if (!tree.ours) {
        return;
    }
    if (tree.atRestart.empty() && tree.remaining.empty()) {
        outcome.note(tree.gone, dataDir);
        return;
    }
    for (const std::string& file : tree.atRestart) {
        outcome.note(false, file + " " + text(IDS_AT_RESTART));
    }
    for (const std::string& file : tree.remaining) {
        outcome.note(false, file);
    }
    left.any = true;
    left.atRestart = !tree.atRestart.empty();
}

// A running program cannot delete its own file on Windows. It is renamed first, so that a saver
// installed again before the restart puts its engine at a path the restart does not delete.
void removeEngine(const std::string& enginePath, Outcome& outcome)
{
    SetFileAttributesA(enginePath.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(enginePath.c_str()) || !fileExists(enginePath)) {
        outcome.note(true, enginePath);
        return;
    }
    const std::string aside = moveAside(enginePath);
    const bool marked = deleteAtRestart(aside.empty() ? enginePath : aside);
    outcome.atRestart = marked;
    outcome.note(marked, enginePath);
}

// Where /u refuses: told in a message box unless quiet; the code says why.
int refuse(const Arguments& args, const std::string& caption, const std::string& message, int code)
{
    if (!args.quiet) {
        MessageBoxA(nullptr, message.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }
    return code;
}

} // namespace

int runUninstall(const SaverContent& content, const Arguments& args)
{
    // An engine named ".scr" has no title: its file name says which one it is.
    const std::string caption =
        content.title.empty() ? content.enginePath.substr(content.enginePath.find_last_of('\\') + 1) : content.title;
    if (content.pathProblem != PathProblem::none) {
        return refuse(args, caption, text(IDS_UNSAFE_PATH, content.enginePath), kUnsafeName);
    }
    if (content.engineName.empty() || !isUsableTitle(content.title)) {
        return refuse(args, caption, text(IDS_NO_NAME, content.enginePath), kUnsafeName);
    }
    const OwnPath own = ownPathOf(content.enginePath);
    if (!own.isInFirstDir() && !isRecorded(content, own)) {
        return refuse(args, caption, text(IDS_NOT_INSTALLED, content.title, content.enginePath), kNotInstalled);
    }
    if (!args.elevated && canBeElevated()) {
        const ElevatedRun run = runElevated(content.enginePath, args.quiet);
        if (run.started) {
            return static_cast<int>(run.exitCode);
        }
        const std::string message = run.error == ERROR_CANCELLED
                                        ? text(IDS_ELEVATION_REFUSED, content.title)
                                        : text(IDS_ELEVATION_FAILED, content.title, decimal(run.error));
        return refuse(args, caption, message, kNotElevated);
    }
    if (!args.quiet && MessageBoxA(nullptr, text(IDS_REMOVE_QUESTION, content.title).c_str(), caption.c_str(),
                                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
        return kDeclined;
    }
    Outcome outcome;
    Leftovers left;
    removeSaverData(content.dataDir, outcome, left);
    removeActiveSaverSetting(own, outcome);
    removeOwnSettings(content.title, own, outcome);
    // With files of the saver left (in use until the restart), the entry and the engine stay, so
    // that the entry still removes what is left.
    if (!left.any) {
        removeUninstallEntries(content, own, outcome);
        removeEngine(content.enginePath, outcome);
    }
    if (!args.quiet) {
        std::string message;
        if (outcome.remaining.empty()) {
            message = text(IDS_REMOVED, content.title, outcome.removed);
            if (outcome.atRestart) {
                message += "\r\n" + text(IDS_REMOVED_AT_RESTART);
            }
        } else {
            message = text(IDS_REMOVE_FAILED, content.title, outcome.remaining);
            if (left.atRestart) {
                message += "\r\n" + text(IDS_FINISH_AFTER_RESTART);
            }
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
