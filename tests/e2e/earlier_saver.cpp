// The earlier saver of the upgrade cases, over plain Win32 calls.
#include "earlier_saver.h"

#include "driver.h"
#include "install_outcome.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace earlier {

namespace {

using winsys_test::windowsDir;

const std::string kUninstallBase = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kReadmeWindow = "readme.txt - Notepad";

// The whole file as a string, so comparisons are byte for byte and zero bytes are kept.
std::string bytesOf(const std::string& path)
{
    const std::vector<char> bytes = driver::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// CREATE_ALWAYS truncates any existing file; a failed open ends only this function's assertion,
// and the write's result is not checked.
void writeBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Keys are relative to root; each directory gets an empty entry ending in a backslash, so an empty
// directory, or one that is gone, still shows in differences.
void collect(const std::string& root, const std::string& relative, std::map<std::string, std::string>& files)
{
    for (const std::string& name : driver::listNames(root + relative + "*")) {
        if (name == "." || name == "..")
            continue;
        const std::string path = relative + name;
        if (driver::directoryExists(root + path)) {
            files[path + "\\"] = "";
            collect(root, path + "\\", files);
        } else {
            files[path] = bytesOf(root + path);
        }
    }
}

// Takes a path without a trailing backslash; attributes are cleared first so read-only files and
// directories can go, and children are removed before their directory.
void removeTree(const std::string& path)
{
    if (!driver::directoryExists(path)) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        return;
    }
    for (const std::string& name : driver::listNames(path + "\\*")) {
        if (name != "." && name != "..")
            removeTree(path + "\\" + name);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

} // namespace

SaverImage SaverImage::capture(const std::string& title)
{
    SaverImage image;
    const std::string system = outcome::systemDir();
    if (driver::fileExists(system + title + ".scr"))
        image.files[title + ".scr"] = bytesOf(system + title + ".scr");
    // A missing engine or data directory leaves no entry at all, which differences then reports as
    // added or removed.
    if (driver::directoryExists(system + title + " dir")) {
        image.files[title + " dir\\"] = "";
        collect(system, title + " dir\\", image.files);
    }
    const std::string key = kUninstallBase + title;
    for (const auto& [root, label] : {std::pair{HKEY_LOCAL_MACHINE, "HKLM\\"}, std::pair{HKEY_CURRENT_USER, "HKCU\\"}}) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            continue;
        // "(key)" records that the key exists, so a key with no values still differs from no key.
        image.uninstall[label] = "(key)";
        for (DWORD index = 0;; ++index) {
            char name[256] = {};
            BYTE data[1024] = {};
            DWORD nameLength = sizeof name;
            DWORD dataLength = sizeof data;
            DWORD type = 0;
            // Enumeration stops at the first index RegEnumValueA does not return with success.
            if (RegEnumValueA(opened, index, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
                break;
            // The value is kept as its type number, a colon and the raw bytes: DisplayVersion
            // "1.0" becomes "1:1.0" followed by its terminating zero.
            image.uninstall[label + std::string(name)] =
                std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataLength);
        }
        RegCloseKey(opened);
    }
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "system.ini");
    image.screenSaver = value;
    return image;
}

// Names only in after get "+", changed ones "~", and ones only in before "-"; file lines come
// first, then uninstall lines, each in map order, with the system.ini line last.
std::vector<std::string> differences(const SaverImage& before, const SaverImage& after)
{
    std::vector<std::string> lines;
    auto compare = [&](const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
        for (const auto& [name, bytes] : b) {
            const auto old = a.find(name);
            if (old == a.end())
                lines.push_back("+ " + name);
            else if (old->second != bytes)
                lines.push_back("~ " + name);
        }
        for (const auto& [name, bytes] : a)
            if (!b.contains(name))
                lines.push_back("- " + name);
    };
    compare(before.files, after.files);
    compare(before.uninstall, after.uninstall);
    if (before.screenSaver != after.screenSaver)
        lines.push_back("system.ini: " + before.screenSaver + " -> " + after.screenSaver);
    return lines;
}

void install(const std::string& installer, const std::string& title)
{
    const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
    ASSERT_EQ(run.code(), 0) << "the earlier saver did not install";
    // Waits up to 10 seconds for Notepad's readme window and closes it, so a later step does not
    // find the readme held open.
    driver::waitForAnyWindow(kReadmeWindow, driver::Duration(10000));
    driver::closeWindowsTitled(kReadmeWindow);
    const std::string system = outcome::systemDir();
    const std::string engine = system + title + ".scr";
    const std::string dataDir = system + title + " dir\\";
    // Appending text makes the engine differ from what the installer writes, so a replaced engine
    // shows up as a change.
    writeBytes(engine, bytesOf(engine) + "earlier engine");
    writeBytes(dataDir + "saver1.dll", "earlier support file");
    writeBytes(dataDir + "settings.ini", "[user]\r\nspeed=3\r\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstallBase + title).c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const char version[] = "1.0";
    // sizeof version counts the terminating zero, so four bytes are written.
    RegSetValueExA(key, "DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof version);
    RegCloseKey(key);
}

// Full paths of every title*.zqa name in the system and Windows directories.
std::vector<std::string> setAsideLeftovers(const std::string& title)
{
    std::vector<std::string> found;
    for (const std::string& dir : {outcome::systemDir(), windowsDir()}) {
        for (const std::string& name : driver::listNames(dir + title + "*.zqa"))
            found.push_back(dir + name);
    }
    return found;
}

void remove(const std::string& title)
{
    // The same names are cleared in both directories; removeTree on a path that does not exist
    // only makes a failing DeleteFileA call.
    for (const std::string& dir : {outcome::systemDir(), windowsDir()}) {
        removeTree(dir + title + ".scr");
        removeTree(dir + title + " dir");
        for (const std::string& name : driver::listNames(dir + title + "*.zqa"))
            removeTree(dir + name);
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteKeyA(root, (kUninstallBase + title).c_str());
}

} // namespace earlier
