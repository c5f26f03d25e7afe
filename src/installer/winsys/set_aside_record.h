// The record of an earlier copy set aside, kept on disk beside it while an install runs: what was
// set aside and what was remembered, and whether the new saver is complete. The running installer
// holds it open; the next run of an installer of that saver finds it when the installer was
// killed, and finishes the job.
#pragma once

#include "winsys/saver_activation.h"

#include <cstdint>
#include <string>
#include <vector>

// What one install sets aside and remembers.
struct SetAsideCopy {
    std::string name;
    std::vector<std::string> engines;  // earlier engine files, where they belong
    std::vector<std::string> dataDirs; // earlier data directories, where they belong
    std::string screenSaverLine;       // system.ini's screen saver line before the install
    std::string activeEngine;          // the engine that line named, when it named this saver
    UninstallEntry uninstall[2];       // the uninstall entry under each of uninstallRoot(0), (1)
};

// HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER: the roots in the order registration tries them.
HKEY uninstallRoot(std::size_t index);

// The record's path for the saver name in the system directory: a name no saver uses.
std::string setAsideRecordPath(const std::string& systemDir, const std::string& name);

// How far the install that wrote a record got.
enum class RecordState : char {
    moving = 'M',   // setting the copy aside: nothing new written yet
    aside = 'A',    // the copy is aside, the new saver being written
    complete = 'D', // the new saver is complete, the copy to be deleted
};

// Writes the record (state moving) and keeps it open, so that no other installer takes it for a
// killed one's. 0 or the system's error code (nothing written then).
int32_t writeSetAsideRecord(const std::string& path, const SetAsideCopy& copy);

// Notes the state in the open record.
void markSetAsideRecord(RecordState state);

// Closes the open record and deletes it.
void removeSetAsideRecord();

// Reads a record that no running installer holds and keeps it open as this run's own (for
// removeSetAsideRecord). False when it is held, missing or unreadable.
bool takeOverSetAsideRecord(const std::string& path, SetAsideCopy& copy, RecordState& state);
