// Helpers for the winsys tests over plain Win32 calls.
#include "winsys_test_support.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace winsys_test {

namespace {
// Filled only when argv carries --expect-version=, which runUnderWindowsVersion parses. It stays
// empty otherwise, and expectedWindowsVersion returns it by reference.
std::string expectedVersion; // set in a child started by runUnderWindowsVersion
}

std::string windowsDir()
{
    char buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
    // When the buffer is too small, GetWindowsDirectoryA returns the size it needs, and on failure
    // it returns 0. Any length of MAX_PATH or more is therefore treated as nothing, and the result
    // is then just "\".
    return std::string(buffer, length < MAX_PATH ? length : 0) + "\\";
}

std::string systemDir()
{
    char buffer[MAX_PATH] = {};
    // The returned length is ignored here. The zero-filled buffer keeps the text terminated, so a
    // failed call still yields "\".
    GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer) + "\\";
}

std::string profileValue()
{
    char value[MAX_PATH] = {};
    // The default is empty, so a missing file, section or key all give "". The file is named
    // without a directory.
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "system.ini");
    return value;
}

std::string registryString(HKEY root, const std::string& key, const char* value)
{
    char buffer[1024] = {};
    DWORD size = sizeof buffer;
    // RRF_RT_REG_SZ accepts only a string value. A missing key or value, another type, or a value
    // larger than the 1024-byte buffer makes the call fail, and all of these report "<missing>".
    if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return "<missing>";
    }
    return buffer;
}

std::string shortPath(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // GetShortPathNameA returns 0 on failure and the needed size when the buffer is too small.
    // Both cases end in an empty string.
    return std::string(buffer, length < MAX_PATH ? length : 0);
}

std::string systemTempDir()
{
    char buffer[MAX_PATH + 1] = {};
    // The extra byte makes room for the longest result GetTempPathA may give. A failed call leaves
    // the text empty, which becomes "\" below.
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    std::string dir(buffer, length);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

void removeTree(const std::string& path)
{
    const DWORD attrs = GetFileAttributesA(path.c_str());
    // A path that does not exist is simply ignored, so removing the same tree twice does no harm.
    if (attrs == INVALID_FILE_ATTRIBUTES) return;
    // Read-only or other attributes are cleared first, because DeleteFileA refuses a read-only
    // file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    std::string dir = path;
    // The path is not empty here, since its attributes were just read.
    if (dir.back() != '\\') dir += '\\';
    WIN32_FIND_DATAA entry {};
    HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // "." and ".." are skipped, because recursing into them would reach the directory
            // itself and its parent.
            if (name != "." && name != "..") removeTree(dir + name);
        } while (FindNextFileA(listing, &entry));
        FindClose(listing);
    }
    // Results are not checked. An entry that is still open elsewhere leaves its directory in
    // place, and nothing reports it.
    RemoveDirectoryA(dir.c_str());
}

void writeFile(const std::string& path, const std::string& content)
{
    HANDLE file
        = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_ALWAYS truncates an existing file. Share mode 0 keeps others out while the write
    // runs.
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // The handle is closed before the check, so a failed write still releases it.
    CloseHandle(file);
    // A short write counts as a failure, the same as an error.
    if (!ok || written != content.size()) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    HANDLE file = CreateFileA(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    // The buffer is sized from the low 32 bits of the file size. The read below must fill it
    // completely.
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read != content.size()) throw std::runtime_error("cannot read " + path);
    return content;
}

