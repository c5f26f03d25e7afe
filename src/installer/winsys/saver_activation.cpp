// Activation in system.ini, the uninstall entry, and the clean-up of a failed install.
#include "winsys/saver_activation.h"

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

#include <algorithm>
#include <vector>

namespace {

// A bare file name, so the private profile calls look for it in the Windows directory.
constexpr const char* kProfileFile = "system.ini";

// The saver's name becomes a file name and a registry key of its own: an empty name would make
// the key the whole Uninstall list, and a backslash would reach another program's entry.
bool usableSaverName(const std::string& name)
{
    return format::checkSaverName(name) == format::NameProblem::none;
}

// The name is joined to kUninstallKeyBase with nothing between; every caller checks
// usableSaverName first.
std::string uninstallKeyPath(const std::string& name)
{
    return std::string(kUninstallKeyBase) + name;
}

// Every value the installer writes in an entry, removed before the key itself.
constexpr const char* kEntryValueNames[] = {"DisplayName", "UninstallString", "QuietUninstallString",
                                            "DisplayIcon", "EstimatedSize", "NoModify",
                                            "NoRepair", "DisplayVersion", "Publisher"};

bool setStringValue(HKEY key, const char* valueName, const std::string& text)
{
    // The length counts the terminating NUL, which REG_SZ data includes.
    return RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// A value that is already gone counts as deleted: a key left half-written by a failed
// registration must still be removable.
bool deleteValue(HKEY key, const char* valueName)
{
    const LONG status = RegDeleteValueA(key, valueName);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// RegDeleteKeyA removes subkeys on Windows 95/98/ME but not on the NT family, and RegDeleteTree
// needs Vista: delete the subkeys first, deepest first.
bool deleteKeyTree(HKEY parent, const std::string& subkey)
{
    HKEY raw = nullptr;
    // A key that cannot be opened, because it is missing or full access is refused, counts as not
    // deleted.
    if (RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) {
        return false;
    }
    ui::RegKey key(raw);
    for (;;) {
        // 256 chars hold the longest key name the registry allows plus its NUL.
        std::vector<char> child(256);
        DWORD length = static_cast<DWORD>(child.size());
        // Index 0 is asked for every time because each deletion shifts the remaining subkeys down;
        // the loop ends when none is left or enumeration fails, and a failed child stops the whole
        // deletion with the parent kept.
        if (RegEnumKeyExA(key.get(), 0, child.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        if (!deleteKeyTree(key.get(), std::string(child.data(), length))) {
            return false;
        }
    }
    // The handle is closed before the key itself is deleted from its parent.
    key.reset();
    return RegDeleteKeyA(parent, subkey.c_str()) == ERROR_SUCCESS;
}

void logActiveSaverSetting(const std::string& value)
{
    std::string detail = kProfileFile;
    // Logged as "system.ini [boot] SCRNSAVE.EXE=" plus the value, an empty value included.
    detail.append(" [boot] SCRNSAVE.EXE=").append(value);
    install_log::note("setting written", detail);
}

} // namespace

std::string shortPathOf(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    // GetShortPathNameA fails for a path that does not exist and returns the needed size when the
    // buffer is too small; both cases give an empty string.
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return std::string(buffer, length);
}

std::string activeSaverSetting()
{
    char value[MAX_PATH] = {};
    // Empty when the key or the file is missing, because the default is empty.
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, kProfileFile);
    return value;
}

void putActiveSaverSetting(const std::string& value)
{
    // An empty value passes nullptr, which removes the SCRNSAVE.EXE key instead of writing it
    // empty.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", value.empty() ? nullptr : value.c_str(), kProfileFile);
    logActiveSaverSetting(value);
}

int32_t writeActivationSetting(const std::string& enginePath)
{
    // An engine that cannot be found gives no short path, so the result is result::fileMissing and
    // system.ini is left untouched.
    const std::string shortPath = shortPathOf(enginePath);
    if (shortPath.empty()) {
        return result::fileMissing;
    }
    if (!WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath.c_str(), kProfileFile)) {
        return result::settingNotWritten;
    }
    logActiveSaverSetting(shortPath);
    // Whether the system takes the switch does not decide the install.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDWININICHANGE);
    return result::ok;
}

int32_t activateSaver(const std::string& engineName)
{
    // An engine name that checkName rejects is refused before anything is joined to SystemDir or
    // written.
    if (format::checkName(engineName, false) != format::NameProblem::none) {
        return result::unsafeName;
    }
    const int32_t code = writeActivationSetting(installPaths().SystemDir + engineName);
    // Only a failed write is shown to the user; a missing engine is returned without a message.
    // The first "%s" in the message becomes system.ini.
    if (code == result::settingNotWritten) {
        std::string text = resourceText(IDS_UNABLE_TO_WRITE);
        if (const auto at = text.find("%s"); at != std::string::npos) {
            text.replace(at, 2, kProfileFile);
        }
        ui::messageDialog(text, ui::DialogKind::error, {ui::DialogButton::abort});
    }
    return code;
}

std::string uninstallCommand(const std::string& systemDir, const std::string& name)
{
    const std::string engine = systemDir + name + ".scr";
    const WindowsVersion version = getWindowsVersion();
    if (version.win95 || version.win98 || version.winME) {
        // The 95 family's Add/Remove Programs splits the command at the first space.
        if (const std::string shortEngine = shortPathOf(engine); !shortEngine.empty()) {
            return shortEngine + " /u";
        }
    }
    return engine + " /u";
}

int32_t registerUninstallUnder(const std::string& name, HKEY root)
{
    // A name that checkName rejects is reported as a failed write, and no key is created.
    if (!usableSaverName(name)) {
        return result::uninstallWriteFailed;
    }
    const std::string& systemDir = installPaths().SystemDir;
    const std::string engine = systemDir + name + ".scr";
    const std::string keyPath = uninstallKeyPath(name);
    HKEY raw = nullptr;
    if (RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &raw,
                        nullptr) != ERROR_SUCCESS) {
        return result::uninstallWriteFailed;
    }
    const ui::RegKey key(raw);
    const std::string where = install_log::keyName(root, keyPath);
    // Once one write fails, written stays false and every later put is skipped; each value that is
    // written gets logged. Empty texts, such as a missing version resource field, are left out
    // instead of being written empty.
    bool written = true;
    const auto logWritten = [&](const char* valueName, const std::string& text) {
        std::string detail = where;
        detail.append(" ").append(valueName).append("=").append(text);
        install_log::note("registry value written", detail);
    };
    const auto putText = [&](const char* valueName, const std::string& text) {
        if (!written || text.empty()) return;
        written = setStringValue(key.get(), valueName, text);
        if (written) logWritten(valueName, text);
    };
    const auto putNumber = [&](const char* valueName, DWORD number) {
        if (!written) return;
        written = RegSetValueExA(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                 sizeof number) == ERROR_SUCCESS;
        if (written) logWritten(valueName, std::to_string(number));
    };
    putText("DisplayName", saverDisplayName(name));
    putText("UninstallString", uninstallCommand(systemDir, name));
    // What the list of installed programs shows beside them: the command that removes the saver
    // without a question, the engine's icon, the size, no change or repair offered, and the
    // version and maker where the engine's version resource says.
    putText("QuietUninstallString", "\"" + engine + "\" /u /q");
    putText("DisplayIcon", engine);
    // A negative size from fileSizeOf counts as 0. The size rounds up to whole kilobytes:
    // 1,500,000 engine bytes and 600,000 data bytes give 2,101,023 / 1024 = 2051. The result is
    // capped at the DWORD maximum.
    const std::uint64_t engineBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(fileSizeOf(engine), 0));
    const std::uint64_t kilobytes = (engineBytes + treeBytes(systemDir + name + saverDataDirSuffix()) + 1023) / 1024;
    putNumber("EstimatedSize", static_cast<DWORD>(kilobytes > 0xFFFFFFFF ? 0xFFFFFFFF : kilobytes));
    putNumber("NoModify", 1);
    putNumber("NoRepair", 1);
    const FileVersionText version = readFileVersionText(engine);
    putText("DisplayVersion", version.version);
    putText("Publisher", version.company);
    return written ? result::ok : result::uninstallWriteFailed;
}

