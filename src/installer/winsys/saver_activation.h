// Makes an installed saver the system's active screen saver, records and removes its uninstall
// entry, and removes what a failed install left behind.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Uninstall entries live in this key (under HKEY_LOCAL_MACHINE, or HKEY_CURRENT_USER when that
// is refused), one subkey per saver name.
inline constexpr const char* kUninstallKeyBase = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The short (8.3) form of an existing file's path; empty when the system gives none, or one that
// would not fit MAX_PATH characters.
std::string shortPathOf(const std::string& path);

// Writes system.ini [boot] SCRNSAVE.EXE := the short form of SystemDir + engineName, then switches
// screen saving on. 0; result::fileMissing when the engine has no short form (nothing written);
// result::settingNotWritten when system.ini refuses the write, after telling the user.
int32_t activateSaver(const std::string& engineName);

// The value of system.ini [boot] SCRNSAVE.EXE ("" when there is none), and its replacement (an
// empty value removes the line).
std::string activeSaverSetting();
void putActiveSaverSetting(const std::string& value);

// activateSaver without the dialog: the same result codes.
int32_t writeActivationSetting(const std::string& enginePath);

// The command the uninstall entry runs: the engine in systemDir with "/u"; on Windows 95, 98 and ME
// the engine's short path when the system gives one.
std::string uninstallCommand(const std::string& systemDir, const std::string& name);

// The uninstall entry of the saver name under HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER:
// DisplayName and UninstallString, then QuietUninstallString ("<engine>" /u /q), DisplayIcon (the
// engine), EstimatedSize (KB, the engine and the data directory), NoModify and NoRepair (1), and
// DisplayVersion and Publisher where the engine's version resource gives them (its file version
// and company name). 0 or result::uninstallWriteFailed (also for a name that cannot name a key of
// its own).
int32_t registerUninstall(const std::string& name);
int32_t registerUninstallUnder(const std::string& name, HKEY root);

// Removes the entry under HKEY_LOCAL_MACHINE, and under HKEY_CURRENT_USER when that fails. A key
// that is not there counts as removed. 0 or result::uninstallRemoveFailed.
int32_t unregisterUninstall(const std::string& name);
int32_t unregisterUninstallUnder(const std::string& name, HKEY root);

// An uninstall entry as it stands under one root key: its values, whatever their type.
struct RegistryValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};
struct UninstallEntry {
    bool present = false;
    std::vector<RegistryValue> values;
};

// The saver's entry under root, to be written back by restoreUninstallEntry (which creates the
// key with those values; false when it could not). An entry that was not present is left alone.
UninstallEntry readUninstallEntry(const std::string& name, HKEY root);
bool restoreUninstallEntry(const std::string& name, HKEY root, const UninstallEntry& entry);

// Removes SaverDataDir, the engine file SystemDir + engineName and the uninstall entry of
// SaverName, as far as possible. system.ini is left as activation set it.
void cleanUpFailedInstall(const std::string& engineName);
