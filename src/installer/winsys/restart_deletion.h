// Deletion put off until Windows next starts, for what is still in use when the installer is done
// with it: MoveFileEx on the NT family, the [rename] section of wininit.ini on Windows 95, 98 and ME.
#pragma once

#include <cstdint>
#include <string>

// Marks one file, or one directory that will be empty by then, for deletion when Windows next
// starts. False when the system refused the mark.
bool deleteAtRestart(const std::string& path);

// Deletes dir (ending with a backslash) and everything in it now; whatever stays (files in use,
// the directories holding them, and dir itself last) is marked for deletion at restart.
// 0 when everything went now, otherwise what deleteDirTree gave.
int32_t deleteDirTreeNowOrAtRestart(const std::string& dir);
