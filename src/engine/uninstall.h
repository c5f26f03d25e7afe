// "/u": removes the saver this engine belongs to: its data directory, its uninstall entries, the
// active saver setting where it names this engine, its settings, and the engine file itself.
// Only the installed engine (in the system directory, or the one an uninstall entry records)
// removes anything, and only what names it by its full path.
#pragma once

#include "arguments.h"
#include "saver_content.h"

namespace engine {

// Exit codes, as deployment tools read them from installers.
inline constexpr int kRemoved = 0;
inline constexpr int kRemovedAtRestart = 3010; // the engine file goes when Windows restarts
inline constexpr int kDeclined = 1602;         // answered No
inline constexpr int kNotElevated = 1223;      // elevation was refused
inline constexpr int kNotAllRemoved = 1603;   // also: files in use go at restart, the entry stays
inline constexpr int kNotInstalled = 1605;    // a copy that is not the installed engine
inline constexpr int kUnsafeName = 123;       // a path with a wildcard or unconvertible characters,
                                              // or an engine named ".scr"

int runUninstall(const SaverContent& content, const Arguments& args);

} // namespace engine
