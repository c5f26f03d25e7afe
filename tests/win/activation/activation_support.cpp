// Helpers for the activation and replacement tests, over plain Win32 calls.
#include "activation_support.h"

#include "driver.h"
#include "ui/message_dialog.h"
#include "winsys_test_support.h"

#include <cstdio>
#include <vector>

namespace activation_test {
namespace {

// Win32 helpers for the activation tests. activeSaverSetting reads the SCRNSAVE.EXE entry of
// system.ini, and SystemSettingsGuard restores that entry and the screen-saver-active flag.
// KeyGuard removes a registry key tree both before and after a test. Other helpers read and write
// string values, compare file identities, check 8.3 paths, and run a thread that waits for a
// dialog of a given caption in this process and presses one of its buttons. kAbsent is the default
// passed to GetPrivateProfileStringA, so a missing entry can be told from an empty one.
constexpr const char* kAbsent = "<absent>";

} // namespace

std::optional<std::string> activeSaverSetting()
{
    char buffer[1024] = {};
    const DWORD length = GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", kAbsent, buffer, sizeof buffer, "system.ini");
    // The returned length excludes the terminator, so value holds exactly the copied characters.
    std::string value(buffer, length);
    if (value == kAbsent) {
        return std::nullopt;
    }
    return value;
}

// The entry and the active flag are captured at construction and written back by the destructor.
SystemSettingsGuard::SystemSettingsGuard() : setting_(activeSaverSetting())
{
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active_, 0);
}

SystemSettingsGuard::~SystemSettingsGuard()
{
    // A null string deletes the entry, so a setting that was absent before the test is absent
    // again afterwards.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", setting_ ? setting_->c_str() : nullptr, "system.ini");
    // SPIF_SENDWININICHANGE broadcasts the change to running programs as well as setting it.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active_, nullptr, SPIF_SENDWININICHANGE);
}

KeyGuard::KeyGuard(HKEY root, std::string path) : root_(root), path_(std::move(path))
{
    // Deleting at construction as well as destruction means the test starts without a leftover key
    // and leaves none behind.
    deleteKeyTree(root_, path_);
}

KeyGuard::~KeyGuard()
{
    deleteKeyTree(root_, path_);
}

bool keyExists(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::optional<std::string> stringValue(HKEY root, const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<char> buffer(2048);
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = 0;
    // size starts as the buffer's capacity. A value longer than 2048 bytes fails and yields
    // nullopt, as does any type other than REG_SZ.
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    std::string text(buffer.data(), size);
    // The byte count includes the terminator and sometimes more than one, so trailing nulls are
    // stripped.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

void setStringValue(HKEY root, const std::string& path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    // The key is created if missing. Any failure here, or in the set below, is ignored.
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    // The written size includes the terminator, one byte past value.size().
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

void deleteKeyTree(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return;
    }
    char child[256];
    DWORD length = sizeof child;
    // Index 0 is asked for each time, because deleting a child shifts the others down. length is
    // reset because each call overwrites it with the name's length.
    while (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        // Children are deleted first, opened relative to the key just opened.
        deleteKeyTree(key, std::string(child, length));
        length = sizeof child;
    }
    RegCloseKey(key);
    // The key itself is deleted through its parent only after it is closed and empty.
    RegDeleteKeyA(root, path.c_str());
}

bool sameFile(const std::string& a, const std::string& b)
{
    auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        // With access 0 and backup semantics, folders open too and only metadata is read.
        HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool ok = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    // An equal volume serial and file index mean the same file, so a long name and its short name,
    // or two hard links, compare equal.
    return identify(a, first) && identify(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool isEightDotThree(const std::string& path)
{
    // Only the components after the first backslash are checked, so a drive such as "C:" is
    // skipped. A path with no backslash is false.
    std::size_t start = path.find('\\');
    if (start == std::string::npos) {
        return false;
    }
    while (start < path.size()) {
        std::size_t end = path.find('\\', start + 1);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string component = path.substr(start + 1, end - start - 1);
        const std::size_t dot = component.find('.');
        const std::string base = component.substr(0, dot);
        const std::string ext = dot == std::string::npos ? "" : component.substr(dot + 1);
        // Each component needs a base of 1 to 8 characters, at most 3 after a single dot, and no
        // space. "C:\PROGRA~1\SAVER.SCR" passes, "C:\Program Files" fails, and a trailing
        // backslash leaves an empty component that fails.
        if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos ||
            component.find(' ') != std::string::npos) {
            return false;
        }
        start = end;
    }
    return true;
}

DialogAnswerer::DialogAnswerer(std::string caption, int buttonId, DWORD timeoutMs)
    : caption_(std::move(caption)), buttonId_(buttonId), timeoutMs_(timeoutMs)
{
    // The thread starts with the constructor, so the dialog may be shown after this returns. It
    // records the dialog's text and whether pressing the button succeeded; if no window appears
    // within timeoutMs, it does neither.
    thread_ = std::thread([this] {
        HWND dialog = driver::waitForWindow(GetCurrentProcessId(), caption_, driver::Duration(timeoutMs_));
        if (dialog == nullptr) {
            return;
        }
        text_ = driver::controlText(dialog, ui::kDialogTextId);
        answered_ = driver::pressButton(dialog, buttonId_);
    });
}

DialogAnswerer::~DialogAnswerer()
{
    // Joining here keeps the thread from outliving the members it writes.
    join();
}

void DialogAnswerer::join()
{
    // The joinable check lets join be called explicitly and then again by the destructor.
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace activation_test