int32_t registerUninstall(const std::string& name)
{
    const int32_t code = registerUninstallUnder(name, HKEY_LOCAL_MACHINE);
    // The machine-wide entry is tried first, and the per-user one only when that fails.
    return code == result::ok ? code : registerUninstallUnder(name, HKEY_CURRENT_USER);
}

int32_t unregisterUninstallUnder(const std::string& name, HKEY root)
{
    if (!usableSaverName(name)) {
        return result::uninstallRemoveFailed;
    }
    const std::string path = uninstallKeyPath(name);
    HKEY raw = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) {
        // No entry under this root means there is nothing to remove, which counts as success.
        return result::ok;
    }
    ui::RegKey key(raw);
    bool valuesGone = true;
    // The delete comes before the &&, so every listed value is tried even after one fails.
    for (const char* value : kEntryValueNames) valuesGone = deleteValue(key.get(), value) && valuesGone;
    // Closed first so that deleteKeyTree can open and delete the key afresh.
    key.reset();
    if (!valuesGone || !deleteKeyTree(root, path)) {
        return result::uninstallRemoveFailed;
    }
    return result::ok;
}

int32_t unregisterUninstall(const std::string& name)
{
    // As with registration, per-user removal is tried only when the machine-wide one did not
    // succeed.
    const int32_t code = unregisterUninstallUnder(name, HKEY_LOCAL_MACHINE);
    return code == result::ok ? code : unregisterUninstallUnder(name, HKEY_CURRENT_USER);
}

