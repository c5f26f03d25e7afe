// Setting the earlier copy of a saver aside, and putting it back or deleting it.
#include "winsys/saver_set_aside.h"

#include "name_safety.h"
#include "base/install_log.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "ui/message_dialog.h"
#include "ui/win_handle.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/install_paths.h"
#include "base/never_destroyed.h"
#include "winsys/restart_deletion.h"
#include "winsys/saver_activation.h"
#include "winsys/set_aside_record.h"

#include <windows.h>

namespace {

// Literals as views of known length: no length count at run time.
using namespace std::string_view_literals;

constexpr const char* kSetAsideSuffix = ".zqa";

// What this install set aside and remembered: set for the install's length, owned by this unit.
struct ThisInstall {
    SetAsideCopy copy;
    bool remembered = false;
};

constinit NeverDestroyed<ThisInstall> lastingInstall;

ThisInstall& thisInstall()
{
    return lastingInstall.get();
}

// A rename, never a copy: MoveFileA on Windows 95, 98 and ME, which lack MoveFileExA; the same
// directory is the same drive there.
bool renameItem(const std::string& from, const std::string& to)
{
    const std::string source = withoutTrailingBackslash(from);
    const std::string target = withoutTrailingBackslash(to);
    if (Win9X()) return MoveFileA(source.c_str(), target.c_str()) != 0;
    return MoveFileExA(source.c_str(), target.c_str(), 0) != 0;
}

DWORD renameAny(const std::string& from, const std::string& to)
{
    return renameItem(from, to) ? ERROR_SUCCESS : GetLastError();
}

// Moves a file no other program holds open: the system's error when it is in use or stays.
DWORD moveUnusedFile(const std::string& from, const std::string& to)
{
    ui::FileHandle probe(CreateFileA(from.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!probe) return GetLastError();
    probe.reset();
    return renameAny(from, to);
}

using MoveFn = DWORD (*)(const std::string&, const std::string&);

bool sameFile(const std::string& a, const std::string& b)
{
    const std::string shortA = shortPathOf(a);
    return !shortA.empty() && format::equalsIgnoringCase(shortA, shortPathOf(b));
}

bool existsAtAll(const std::string& path)
{
    return GetFileAttributesA(withoutTrailingBackslash(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first item a move left behind, and the system's reason.
struct MoveFailure {
    std::string path;
    DWORD error = ERROR_SUCCESS;
    explicit operator bool() const { return error != ERROR_SUCCESS; }
    void keepFirst(const MoveFailure& other)
    {
        if (!*this) *this = other;
    }
};

bool listed(const std::vector<std::string>& paths, const std::string& path)
{
    for (const std::string& listedPath : paths) {
        if (format::equalsIgnoringCase(listedPath, path)) return true;
    }
    return false;
}

// Moves every entry of the directory from into the directory to (both ending with a backslash),
// making to and its subdirectories with from's attributes, and removes from once it is empty.
// Every item is tried; gives the first that stayed, except the files of mayStay (full paths): a
// package file that another program holds open is skipped when the package writes it, so it may
// stay as the earlier saver's. A directory that stays empty holds nothing to lose. A root that is
// a directory link moves as itself, never what it points to, which is not the saver's.
MoveFailure moveTree(const std::string& from, const std::string& to, MoveFn moveFile,
                     const std::vector<std::string>& mayStay)
{
    if (isDirectoryLinkAt(from)) {
        return {from, renameAny(from, to)};
    }
    if (!directoryExists(to) && !CreateDirectoryA(to.c_str(), nullptr)) return {to, GetLastError()};
    MoveFailure failure;
    WIN32_FIND_DATAA entry{};
    if (const ui::FindHandle listing(FindFirstFileA((from + "*.*").c_str(), &entry)); listing) {
        do {
            const std::string_view item = entry.cFileName;
            if (item == "."sv || item == ".."sv) continue;
            std::string source = from;
            source += item;
            std::string target = to;
            target += item;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                failure.keepFirst({source, renameAny(source, target)});
            } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                source += '\\';
                target += '\\';
                failure.keepFirst(moveTree(source, target, moveFile, mayStay));
            } else if (const DWORD error = moveFile(source, target);
                       error != ERROR_SUCCESS && !listed(mayStay, source)) {
                failure.keepFirst({source, error});
            }
        } while (FindNextFileA(listing.get(), &entry));
    }
    const DWORD attributes = GetFileAttributesA(from.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesA(to.c_str(), attributes);
        SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!RemoveDirectoryA(from.c_str())) SetFileAttributesA(from.c_str(), attributes);
    }
    return failure;
}

void logMove(const char* what, const std::string& from, const std::string& to)
{
    std::string detail = from;
    detail.append(" -> ").append(to);
    install_log::note(what, detail);
}

// Puts back whatever of the copy is set aside; gives the set-aside paths of what stays aside.
std::vector<std::string> putBackFiles(const SetAsideCopy& copy)
{
    std::vector<std::string> keptAside;
    for (const std::string& engine : copy.engines) {
        const std::string aside = setAsideName(engine);
        if (!fileExists(aside)) continue;
        if (renameItem(aside, engine)) {
            logMove("put back", aside, engine);
        } else {
            keptAside.push_back(aside);
        }
    }
    for (const std::string& dataDir : copy.dataDirs) {
        const std::string aside = setAsideName(dataDir);
        if (!existsAtAll(aside)) continue;
        if (moveTree(aside, dataDir, renameAny, {}) || existsAtAll(aside)) {
            keptAside.push_back(aside);
        } else {
            logMove("put back", aside, dataDir);
        }
    }
    for (const std::string& aside : keptAside) install_log::note("not put back", aside);
    return keptAside;
}

void deleteSetAsideFiles(const SetAsideCopy& copy)
{
    for (const std::string& engine : copy.engines) {
        const std::string aside = setAsideName(engine);
        if (deleteFileForced(aside) != 0) {
            deleteAtRestart(aside);
            install_log::note("set-aside copy removed at restart", aside);
        } else {
            install_log::note("set-aside copy removed", aside);
        }
    }
    for (const std::string& dataDir : copy.dataDirs) {
        const std::string aside = setAsideName(dataDir);
        install_log::note(deleteDirTreeNowOrAtRestart(aside) != 0 ? "set-aside copy removed at restart"
                                                                   : "set-aside copy removed",
                          aside);
    }
}

// Puts back the uninstall entry and system.ini's screen saver line as they were.
void restoreSettings(const SetAsideCopy& copy)
{
    for (std::size_t root = 0; root < 2; ++root) {
        if (copy.uninstall[root].present) {
            restoreUninstallEntry(copy.name, uninstallRoot(root), copy.uninstall[root]);
        } else {
            unregisterUninstallUnder(copy.name, uninstallRoot(root));
        }
    }
    // The restored engine may have a new short name.
    std::string line = copy.screenSaverLine;
    if (!copy.activeEngine.empty()) {
        if (const std::string shortEngine = shortPathOf(copy.activeEngine); !shortEngine.empty()) line = shortEngine;
    }
    if (activeSaverSetting() != line) putActiveSaverSetting(line);
}

SetAsideCopy remember(const std::vector<std::string>& dirs, const std::string& name)
{
    SetAsideCopy copy;
    copy.name = name;
    copy.screenSaverLine = activeSaverSetting();
    for (const std::string& dir : dirs) {
        const std::string engine = dir + name + ".scr";
        if (fileExists(engine)) copy.engines.push_back(engine);
        if (directoryExists(dir + name + saverDataDirSuffix())) copy.dataDirs.push_back(dir + name + saverDataDirSuffix());
        if (copy.activeEngine.empty() && !copy.screenSaverLine.empty() && sameFile(copy.screenSaverLine, engine)) {
            copy.activeEngine = engine;
        }
    }
    for (std::size_t root = 0; root < 2; ++root) {
        copy.uninstall[root] = readUninstallEntry(name, uninstallRoot(root));
    }
    return copy;
}

// Tells the user why the earlier saver stays as it is, naming the item in the way.
void reportNotSetAside(const std::string& path)
{
    std::string text = resourceText(IDS_SAVER_NOT_SET_ASIDE);
    text.append("\r\n").append(path);
    ui::messageDialog(text, ui::DialogKind::error,
                      {ui::DialogButton::abort});
}

// A set-aside name already taken holds what an earlier run could not put back: it is never
// merged into, and so never deleted with this install's copy.
MoveFailure takenSetAsideName(const SetAsideCopy& copy)
{
    for (const std::vector<std::string>* items : {&copy.engines, &copy.dataDirs}) {
        for (const std::string& item : *items) {
            if (const std::string aside = setAsideName(item); existsAtAll(aside)) return {aside, ERROR_ALREADY_EXISTS};
        }
    }
    return {};
}

// Sets aside every item of the copy, or nothing: 0, or the failure with everything put back.
// An engine in use gives result::saverInUse; any other item that stays, the system's error, but
// for the package's own files in the data directory (packageFiles), which may stay in use.
int32_t moveAside(const SetAsideCopy& copy, int engineAttempts, const std::vector<std::string>& packageFiles)
{
    if (const MoveFailure taken = takenSetAsideName(copy)) {
        install_log::note("set-aside name taken", taken.path);
        reportNotSetAside(taken.path);
        return static_cast<int32_t>(taken.error);
    }
    for (const std::string& engine : copy.engines) {
        bool moved = false;
        for (int attempt = 0; attempt < engineAttempts && !moved; ++attempt) {
            moved = moveUnusedFile(engine, setAsideName(engine)) == ERROR_SUCCESS;
        }
        if (!moved) {
            install_log::note("not set aside (in use)", engine);
            putBackFiles(copy);
            return result::saverInUse;
        }
        logMove("set aside", engine, setAsideName(engine));
    }
    for (const std::string& dataDir : copy.dataDirs) {
        std::vector<std::string> mayStay;
        for (const std::string& name : packageFiles) mayStay.push_back(dataDir + name);
        if (const MoveFailure failure = moveTree(dataDir, setAsideName(dataDir), moveUnusedFile, mayStay)) {
            std::string detail = failure.path;
            detail.append(" (").append(std::to_string(failure.error)).append(")");
            install_log::note("not set aside", detail);
            const std::vector<std::string> keptAside = putBackFiles(copy);
            reportNotSetAside(failure.path);
            if (!keptAside.empty()) reportNotRestored(keptAside);
            return static_cast<int32_t>(failure.error);
        }
        logMove("set aside", dataDir, setAsideName(dataDir));
    }
    return result::ok;
}

} // namespace

std::string setAsideName(const std::string& path)
{
    if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1) + kSetAsideSuffix + "\\";
    return path + kSetAsideSuffix;
}

