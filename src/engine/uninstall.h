// "/u": removes the saver this engine belongs to: its data directory, its uninstall entries, the
// active saver setting where it names this engine, its settings, and the engine file itself.
#pragma once

#include "arguments.h"
#include "saver_content.h"

namespace engine {

// Exit codes, as deployment tools read them from installers.
inline constexpr int kRemoved = 0;
inline constexpr int kRemovedAtRestart = 3010; // the engine file goes when Windows restarts
inline constexpr int kDeclined = 1602;         // answered No
inline constexpr int kNotElevated = 1223;      // elevation was refused
inline constexpr int kNotAllRemoved = 1603;

int runUninstall(const SaverContent& content, const Arguments& args);

} // namespace engine
