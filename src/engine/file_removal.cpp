#include "file_removal.h"

#include <windows.h>

namespace engine {
namespace {

std::string readWholeFile(const std::string& path)
{
    std::string text;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return text;
    }
    char block[4096];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) {
        text.append(block, got);
    }
    CloseHandle(file);
    return text;
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

// Several programs may have deletions pending: the line is added to the section, never replacing
// another "NUL=" line as the profile functions would. It runs in DOS, so the short path is given.
bool deleteThroughWininit(const std::string& path)
{
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    const std::string target = length > 0 && length < MAX_PATH ? std::string(shortPath, length) : path;
    char windowsDir[MAX_PATH] = {};
    const UINT dirLength = GetWindowsDirectoryA(windowsDir, MAX_PATH);
    if (dirLength == 0 || dirLength >= MAX_PATH) {
        return false;
    }
    std::string file(windowsDir, dirLength);
    if (file.back() != '\\') file += '\\';
    file += "wininit.ini";
    std::string text = readWholeFile(file);
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    std::string lower = text;
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    std::size_t section = lower.find("[rename]");
    while (section != std::string::npos && section != 0 && lower[section - 1] != '\n') {
        section = lower.find("[rename]", section + 1);
    }
    const std::string line = "NUL=" + target + "\r\n";
    if (section == std::string::npos) {
        text += "[rename]\r\n" + line;
    } else {
        const std::size_t next = text.find("\n[", section);
        text.insert(next == std::string::npos ? text.size() : next + 1, line);
    }
    return writeWholeFile(file, text);
}

} // namespace

bool isWindows9x()
{
    return (GetVersion() & 0x80000000u) != 0;
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool deleteTree(const std::string& dir)
{
    WIN32_FIND_DATAA entry{};
    const HANDLE listing = FindFirstFileA((dir + "*.*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = dir + name;
            // A directory link is removed as itself: what it points to is not the saver's.
            const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (directory && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveDirectoryA(path.c_str());
            } else if (directory) {
                deleteTree(path + "\\");
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(listing, &entry));
        FindClose(listing);
    }
    std::string self = dir;
    if (self.size() > 1 && self.back() == '\\') self.pop_back();
    SetFileAttributesA(self.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(self.c_str());
    return !fileExists(self);
}

bool deleteAtRestart(const std::string& path)
{
    if (isWindows9x()) {
        return deleteThroughWininit(path);
    }
    return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

} // namespace engine