int32_t setAsideSaver(const std::vector<std::string>& dirs, const std::string& name, int engineAttempts,
                      const std::vector<std::string>& packageFiles)
{
    ThisInstall& install = thisInstall();
    install = {remember(dirs, name), true};
    const SetAsideCopy& copy = install.copy;
    if (copy.engines.empty() && copy.dataDirs.empty()) return result::ok;
    // Written before anything moves: a killed installer's next run must find all of it.
    if (const int32_t code = writeSetAsideRecord(setAsideRecordPath(installPaths().SystemDir, name), copy)) {
        install = {};
        return code;
    }
    const int32_t code = moveAside(copy, engineAttempts, packageFiles);
    if (code != result::ok) {
        removeSetAsideRecord();
        install = {};
        return code;
    }
    markSetAsideRecord(RecordState::aside);
    return result::ok;
}

std::vector<std::string> restoreSetAsideSaver()
{
    ThisInstall& install = thisInstall();
    if (!install.remembered) return {};
    const std::vector<std::string> keptAside = putBackFiles(install.copy);
    restoreSettings(install.copy);
    removeSetAsideRecord();
    install = {};
    return keptAside;
}

void reportNotRestored(const std::vector<std::string>& keptAside)
{
    std::string text = resourceText(IDS_SAVER_NOT_RESTORED);
    for (const std::string& path : keptAside) text.append("\r\n").append(path);
    ui::messageDialog(text, ui::DialogKind::error, {ui::DialogButton::abort});
}

