// Setting the earlier copy of a saver aside, and putting it back or deleting it.
#include "winsys/saver_set_aside.h"

#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "ui/message_dialog.h"
#include "ui/win_handle.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/restart_deletion.h"
#include "winsys/saver_activation.h"

#include <windows.h>

namespace {

constexpr const char* kSetAsideSuffix = ".zqa";
constexpr const char* kDataDirSuffix = " dir\\";

// The roots an uninstall entry may be under, in the order registration tries them.
HKEY uninstallRoot(std::size_t index)
{
    return index == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// What one install set aside and remembered; owned by this unit for the install's length.
struct SetAsideCopy {
    std::string name;
    std::vector<std::string> engines;  // where each set-aside engine belongs
    std::vector<std::string> dataDirs; // where each set-aside data directory belongs
    std::string screenSaverLine;
    std::string activeEngine; // the engine the line named, when it named this saver
    UninstallEntry uninstall[2]; // under each uninstallRoot
    bool remembered = false;
};

SetAsideCopy& setAside()
{
    static SetAsideCopy copy;
    return copy;
}

// A rename, never a copy: MoveFileA on Windows 95, 98 and ME, which lack MoveFileExA; the same
// directory is the same drive there.
bool renameItem(const std::string& from, const std::string& to)
{
    const std::string source = from.back() == '\\' ? from.substr(0, from.size() - 1) : from;
    const std::string target = to.back() == '\\' ? to.substr(0, to.size() - 1) : to;
    if (Win9X()) return MoveFileA(source.c_str(), target.c_str()) != 0;
    return MoveFileExA(source.c_str(), target.c_str(), 0) != 0;
}

// Moves a file no other program holds open: one in use stays, as its deletion would have failed.
bool moveUnusedFile(const std::string& from, const std::string& to)
{
    ui::FileHandle probe(CreateFileA(from.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!probe) return false;
    probe.reset();
    return renameItem(from, to);
}

bool sameFile(const std::string& a, const std::string& b)
{
    const std::string shortA = shortPathOf(a);
    return !shortA.empty() && lowerAscii(shortA) == lowerAscii(shortPathOf(b));
}

// Moves every entry of the directory from into the directory to (both ending with a backslash),
// making to and its subdirectories with from's attributes; what cannot be moved stays. Removes
// from when it is left empty. True when to exists.
bool moveTree(const std::string& from, const std::string& to, bool (*moveFile)(const std::string&, const std::string&))
{
    if (!directoryExists(to) && !CreateDirectoryA(to.c_str(), nullptr)) return false;
    WIN32_FIND_DATAA entry{};
    HANDLE listing = FindFirstFileA((from + "*.*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::string item = entry.cFileName;
            if (item == "." || item == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                moveTree(from + item + "\\", to + item + "\\", moveFile);
            } else {
                moveFile(from + item, to + item);
            }
        } while (FindNextFileA(listing, &entry));
        FindClose(listing);
    }
    const DWORD attributes = GetFileAttributesA(from.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesA(to.c_str(), attributes);
        SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!RemoveDirectoryA(from.c_str())) SetFileAttributesA(from.c_str(), attributes);
    }
    return true;
}

// Puts the set-aside files back; gives the set-aside paths of what stays aside.
std::vector<std::string> putBackFiles(SetAsideCopy& copy)
{
    std::vector<std::string> keptAside;
    for (const std::string& engine : copy.engines) {
        if (!renameItem(setAsideName(engine), engine)) keptAside.push_back(setAsideName(engine));
    }
    for (const std::string& dataDir : copy.dataDirs) {
        const std::string aside = setAsideName(dataDir);
        if (!moveTree(aside, dataDir, renameItem) || directoryExists(aside)) keptAside.push_back(aside);
    }
    copy.engines.clear();
    copy.dataDirs.clear();
    return keptAside;
}

void remember(SetAsideCopy& copy, const std::vector<std::string>& dirs, const std::string& name)
{
    copy = SetAsideCopy{};
    copy.name = name;
    copy.remembered = true;
    copy.screenSaverLine = activeSaverSetting();
    for (const std::string& dir : dirs) {
        const std::string engine = dir + name + ".scr";
        if (copy.activeEngine.empty() && !copy.screenSaverLine.empty() && sameFile(copy.screenSaverLine, engine)) {
            copy.activeEngine = engine;
        }
    }
    for (std::size_t root = 0; root < 2; ++root) {
        copy.uninstall[root] = readUninstallEntry(name, uninstallRoot(root));
    }
}

} // namespace

std::string setAsideName(const std::string& path)
{
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1) + kSetAsideSuffix + "\\";
    return path + kSetAsideSuffix;
}

int32_t setAsideSaver(const std::vector<std::string>& dirs, const std::string& name, int engineAttempts)
{
    SetAsideCopy& copy = setAside();
    remember(copy, dirs, name);
    for (const std::string& dir : dirs) {
        const std::string engine = dir + name + ".scr";
        if (!fileExists(engine)) continue;
        bool moved = false;
        for (int attempt = 0; attempt < engineAttempts && !moved; ++attempt) {
            moved = moveUnusedFile(engine, setAsideName(engine));
        }
        if (!moved) {
            putBackFiles(copy);
            return result::saverInUse;
        }
        copy.engines.push_back(engine);
    }
    for (const std::string& dir : dirs) {
        const std::string dataDir = dir + name + kDataDirSuffix;
        if (!directoryExists(dataDir)) continue;
        if (!moveTree(dataDir, setAsideName(dataDir), moveUnusedFile)) {
            const DWORD error = GetLastError();
            putBackFiles(copy);
            return error != 0 ? static_cast<int32_t>(error) : static_cast<int32_t>(ERROR_GEN_FAILURE);
        }
        copy.dataDirs.push_back(dataDir);
    }
    return result::ok;
}

std::vector<std::string> restoreSetAsideSaver()
{
    SetAsideCopy& copy = setAside();
    if (!copy.remembered) return {};
    std::vector<std::string> keptAside = putBackFiles(copy);
    for (std::size_t root = 0; root < 2; ++root) {
        restoreUninstallEntry(copy.name, uninstallRoot(root), copy.uninstall[root]);
    }
    // The restored engine may have a new short name.
    std::string line = copy.screenSaverLine;
    if (!copy.activeEngine.empty()) {
        if (const std::string shortEngine = shortPathOf(copy.activeEngine); !shortEngine.empty()) line = shortEngine;
    }
    if (activeSaverSetting() != line) putActiveSaverSetting(line);
    copy = SetAsideCopy{};
    return keptAside;
}

void reportNotRestored(const std::vector<std::string>& keptAside)
{
    std::string text = resourceText(IDS_SAVER_NOT_RESTORED);
    for (const std::string& path : keptAside) text += "\r\n" + path;
    ui::messageDialog(text, ui::DialogKind::error, {ui::DialogButton::abort});
}

void discardSetAsideSaver()
{
    SetAsideCopy& copy = setAside();
    for (const std::string& engine : copy.engines) {
        const std::string aside = setAsideName(engine);
        if (deleteFileForced(aside) != 0) deleteAtRestart(aside);
    }
    for (const std::string& dataDir : copy.dataDirs) {
        deleteDirTreeNowOrAtRestart(setAsideName(dataDir));
    }
    copy = SetAsideCopy{};
}