DWORD attributes(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

bool exists(const std::string& path)
{
    return attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool isDirectory(const std::string& path)
{
    const DWORD attrs = attributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, including the directory bit. That is why it must
    // be ruled out before the mask test.
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

ScratchDir::ScratchDir()
{
    // One counter serves every ScratchDir in the process, and the process id keeps concurrent test
    // runs apart. For example, process 4242 tries "winsys-test-4242-1" first, then 2, and so on.
    static std::atomic<int> counter { 0 };
    const std::string base = systemTempDir() + "winsys-test-" + std::to_string(GetCurrentProcessId()) + "-";
    for (;;) {
        const std::string candidate = base + std::to_string(++counter);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            // The trailing backslash is what operator/ relies on to join names.
            path_ = candidate + "\\";
            return;
        }
        // A name left over from an earlier process with the same id is skipped. Any other error
        // ends the search with an exception.
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + candidate);
    }
}

ScratchDir::~ScratchDir()
{
    // Cleanup is best effort: files still held open elsewhere stay behind.
    removeTree(path_);
}

LockedFile::LockedFile(const std::string& path)
    : handle_(
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{
}

LockedFile::~LockedFile()
{
    if (locked()) CloseHandle(handle_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value)
    : name_(name)
{
    // With no buffer, the call returns the size needed including the terminator, or 0 when the
    // variable is not set.
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed > 0) {
        std::string buffer(needed, '\0');
        const DWORD length = GetEnvironmentVariableA(name, buffer.data(), needed);
        // The second call returns the length without the terminator, so the extra character is
        // dropped here.
        buffer.resize(length);
        hadValue_ = true;
        oldValue_ = buffer;
    }
    // A nullptr value removes the variable for the lifetime of this object.
    SetEnvironmentVariableA(name, value);
}

ScopedEnv::~ScopedEnv()
{
    // If there was no earlier value, passing nullptr deletes the variable instead of leaving it
    // empty.
    SetEnvironmentVariableA(name_.c_str(), hadValue_ ? oldValue_.c_str() : nullptr);
}

PrefixVersion::PrefixVersion(const std::string& version)
{
    // The key is created if it is absent. On failure key_ stays null, set() is false, and the
    // destructor does nothing.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
        key_ = nullptr;
        return;
    }
    char old[64] = {};
    // One byte is held back so that the zero-filled last byte always terminates the old value,
    // even if the stored data lacks a terminator.
    DWORD size = sizeof old - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key_, "Version", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        hadOld_ = true;
        old_ = old;
    }
    // The size includes the terminating zero.
    set_ = RegSetValueExA(key_, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                          static_cast<DWORD>(version.size() + 1)) == ERROR_SUCCESS;
}

PrefixVersion::~PrefixVersion()
{
    if (key_ == nullptr) return;
    // The old value is restored, or Version is removed when there was none. This happens even if
    // setting the new value failed.
    if (hadOld_) {
        RegSetValueExA(key_, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                       static_cast<DWORD>(old_.size() + 1));
    } else {
        RegDeleteValueA(key_, "Version");
    }
    RegCloseKey(key_);
}

OSVERSIONINFOA systemVersion()
{
    OSVERSIONINFOA info{};
    // GetVersionExA requires the size field to be set before the call. Its result is not checked,
    // so a failure returns zeros.
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&info);
#pragma GCC diagnostic pop
    return info;
}

int runSelf(const std::string& arguments)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The executable path is quoted so that spaces in it survive. It also serves as argv[0] for
    // the child.
    std::string commandLine = "\"" + std::string(self) + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // With inheritance enabled (TRUE below), the child writes to our own console handles, so its
    // test output appears in line with ours.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessA may modify the command line, which is why a writable buffer is passed.
    if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start the child (error %lu)\n", GetLastError());
        return 1;
    }
    // There is no timeout: a child that hangs makes this call hang too.
    WaitForSingleObject(process.hProcess, INFINITE);
    // The value is preset to 1, so a failed GetExitCodeProcess still reports failure.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

std::optional<int> runUnderWindowsVersion(int argc, char** argv, const std::string& filter)
{
    const std::string switchArg = "--windows-version=";
    const std::string expectArg = "--expect-version=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind(prefix, 0) == 0 is a starts-with test. An --expect-version= argument is only
        // recorded, and scanning continues.
        if (arg.rfind(expectArg, 0) == 0) {
            expectedVersion = arg.substr(expectArg.size());
        } else if (arg.rfind(switchArg, 0) == 0) {
            const std::string version = arg.substr(switchArg.size());
            // The setting lives until this scope ends, which covers the whole run of the child,
            // since the child reads it when it starts. For example, --windows-version=win2k starts
            // the child with "--expect-version=win2k --gtest_filter=FILTER".
            const PrefixVersion switched(version);
            if (!switched.set()) {
                std::fprintf(stderr, "cannot set HKCU\\Software\\Wine\\Version\n");
                return 1;
            }
            // Flushing first keeps our buffered output ahead of the child's on the shared handle.
            std::fflush(stdout);
            return runSelf(expectArg + version + " --gtest_filter=" + filter);
        }
    }
    // nullopt tells the caller to run its tests in this process.
    return std::nullopt;
}

const std::string& expectedWindowsVersion()
{
    return expectedVersion;
}

} // namespace winsys_test
