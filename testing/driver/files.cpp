// File-system and environment look-ups for tests.
#include "driver.h"

namespace driver {

std::string fullPath(const std::string& path)
{
    char buffer[MAX_PATH * 2] = {};
    // When the buffer is too small, the call returns the size it needs, which is at least the
    // buffer size. That case and a failure (0) both fall back to the path as given.
    DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
}

std::string environment(const std::string& name)
{
    char buffer[32768] = {};
    DWORD length = GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
    // An unset variable returns 0 and gives an empty string, so it cannot be told from an empty
    // one. A value too large for the buffer also comes back empty.
    return length < sizeof buffer ? std::string(buffer, length) : std::string{};
}

std::vector<std::string> listNames(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    // No match, or a bad pattern, gives an empty list.
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.emplace_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

bool directoryExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<char> readFile(const std::string& path)
{
    std::vector<char> bytes;
    // FILE_SHARE_WRITE lets a file still open for writing by another process be read.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        read = 0;
    }
    // Only the bytes actually read are kept, so a failed read returns an empty vector.
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

bool fileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path is false here and in directoryExists; an existing path is true in exactly one
    // of the two.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace driver