UninstallEntry readUninstallEntry(const std::string& name, HKEY root)
{
    UninstallEntry entry;
    HKEY raw = nullptr;
    // An entry is marked present as soon as its key opens, even if reading its values then fails;
    // an entry that is present with no values is restored as an empty key.
    if (!usableSaverName(name) || RegOpenKeyExA(root, uninstallKeyPath(name).c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) {
        return entry;
    }
    const ui::RegKey key(raw);
    entry.present = true;
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return entry;
    }
    for (DWORD index = 0; index < count; ++index) {
        // The sizes from RegQueryInfoKeyA leave out the terminating NUL, hence the extra room;
        // each value's data is then cut to its real length.
        std::vector<char> valueName(longestName + 2);
        RegistryValue value;
        value.data.resize(longestData + 1);
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD dataLength = static_cast<DWORD>(value.data.size());
        if (RegEnumValueA(key.get(), index, valueName.data(), &nameLength, nullptr, &value.type, value.data.data(),
                          &dataLength) != ERROR_SUCCESS) {
            // A value that cannot be read is left out of the snapshot.
            continue;
        }
        value.name.assign(valueName.data(), nameLength);
        value.data.resize(dataLength);
        entry.values.push_back(std::move(value));
    }
    return entry;
}

bool restoreUninstallEntry(const std::string& name, HKEY root, const UninstallEntry& entry)
{
    // There is nothing to restore when the key was absent at the time of reading.
    if (!entry.present) {
        return true;
    }
    if (!usableSaverName(name)) {
        return false;
    }
    const std::string keyPath = uninstallKeyPath(name);
    HKEY raw = nullptr;
    if (RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &raw,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const ui::RegKey key(raw);
    std::string where = install_log::keyName(root, keyPath);
    where += ' ';
    bool written = true;
    for (const RegistryValue& value : entry.values) {
        // The write comes before the &&, so every value is written back even after one fails;
        // values the key gained after the snapshot are left as they are.
        written = RegSetValueExA(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS && written;
        install_log::note("registry value put back", where + value.name);
    }
    return written;
}

void cleanUpFailedInstall(const std::string& engineName)
{
    const InstallPaths& paths = installPaths();
    // The data directory is deleted only for a name that checkName accepts, and the engine only
    // for an acceptable engine name; the uninstall entry is removed in any case, with
    // unregisterUninstallUnder doing its own name check.
    if (usableSaverName(paths.SaverName)) {
        deleteDirTree(paths.SaverDataDir);
    }
    if (format::checkName(engineName, false) == format::NameProblem::none) {
        deleteFileForced(paths.SystemDir + engineName);
    }
    unregisterUninstall(paths.SaverName);
}
