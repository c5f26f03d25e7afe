// An earlier copy of the test saver for the upgrade cases: installed by the real installer, then
// made different from what an upgrade writes, and captured byte for byte with its uninstall entry
// and system.ini's screen saver line, to be compared after the upgrade.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace earlier {

struct SaverImage {
    std::map<std::string, std::string> files;     // engine and data directory, relative to the system
                                                  // directory (directories end with "\") -> bytes
    std::map<std::string, std::string> uninstall; // "HKLM\value" or "HKCU\value" -> type and bytes
    std::string screenSaver;                      // system.ini [boot] SCRNSAVE.EXE

    static SaverImage capture(const std::string& title);
};

// Lines that tell how two images differ (empty when they are the same).
std::vector<std::string> differences(const SaverImage& before, const SaverImage& after);

// Installs the saver quietly with installer, closes the readme it opened, and makes the copy an
// earlier version: other bytes in its engine and in a support file, the user's settings file in its
// data directory and one more value in its uninstall entry. Test failures tell what went wrong.
void install(const std::string& installer, const std::string& title);

// What the system and Windows directories hold under a set-aside name of the saver.
std::vector<std::string> setAsideLeftovers(const std::string& title);

// Removes the saver, its set-aside names and its uninstall entries.
void remove(const std::string& title);

} // namespace earlier
