// Deletion at the next start of Windows.
#include "winsys/restart_deletion.h"

#include "ui/win_handle.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/saver_activation.h"

#include <windows.h>

namespace {

std::string readWholeFile(const std::string& path)
{
    ui::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? readRestOfFile(file.get()) : std::string();
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    ui::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && FlushFileBuffers(file.get());
}

// Puts text in place of the file at path without ever truncating it: the text goes to a new file
// beside it first, which then replaces it. Until the move, the old file is whole; after the delete,
// the new one is. (The 95 family has no MoveFileEx to replace in one step.) A crash part way
// through a rewrite in place would lose other programs' pending renames.
bool replaceWholeFile(const std::string& path, const std::string& text)
{
    char temporary[MAX_PATH] = {};
    if (!GetTempFileNameA(extractFilePath(path).c_str(), "wii", 0, temporary)) return false;
    if (!writeWholeFile(temporary, text) || (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)) {
        DeleteFileA(temporary);
        return false;
    }
    // From here the new file holds the only whole text: it stays even when the move fails.
    return MoveFileA(temporary, path.c_str()) != FALSE;
}

// The line's start of the first "[rename]" section header, or npos.
std::size_t renameSection(const std::string& lowerText)
{
    for (std::size_t at = lowerText.find("[rename]"); at != std::string::npos;
         at = lowerText.find("[rename]", at + 1)) {
        if (at == 0 || lowerText[at - 1] == '\n') return at;
    }
    return std::string::npos;
}

// Windows 95, 98 and ME carry out wininit.ini's [rename] section before they start; "NUL" as the
// target deletes. It runs in DOS, so the path is given in its short form; and entries are kept
// in order, as a directory can only go after what it holds.
bool deleteThroughWininit(const std::string& path)
{
    std::string target = shortPathOf(path);
    if (target.empty()) target = path;
    const std::string file = getWindowsDir() + "wininit.ini";
    std::string text = readWholeFile(file);
    const std::string line = "NUL=" + target + "\r\n";
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    const std::size_t section = renameSection(lowerAscii(text));
    if (section == std::string::npos) {
        text += "[rename]\r\n" + line;
    } else {
        // At the end of the section, after the entries made before.
        const std::size_t next = text.find("\n[", section);
        text.insert(next == std::string::npos ? text.size() : next + 1, line);
    }
    return replaceWholeFile(file, text);
}

void markTreeForRestart(const std::string& root)
{
    // A root that is itself a link is marked as the link, never entered.
    if (isDirectoryLinkAt(root)) {
        deleteAtRestart(root);
        return;
    }
    WIN32_FIND_DATAA entry{};
    if (const ui::FindHandle listing(FindFirstFileA((root + "*.*").c_str(), &entry)); listing) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            // A junction or directory link is marked as itself: what it points to is not ours.
            const DWORD attributes = entry.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !isDirectoryLink(attributes)) {
                markTreeForRestart(root + name + "\\");
            } else {
                deleteAtRestart(root + name);
            }
        } while (FindNextFileA(listing.get(), &entry));
    }
    deleteAtRestart(root);
}

} // namespace

bool deleteAtRestart(const std::string& path)
{
    const std::string target = withoutTrailingBackslash(path);
    if (Win9X()) return deleteThroughWininit(target);
    return MoveFileExA(target.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

int32_t deleteDirTreeNowOrAtRestart(const std::string& dir)
{
    const int32_t code = deleteDirTree(dir);
    if (code != 0 && directoryExists(dir)) markTreeForRestart(withTrailingBackslash(dir));
    return code;
}
