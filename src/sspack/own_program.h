// This program's place on the system: where its own file is (the release archive keeps the
// installer program, the library and the engine beside it), and whether its console window was
// opened for it alone, as when an author drops a folder on sspack.exe.
#pragma once

#include <filesystem>
#include <optional>

namespace sspack {

std::optional<std::filesystem::path> ownProgramPath();

// Windows: the console window is this program's alone (no command prompt started it) and reads
// keys; it closes when the program ends, so a message must wait for the author. Elsewhere: never.
bool consoleClosesWithProgram();

// "Press any key to close this window.", then waits for one.
void waitForKeyBeforeClosing();

} // namespace sspack
