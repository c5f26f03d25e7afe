// Deleting files and directories now, or when Windows next starts where they are in use.
#pragma once

#include <string>

namespace engine {

// Deletes dir (with final backslash) and everything in it; true when it is gone.
bool deleteTree(const std::string& dir);

// Marks a file for deletion at the next start: MoveFileEx on the NT family, wininit.ini's
// [rename] section on Windows 95, 98 and ME.
bool deleteAtRestart(const std::string& path);

bool isWindows9x();
bool fileExists(const std::string& path);

} // namespace engine
