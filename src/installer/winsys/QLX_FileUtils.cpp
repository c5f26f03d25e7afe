// File-system operations of the installer over the ANSI Win32 file API.
#include "QLX_FileUtils.h"

#include <windows.h>

#include <array>

#include "QLX_StringUtils.h"
#include "base/install_log.h"
#include "base/system_library.h"
#include "name_safety.h"
#include "pe_version.h"
#include "ui/win_handle.h"
#include "winsys/work_dir_access.h"

namespace {

constexpr int kMaxWorkDirNumber = 1000;

// Reads an environment variable; an unset one gives nothing.
bool readEnvironment(const char* name, std::string& value)
{
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0) return false;
    std::string buffer(needed, '\0');
    const DWORD length = GetEnvironmentVariableA(name, buffer.data(), needed);
    if (length == 0 || length >= needed) return false;
    buffer.resize(length);
    value = std::move(buffer);
    return true;
}

std::string windowsDirFromSystem()
{
    std::string buffer(MAX_PATH + 1, '\0');
    const UINT length = GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    buffer.resize(length < buffer.size() ? length : 0);
    return buffer;
}

// The directory under which the work directory is made: TEMP, or the system's temporary
// directory when TEMP is unset or empty (otherwise the work directory would land in the
// root of the current drive).
std::string tempBase()
{
    std::string temp;
    if (readEnvironment("TEMP", temp) && !temp.empty()) return temp;
    std::string buffer(MAX_PATH + 1, '\0');
    const DWORD length = GetTempPathA(static_cast<DWORD>(buffer.size()), buffer.data());
    buffer.resize(length < buffer.size() ? length : 0);
    return buffer;
}

using SystemDirQuery = UINT(WINAPI*)(LPSTR, UINT);

// A system directory from one of the calls that answer as GetSystemDirectoryA does; empty on failure.
std::string systemDirFrom(SystemDirQuery query)
{
    std::string buffer(301, '\0');
    UINT length = query(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length >= buffer.size()) {
        // Longer than the usual buffer: the call told us the size it needs.
        buffer.assign(length + 1, '\0');
        length = query(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length >= buffer.size()) length = 0;
    }
    buffer.resize(length);
    return buffer;
}

bool isSaverEngine(const std::string& path)
{
    return format::equalsIgnoringCase(extractFileExt(path), ".scr");
}

// One forced deletion; failure is reported as the given code.
int32_t deleteOnce(const std::string& path, int32_t failureCode)
{
    if (!fileExists(path)) return 0;
    if (DeleteFileA(path.c_str())) return 0;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path.c_str())) return 0;
    return failureCode;
}

bool isDotEntry(const char* name)
{
    using namespace std::string_view_literals; // no length count at run time
    const std::string_view entry = name;
    return entry == "."sv || entry == ".."sv;
}

// A junction or directory link: the link itself goes, never what it points to, which may lie
// anywhere on the system. False when it stays.
bool removeDirectoryLink(const std::string& path)
{
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RemoveDirectoryA(path.c_str()) != FALSE;
}

// Removes one directory entry of a tree walk; non-zero when a file in it could not be deleted.
int32_t deleteTreeEntry(const std::string& dir, const WIN32_FIND_DATAA& entry)
{
    const std::string path = dir + entry.cFileName;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return deleteFileForced(path);
    if (isDirectoryLink(entry.dwFileAttributes)) {
        removeDirectoryLink(path);
        return 0;
    }
    // A failure inside a subdirectory shows up when its parent cannot be removed.
    deleteDirTree(path + "\\");
    return 0;
}

