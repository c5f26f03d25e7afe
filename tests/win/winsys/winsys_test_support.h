// Helpers for the winsys tests: scratch directories that clean up after themselves, files
// held open without sharing, environment variables restored at scope end, and running this
// program again under another Windows version of the prefix. They use the
// Win32 API directly so they do not depend on the code under test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace winsys_test {

std::string systemTempDir(); // GetTempPathA, with final backslash
std::string windowsDir();    // GetWindowsDirectoryA, with final backslash
std::string systemDir();     // GetSystemDirectoryA, with final backslash
std::string profileValue();  // system.ini [boot] SCRNSAVE.EXE
// A REG_SZ value, or "<missing>".
std::string registryString(HKEY root, const std::string& key, const char* value);
std::string shortPath(const std::string& path); // GetShortPathNameA; empty when it has none

void removeTree(const std::string& path); // best effort, any attributes

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
DWORD attributes(const std::string& path);

// A fresh directory under the system temporary directory, removed with all its content.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; } // ends with a backslash
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Opens a file with no sharing so nobody else can delete it while this lives.
class LockedFile {
public:
    explicit LockedFile(const std::string& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool locked() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Sets (or with nullptr removes) an environment variable of this process; restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool hadValue_ = false;
    std::string oldValue_;
};

// Sets the Wine prefix's Windows version (HKCU\Software\Wine, value Version) for the lifetime
// of this object, then puts back what was there. A process reads it when it starts.
class PrefixVersion {
public:
    explicit PrefixVersion(const std::string& version);
    ~PrefixVersion();
    PrefixVersion(const PrefixVersion&) = delete;
    PrefixVersion& operator=(const PrefixVersion&) = delete;
    bool set() const { return set_; }

private:
    HKEY key_ = nullptr;
    bool hadOld_ = false;
    std::string old_;
    bool set_ = false;
};

// What the system reports as its version, straight from GetVersionExA.
OSVERSIONINFOA systemVersion();

// Runs this program again with the given arguments, sharing our standard handles; its exit code.
int runSelf(const std::string& arguments);

// A windows-version switch for a test program: when argv holds --windows-version=NAME, sets the
// prefix's Windows version, runs this program again with --expect-version=NAME and the given
// gtest filter, restores the setting and returns the child's exit code. Otherwise nothing.
std::optional<int> runUnderWindowsVersion(int argc, char** argv, const std::string& filter);
// In that child: the version it was started for ("" otherwise).
const std::string& expectedWindowsVersion();

} // namespace winsys_test
