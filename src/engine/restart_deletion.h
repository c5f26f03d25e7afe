// Deleting files when Windows next starts: MoveFileEx on the NT family, wininit.ini's [rename]
// section on Windows 95, 98 and ME; and moving the running engine out of its own name first.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

bool deleteAtRestart(const std::string& path);

// A name in the engine's directory that no saver's file can have: the installer names engines
// "<title>.scr" and data directories "<title> dir"; this one ends ".tmp" in its long and short
// form, so the control panel never lists it.
std::string removalName(DWORD seed);

// Renames the file to a free removal name in its directory; the new path, or empty.
std::string moveAside(const std::string& path);

// wininit.ini's text with a "NUL=target" line added to its [rename] section, every other line kept.
std::string withDeletionLine(std::string text, const std::string& target);

// Adds the line to the wininit.ini at wininitPath through a new file renamed into place, so that
// a crash never leaves it cut short with other programs' pending renames lost.
bool addWininitDeletion(const std::string& wininitPath, const std::string& target);

} // namespace engine
