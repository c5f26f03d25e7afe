// Helpers for the winsys tests over plain Win32 calls.
#include "winsys_test_support.h"

#include <atomic>
#include <stdexcept>

namespace winsys_test {

std::string systemTempDir()
{
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    std::string dir(buffer, length);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

void removeTree(const std::string& path)
{
    const DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    std::string dir = path;
    if (dir.back() != '\\') dir += '\\';
    WIN32_FIND_DATAA entry {};
    HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != "..") removeTree(dir + name);
        } while (FindNextFileA(listing, &entry));
        FindClose(listing);
    }
    RemoveDirectoryA(dir.c_str());
}

void writeFile(const std::string& path, const std::string& content)
{
    HANDLE file
        = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != content.size()) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    HANDLE file = CreateFileA(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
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
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

ScratchDir::ScratchDir()
{
    static std::atomic<int> counter { 0 };
    const std::string base = systemTempDir() + "winsys-test-" + std::to_string(GetCurrentProcessId()) + "-";
    for (;;) {
        const std::string candidate = base + std::to_string(++counter);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate + "\\";
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + candidate);
    }
}

ScratchDir::~ScratchDir()
{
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
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed > 0) {
        std::string buffer(needed, '\0');
        const DWORD length = GetEnvironmentVariableA(name, buffer.data(), needed);
        buffer.resize(length);
        hadValue_ = true;
        oldValue_ = buffer;
    }
    SetEnvironmentVariableA(name, value);
}

ScopedEnv::~ScopedEnv()
{
    SetEnvironmentVariableA(name_.c_str(), hadValue_ ? oldValue_.c_str() : nullptr);
}

} // namespace winsys_test
