// Helpers for the activation and replacement tests: guards that put back the system state a test
// changes (system.ini, the screen saver switch, registry keys, the installer's paths), an answerer
// for the installer's own dialogs, and plain Win32 readers that do not use the code under test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <thread>

#include "winsys/install_paths.h"

namespace activation_test {

// system.ini [boot] SCRNSAVE.EXE, or nothing when the key is absent.
std::optional<std::string> activeSaverSetting();

// Puts back [boot] SCRNSAVE.EXE of system.ini (or removes it) and the screen saver switch.
class SystemSettingsGuard {
public:
    SystemSettingsGuard();
    ~SystemSettingsGuard();
    SystemSettingsGuard(const SystemSettingsGuard&) = delete;
    SystemSettingsGuard& operator=(const SystemSettingsGuard&) = delete;

private:
    std::optional<std::string> setting_;
    BOOL active_ = FALSE;
};

// Puts back the process-wide installer paths.
class PathsGuard {
public:
    PathsGuard() : saved_(installPaths()) {}
    ~PathsGuard() { installPaths() = saved_; }
    PathsGuard(const PathsGuard&) = delete;
    PathsGuard& operator=(const PathsGuard&) = delete;

private:
    InstallPaths saved_;
};

// Deletes a registry key and its subkeys when the test ends (and before it starts).
class KeyGuard {
public:
    KeyGuard(HKEY root, std::string path);
    ~KeyGuard();
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;

private:
    HKEY root_;
    std::string path_;
};

bool keyExists(HKEY root, const std::string& path);
std::optional<std::string> stringValue(HKEY root, const std::string& path, const char* name);
void setStringValue(HKEY root, const std::string& path, const char* name, const std::string& value);
void deleteKeyTree(HKEY root, const std::string& path);

// The same file on disk (volume and file index), whatever path form names it.
bool sameFile(const std::string& a, const std::string& b);
// Every component after the drive is at most 8 characters plus an extension of at most 3.
bool isEightDotThree(const std::string& path);

// Waits on its own thread for a dialog of this process with the given caption, remembers its
// text and presses the button. Joined on destruction.
class DialogAnswerer {
public:
    DialogAnswerer(std::string caption, int buttonId, DWORD timeoutMs = 20000);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    void join();
    bool answered() const { return answered_; }
    const std::string& text() const { return text_; }

private:
    std::string caption_;
    int buttonId_;
    DWORD timeoutMs_;
    bool answered_ = false;
    std::string text_;
    std::thread thread_;
};

} // namespace activation_test
