// Removing the saver's data directory: now, or where files are in use, when Windows next starts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace engine {

// What a walk that deletes does with its root, by the root's attributes: a link (junction,
// directory symbolic link, mount point) is removed as a link, never walked, as what it points to
// is not the saver's.
enum class RootAction { missing, removeLink, walk, leave };
RootAction rootAction(DWORD attributes);

struct TreeRemoval {
    bool ours = false; // a link, or a directory that holds saver.dat
    bool gone = false;
    std::vector<std::string> atRestart; // in use: marked for deletion when Windows restarts
    std::vector<std::string> remaining; // neither deleted nor marked
};

// Removes dir (with final backslash) where it is the saver's: saver.dat goes last, so that a
// directory with files left in use is still known as the saver's to the next uninstall.
TreeRemoval removeDataDirectory(const std::string& dir);

bool isWindows9x();
bool fileExists(const std::string& path);

} // namespace engine
