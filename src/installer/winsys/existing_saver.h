// An earlier copy of a saver: finding it in the system and Windows directories, setting it aside
// once the user agrees, preparing the new saver's data directory, and placing the licence and readme
// beside the saver's data. Also tells an open Display Properties window to let go of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Tells an open Display Properties window (its preview may hold the old engine) to cancel,
// without waiting for it to close. True when such a window was found.
bool closeDisplayProperties();

// A saver named name is installed in dir (ending with a backslash) when dir + name + ".scr" or
// the directory dir + name + " dir\" exists.
bool saverInstalledIn(const std::string& dir, const std::string& name);

// Creates dir + name + " dir\". 0 (also when it exists) or the system's error code.
int32_t createSaverDataDir(const std::string& dir, const std::string& name);

// Clears the way for the saver name in dir: when a copy is installed there or in WindowsDir and
// confirm is set, asks name + question (OK / Cancel); then sets both copies aside (see
// saver_set_aside.h) and creates the data directory. 0; or, with nothing changed,
// result::userDeclined, result::unsafeName for a name that cannot name a file,
// result::saverInUse for an engine in use, or the system's error code. packageFiles: the names the
// package writes into the data directory, which may stay where they are while in use.
int32_t prepareSaverTarget(const std::string& dir, const std::string& name, bool confirm, const std::string& question,
                           const std::vector<std::string>& packageFiles = {});

// The string-table question that prepareSaverTarget asks in a windowed install.
std::string saverExistsQuestion();

// One document that may be copied from WorkDir into SaverDataDir.
struct SaverDocument {
    bool wanted = false; // the window's showLicense or hasReadMe
    std::string name;    // the name of the package slot that holds it
};

// Copies the licence, then the readme, when wanted. 0; result::fileMissing when one is not in
// WorkDir; result::unsafeName for a name that would leave either directory; or the system's
// error code of a failed copy. The later failure is the one returned.
int32_t copySaverDocuments(const SaverDocument& license, const SaverDocument& readme);
