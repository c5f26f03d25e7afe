/*
 * Deletes the saver's data directory tree, and leaves alone a root that is not a link and holds no
 * saver.dat. removeDataDirectory chooses by the root's attributes through rootAction. It walks a
 * real directory with removeEntries, which recurses into subdirectories and hands each file to
 * removeFile. All of them record into one TreeRemoval: files in use are marked for deletion at
 * restart, and anything neither deleted nor marked is listed as remaining.
 */
#include "file_removal.h"

#include "restart_deletion.h"

namespace engine {
namespace {

constexpr char kDataFile[] = "saver.dat";

std::string withoutSlash(std::string dir)
{
    // Strips one final backslash so the directory itself can be queried and removed; size > 1
    // keeps a lone "\".
    if (dir.size() > 1 && dir.back() == '\\') {
        dir.pop_back();
    }
    return dir;
}

void removeFile(const std::string& path, TreeRemoval& result)
{
    // A read-only attribute would make DeleteFileA fail, so it is cleared first; a file that is
    // gone anyway counts as deleted and is listed nowhere.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path.c_str()) || !fileExists(path)) {
        return;
    }
    (deleteAtRestart(path) ? result.atRestart : result.remaining).push_back(path);
}

// Every entry but the root's saver.dat; a directory link inside is removed as itself.
void removeEntries(const std::string& dir, bool root, TreeRemoval& result)
{
    WIN32_FIND_DATAA entry{};
    // dir always ends with a backslash here, so dir + "*" lists the entries inside it.
    const HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == ".." || (root && lstrcmpiA(name.c_str(), kDataFile) == 0)) {
            continue;
        }
        const std::string path = dir + name;
        const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link to a directory is removed without being entered, so nothing it points to is
        // listed or deleted.
        if (directory && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            RemoveDirectoryA(path.c_str());
        } else if (directory) {
            removeEntries(path + "\\", false, result);
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            RemoveDirectoryA(path.c_str());
        } else {
            removeFile(path, result);
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

} // namespace

RootAction rootAction(DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return RootAction::missing;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return RootAction::removeLink;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RootAction::walk : RootAction::leave;
}

bool isWindows9x()
{
    // The top bit of GetVersion's result is set on the 95 family and clear on the NT family.
    return (GetVersion() & 0x80000000u) != 0;
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TreeRemoval removeDataDirectory(const std::string& dir)
{
    TreeRemoval result;
    const std::string self = withoutSlash(dir);
    switch (rootAction(GetFileAttributesA(self.c_str()))) {
    case RootAction::missing:
        result.gone = true;
        return result;
    case RootAction::leave:
        return result;
    case RootAction::removeLink:
        result.ours = true;
        result.gone = RemoveDirectoryA(self.c_str()) || DeleteFileA(self.c_str()) || !fileExists(self);
        if (!result.gone) {
            result.remaining.push_back(self);
        }
        return result;
    case RootAction::walk:
        break;
    }
    // A real directory without saver.dat is not taken as the saver's: ours stays false and nothing
    // is touched.
    if (!fileExists(dir + kDataFile)) {
        return result;
    }
    result.ours = true;
    removeEntries(dir, true, result);
    // saver.dat is deleted only when nothing else waits or remains; one picture in use and marked
    // for restart keeps saver.dat in place.
    if (result.atRestart.empty() && result.remaining.empty()) {
        removeFile(dir + kDataFile, result);
    }
    SetFileAttributesA(self.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(self.c_str());
    result.gone = !fileExists(self);
    // Where files wait for restart the directory cannot go yet and is not listed; only when
    // nothing else is listed is the directory itself reported as remaining.
    if (!result.gone && result.atRestart.empty() && result.remaining.empty()) {
        result.remaining.push_back(self);
    }
    return result;
}

} // namespace engine
