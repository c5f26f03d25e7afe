// The earlier copy of a saver, kept while a new one is written so that a failed or cancelled
// install can put it back: its engine and data directory renamed in their own directory, its
// uninstall entry and the screen saver line of system.ini remembered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The name an engine file or data directory takes while set aside: its own name + ".zqa". No
// saver's engine (".scr") or data directory (" dir") ends so, nor does the short form's extension
// read ".scr", which would list it as a screen saver. A directory keeps its final backslash.
std::string setAsideName(const std::string& path);

// Remembers system.ini's screen saver line and the uninstall entry of name, then renames the
// engine file and the data directory of name in each of dirs, after writing down what it sets
// aside in a record beside them. Engines go first, each tried up to engineAttempts times while
// another program holds it open. All or nothing: when any item stays (in use, or its set-aside
// name already taken by what an earlier run could not put back), everything moved goes back, the
// user is told which item, and the result is result::saverInUse for an engine, else the system's
// error code (32 for a file in use, 183 for a name taken). The one exception are the package's own
// files directly in the data directory (packageFiles, names): one of them in use stays where it
// is, as writing the package's file over it skips it. Nothing is copied.
int32_t setAsideSaver(const std::vector<std::string>& dirs, const std::string& name, int engineAttempts,
                      const std::vector<std::string>& packageFiles);

// Puts the set-aside copy back in its place, with its uninstall entry and screen saver line; for
// the line, also when no copy was set aside, so that it does not name an engine the clean-up
// removed. Gives the set-aside paths of what could not be put back, which stay under those names.
std::vector<std::string> restoreSetAsideSaver();

// Tells the user what could not be put back and where it is kept.
void reportNotRestored(const std::vector<std::string>& keptAside);

// Deletes the set-aside copy once the new saver is installed; what is in use is marked for
// deletion at restart.
void discardSetAsideSaver();

// Finishes what a killed installer of the saver name left in systemDir, found by its record (see
// set_aside_record.h): when its new saver was complete, deletes the set-aside copy; otherwise
// removes what it wrote and puts the copy back, with its uninstall entry and screen saver line.
// A record that a running installer holds is left alone.
void recoverSetAsideSaver(const std::string& systemDir, const std::string& name);