void discardSetAsideSaver()
{
    ThisInstall& install = thisInstall();
    markSetAsideRecord(RecordState::complete);
    deleteSetAsideFiles(install.copy);
    removeSetAsideRecord();
    install = {};
}

void recoverSetAsideSaver(const std::string& systemDir, const std::string& name)
{
    // The name is joined to the system directory and handed to deletions.
    if (format::checkSaverName(name) != format::NameProblem::none) return;
    const std::string record = setAsideRecordPath(systemDir, name);
    SetAsideCopy copy;
    RecordState state = RecordState::moving;
    if (!fileExists(record) || !takeOverSetAsideRecord(record, copy, state) || copy.name != name) {
        removeSetAsideRecord();
        return;
    }
    if (state == RecordState::complete) {
        deleteSetAsideFiles(copy);
        removeSetAsideRecord();
        return;
    }
    // What the killed install wrote in the system directory goes (it wrote nothing while still
    // moving the copy aside); what it found there and had not set aside yet is the earlier
    // saver's and stays.
    auto ownedByEarlier = [&](const std::vector<std::string>& items, const std::string& item) {
        for (const std::string& earlier : items) {
            if (earlier == item) return !fileExists(setAsideName(item)) && !directoryExists(setAsideName(item));
        }
        return false;
    };
    const std::string engine = systemDir + name + ".scr";
    const std::string dataDir = systemDir + name + saverDataDirSuffix();
    if (state == RecordState::aside) {
        if (!ownedByEarlier(copy.engines, engine)) deleteFileForced(engine);
        if (!ownedByEarlier(copy.dataDirs, dataDir)) deleteDirTree(dataDir);
    }
    const std::vector<std::string> keptAside = putBackFiles(copy);
    restoreSettings(copy);
    removeSetAsideRecord();
    if (!keptAside.empty()) reportNotRestored(keptAside);
}
