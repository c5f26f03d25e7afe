/*
 * Schedules files for deletion at the next start of Windows. deleteAtRestart uses MoveFileEx's
 * delayed delete on the NT family; on Windows 9x it adds a "NUL=" line with the target's short
 * path to wininit.ini. That edit reads the whole file, builds the new text with withDeletionLine,
 * writes it to a work file in the same directory, and swaps it in with replaceFile. moveAside
 * renames a file to a removal name built from a pseudo-random seed, trying at most 16 names.
 */
#include "restart_deletion.h"

#include "file_removal.h"

namespace engine {
namespace {

std::string readWholeFile(const std::string& path)
{
    std::string text;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing wininit.ini gives empty text, so withDeletionLine then starts a fresh [rename]
    // section.
    if (file == INVALID_HANDLE_VALUE) {
        return text;
    }
    char block[4096];
    DWORD got = 0;
    // Reads 4096-byte blocks until ReadFile reports zero bytes at end of file, or fails.
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) {
        text.append(block, got);
    }
    CloseHandle(file);
    return text;
}

bool writeNewFile(const std::string& path, const std::string& text)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // Success needs every byte written and flushed before the file is renamed over wininit.ini.
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

std::string directoryOf(const std::string& path)
{
    // Keeps the final backslash, as in "C:\WIN\wininit.ini" to "C:\WIN\"; with no backslash, npos
    // + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of('\\') + 1);
}

// A free name for a work file in dir (GetTempFileNameA makes it, empty).
std::string freeName(const std::string& dir)
{
    char name[MAX_PATH] = {};
    return GetTempFileNameA(dir.c_str(), "ini", 0, name) != 0 ? std::string(name) : std::string();
}

// Windows 95, 98 and ME have no MoveFileEx: the old file is moved aside, the new one put in its
// place, and the old one deleted; at no moment is a pending line lost from both.
bool replaceFile(const std::string& from, const std::string& to)
{
    // On the NT family this replaces the file in one step; on 9x it fails and the steps below run
    // instead.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    if (!fileExists(to)) {
        return MoveFileA(from.c_str(), to.c_str()) != 0;
    }
    const std::string aside = freeName(directoryOf(to));
    if (aside.empty()) {
        return false;
    }
    // GetTempFileNameA created the name as an empty file, and MoveFileA will not move onto an
    // existing file.
    DeleteFileA(aside.c_str());
    if (!MoveFileA(to.c_str(), aside.c_str())) {
        return false;
    }
    if (!MoveFileA(from.c_str(), to.c_str())) {
        // The old file is moved back, so its pending lines are not lost.
        MoveFileA(aside.c_str(), to.c_str());
        return false;
    }
    DeleteFileA(aside.c_str());
    return true;
}

// wininit.ini is carried out in DOS, which knows short paths only.
std::string shortForm(const std::string& path)
{
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    // A length of zero means failure, and MAX_PATH or more means the buffer was too small; in both
    // cases the long path is used.
    return length > 0 && length < MAX_PATH ? std::string(shortPath, length) : path;
}

std::string wininitPath()
{
    char windowsDir[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windowsDir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    std::string file(windowsDir, length);
    // The backslash is added only when missing, so a root directory such as "C:\" does not get
    // two.
    if (file.back() != '\\') {
        file += '\\';
    }
    return file + "wininit.ini";
}

} // namespace

// Several programs may have deletions pending: the line is added to the section, never replacing
// another "NUL=" line as the profile functions would.
std::string withDeletionLine(std::string text, const std::string& target)
{
    // The last line is ended first, so a "[rename]" header appended below it does not join that
    // line.
    if (!text.empty() && text.back() != '\n') {
        text += "\r\n";
    }
    std::string lower = text;
    // CharLowerBuffA keeps the length, so offsets found in the lowercase copy also hold in text.
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    std::size_t section = lower.find("[rename]");
    // Only a "[rename]" at the start of a line counts, so one inside "x=[rename]" is skipped.
    while (section != std::string::npos && section != 0 && lower[section - 1] != '\n') {
        section = lower.find("[rename]", section + 1);
    }
    const std::string line = "NUL=" + target + "\r\n";
    if (section == std::string::npos) {
        text += "[rename]\r\n" + line;
    } else {
        // The line goes at the end of the section: for "[rename]\r\nNUL=a\r\n[x]" it is inserted
        // just before "[x]", or at the very end when no later section exists.
        const std::size_t next = text.find("\n[", section);
        text.insert(next == std::string::npos ? text.size() : next + 1, line);
    }
    return text;
}

bool addWininitDeletion(const std::string& wininitPath, const std::string& target)
{
    const std::string text = withDeletionLine(readWholeFile(wininitPath), target);
    // The work file sits beside wininit.ini, so the rename stays on one volume.
    const std::string work = freeName(directoryOf(wininitPath));
    if (work.empty()) {
        return false;
    }
    if (!writeNewFile(work, text) || !replaceFile(work, wininitPath)) {
        DeleteFileA(work.c_str());
        return false;
    }
    return true;
}

bool deleteAtRestart(const std::string& path)
{
    if (isWindows9x()) {
        const std::string wininit = wininitPath();
        return !wininit.empty() && addWininitDeletion(wininit, shortForm(path));
    }
    return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

std::string removalName(DWORD seed)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string name = "~slideshow-removed-";
    // Eight hex digits, most significant first: a seed of 0x1A2B3C4D gives
    // "~slideshow-removed-1a2b3c4d.tmp".
    for (int shift = 28; shift >= 0; shift -= 4) {
        name += kDigits[(seed >> shift) & 0xF];
    }
    return name + ".tmp";
}

std::string moveAside(const std::string& path)
{
    const std::string dir = directoryOf(path);
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    // Each retry advances the seed by a linear congruential step, giving a new name.
    for (int attempt = 0; attempt < 16; ++attempt, seed = seed * 69069u + 1u) {
        const std::string aside = dir + removalName(seed);
        if (MoveFileA(path.c_str(), aside.c_str())) {
            return aside;
        }
        // Only a name clash leads to another try; any other error ends the search with an empty
        // result.
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return {};
}

} // namespace engine
