// Checks that a name read from a package or data file stays inside the directory it is written to
// on Windows: no absolute path, drive, "..", stream, device name or name Windows would alter.
#pragma once

#include <string_view>

namespace format {

enum class NameProblem {
    none,
    empty,
    absolute,          // starts with "\" or "/" (including "\\server\share")
    drive,             // "C:..." or any other ":" (also alternate data streams "a:b")
    parentDirectory,   // a ".." component
    emptyComponent,    // "a\\b" or a trailing separator
    subdirectory,      // a separator where only a plain file name is allowed
    deviceName,        // CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, CLOCK$ (with any extension)
    trailingDotOrSpace, // Windows strips them, so the file would get another name
    invalidCharacter,  // control characters and < > " | ? *
};

// Checks a name relative to its destination directory. With allowSubdirectories, "\" (and "/")
// separate components that are each checked; without, any separator is refused.
NameProblem checkName(std::string_view name, bool allowSubdirectories);

std::string_view describe(NameProblem problem);

// A saver's name becomes a file name (name + ".scr"), a directory name (name + " dir") and a
// registry key name: it must be none of "", "." or "..", and plain in each of those forms.
NameProblem checkSaverName(std::string_view name);

// Two names equal but for the case of ASCII letters, as Windows compares file names.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The engine of the saver title is "<title>.scr": the file the saver's uninstall entry, its
// activation and the next install's upgrade all look for. Any other name would make the package
// write another saver's engine.
bool isEngineNameOf(std::string_view name, std::string_view title);

} // namespace format