// Positioned reads of an open file for the version reader.
class FileSource : public format::ByteSource {
public:
    explicit FileSource(HANDLE file)
        : file_(file)
    {
    }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        // Positioned first: the 95 family takes no read position with ReadFile on a file.
        LONG high = static_cast<LONG>(offset >> 32);
        if (SetFilePointer(file_, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return false;
        DWORD got = 0;
        return ReadFile(file_, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size();
    }

private:
    HANDLE file_;
};

// GetFileSize, as the 95 family has no GetFileSizeEx.
std::optional<std::uint64_t> openFileSize(HANDLE file)
{
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
    return (std::uint64_t(high) << 32) | low;
}

} // namespace

bool fileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isDirectoryLinkAt(const std::string& path)
{
    return isDirectoryLink(GetFileAttributesA(withoutTrailingBackslash(path).c_str()));
}

std::string getWindowsDir()
{
    std::string dir;
    // Without WINDIR (or with it empty) ask the system rather than build paths from "\".
    if (!readEnvironment("WINDIR", dir) || dir.empty()) dir = windowsDirFromSystem();
    return withTrailingBackslash(dir);
}

std::string getSystemDir()
{
    // 64-bit programs, such as the logon process that starts the saver and the control panel
    // that runs its uninstall command, would find nothing at a system32 path the installer recorded.
    if (runningUnderWow64()) {
        if (const auto wow64Dir = kernelFunction<SystemDirQuery>("GetSystemWow64DirectoryA")) {
            if (std::string dir = systemDirFrom(wow64Dir); !dir.empty()) return withTrailingBackslash(dir);
        }
    }
    return withTrailingBackslash(systemDirFrom(GetSystemDirectoryA));
}

std::string tempFolder()
{
    return withTrailingBackslash(tempBase());
}

UniqueDirResult makeUniqueTempDir(const std::string& prefix)
{
    const std::string base = tempFolder() + prefix;
    DWORD lastError = 0;
    for (int n = 1; n <= kMaxWorkDirNumber; ++n) {
        const std::string candidate = base + std::to_string(n);
        if (directoryExists(candidate)) continue;
        if (createWorkDirectory(candidate.c_str())) return { 0, candidate + "\\" };
        lastError = GetLastError();
    }
    // Every name taken by a directory leaves no error of our own: report that rather than 0,
    // which would pass for success.
    if (lastError == 0) lastError = ERROR_ALREADY_EXISTS;
    return { static_cast<int32_t>(lastError), base };
}

int32_t deleteFileForced(const std::string& path)
{
    return deleteOnce(path, kResultFileInUse);
}

int32_t deleteFileRetrying(const std::string& path, int attempts)
{
    const int32_t failureCode = isSaverEngine(path) ? kResultSaverInUse : kResultFileInUse;
    int32_t result = kResultDirRemoveFailed;
    while (attempts > 0 && result != 0) {
        result = deleteOnce(path, failureCode);
        --attempts;
    }
    return result;
}

int32_t deleteDirTree(const std::string& dir)
{
    if (dir.empty()) return kResultDirRemoveFailed;
    // Without the final backslash "*.*" would list the directory's siblings that share its
    // name as a prefix, and delete them.
    const std::string root = withTrailingBackslash(dir);
    // A root that is itself a link is never entered: the walk would empty its target.
    if (isDirectoryLinkAt(root))
        return removeDirectoryLink(withoutTrailingBackslash(root)) ? 0 : kResultDirRemoveFailed;
    {
        WIN32_FIND_DATAA entry {};
        const ui::FindHandle listing(FindFirstFileA((root + "*.*").c_str(), &entry));
        if (listing) {
            // A file in use does not stop the walk: everything else still goes at once.
            int32_t firstFailure = 0;
            do {
                if (isDotEntry(entry.cFileName)) continue;
                const int32_t result = deleteTreeEntry(root, entry);
                if (firstFailure == 0) firstFailure = result;
            } while (FindNextFileA(listing.get(), &entry));
            if (firstFailure != 0) return firstFailure;
        }
    }
    if (directoryExists(root)) {
        SetFileAttributesA(root.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!RemoveDirectoryA(root.c_str())) return kResultDirRemoveFailed;
    }
    return 0;
}

void createDirectoryTree(const std::string& dir)
{
    if (dir.empty()) return;
    if (!directoryExists(dir)) {
        std::string stripped = dir;
        if (stripped.back() == '\\') stripped.pop_back();
        const std::string parent = extractFilePath(stripped);
        // Stops at a missing drive ("X:" has itself as its parent) instead of recursing for ever.
        if (!parent.empty() && parent != dir) createDirectoryTree(parent);
    }
    CreateDirectoryA(dir.c_str(), nullptr);
}

bool copyFileForced(const std::string& source, const std::string& destination)
{
    if (fileExists(source)) SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (fileExists(destination)) SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileA(source.c_str(), destination.c_str(), FALSE)) return false;
    install_log::note("file written", destination);
    return true;
}

std::int64_t fileSizeOf(const std::string& path)
{
    // A listing of the one name: the 95 family has no GetFileAttributesExA. A wildcard would list
    // other files.
    if (path.find_first_of("*?") != std::string::npos)
        return -1;
    WIN32_FIND_DATAA data{};
    const ui::FindHandle found(FindFirstFileA(path.c_str(), &data));
    if (!found || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string readRestOfFile(HANDLE file)
{
    std::string text;
    std::array<char, 4096> block;
    DWORD got = 0;
    while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
        text.append(block.data(), got);
    }
    return text;
}

std::uint64_t treeBytes(const std::string& dir)
{
    const std::string root = withTrailingBackslash(dir);
    if (isDirectoryLinkAt(root)) return 0;
    std::uint64_t total = 0;
    WIN32_FIND_DATAA entry{};
    const ui::FindHandle listing(FindFirstFileA((root + "*.*").c_str(), &entry));
    if (!listing) return 0;
    do {
        if (isDotEntry(entry.cFileName)) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!isDirectoryLink(entry.dwFileAttributes)) total += treeBytes(root + entry.cFileName);
        } else {
            total += (std::uint64_t(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        }
    } while (FindNextFileA(listing.get(), &entry));
    return total;
}

FileVersionText readFileVersionText(const std::string& path)
{
    FileVersionText text;
    ui::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::optional<std::uint64_t> size = file ? openFileSize(file.get()) : std::nullopt;
    if (!size) return text;
    FileSource source(file.get());
    const auto block = format::readPeVersionBlock(source, *size);
    if (!block) return text;
    if (const auto version = format::readPeFileVersion(source, *size)) {
        char number[48] = {};
        wsprintfA(number, "%u.%u.%u.%u", HIWORD(version->versionMS), LOWORD(version->versionMS),
                  HIWORD(version->versionLS), LOWORD(version->versionLS));
        text.version = number;
    }
    // One UTF-16 unit at a time into the system's code page: a character it lacks becomes '?'.
    if (const auto company = format::versionString(*block, "CompanyName")) {
        for (std::size_t at = 0; at + 1 < company->size(); at += 2) {
            const WCHAR unit = static_cast<WCHAR>((*company)[at] | (*company)[at + 1] << 8);
            char bytes[4] = {};
            const int length = WideCharToMultiByte(CP_ACP, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
            text.company.append(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
        }
    }
    return text;
}

void getFileVersion(const std::string& path, int32_t& major, int32_t& release)
{
    // Read directly: the system's version functions load the whole file, twice (about 9 ms for a
    // 1 MB control under Wine 8).
    ui::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::optional<std::uint64_t> size = file ? openFileSize(file.get()) : std::nullopt;
    if (!size) return;
    FileSource source(file.get());
    const auto version = format::readPeFileVersion(source, *size);
    if (!version) return;
    major = static_cast<int32_t>(HIWORD(version->versionMS));
    release = static_cast<int32_t>(HIWORD(version->versionLS));
}
