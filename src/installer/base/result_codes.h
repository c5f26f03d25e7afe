// The installer's result codes: 0 is success, positive values are system error numbers (and 100 /
// 101 for a short read / write), negative values are the installer's own codes listed here.
#pragma once

#include <cstdint>

namespace result {

inline constexpr int32_t ok = 0;
inline constexpr int32_t shortRead = 100;
inline constexpr int32_t shortWrite = 101;

inline constexpr int32_t dirRemoveFailed = -1;
inline constexpr int32_t noMemory = -7;
inline constexpr int32_t memberIndexTooHigh = -12;
inline constexpr int32_t sizeMismatch = -13;
inline constexpr int32_t dataFileNotOpen = -15;
inline constexpr int32_t fileMissing = -16;
inline constexpr int32_t entryShort = -30;
inline constexpr int32_t headerShort = -31;
inline constexpr int32_t fileInUse = -32;
inline constexpr int32_t libraryNotLoaded = -35;
inline constexpr int32_t saverInUse = -38;
inline constexpr int32_t flashInstallerMissing = -401;
inline constexpr int32_t flashRequired = -402;
inline constexpr int32_t noFlashControl = -403;
inline constexpr int32_t notSwf = -404;
inline constexpr int32_t swfTooNew = -405;
inline constexpr int32_t swfTooOld = -406;
inline constexpr int32_t flashOlderThanMovie = -410;
inline constexpr int32_t userDeclined = -454;
inline constexpr int32_t notForWindowsNt = -455;
inline constexpr int32_t installerCopyFailed = -523;
inline constexpr int32_t emptySlot = -531;
inline constexpr int32_t movieCopyFailed = -532;
inline constexpr int32_t uninstallWriteFailed = -2201;
inline constexpr int32_t uninstallRemoveFailed = -2202;

// Package and data file contents are untrusted; these refuse what would otherwise do harm.
inline constexpr int32_t unsafeName = -601;        // a name that would leave its destination directory
inline constexpr int32_t badExtent = -602;         // an extent outside the file, or end before start
inline constexpr int32_t badSize = -603;           // a size that is negative or more than the file can yield
inline constexpr int32_t tooManyMembers = -604;    // a data file with more than 1010 members
inline constexpr int32_t noDestination = -605;     // an entry kind that has no destination directory
inline constexpr int32_t badFlashVersion = -606;   // a Flash version index other than 0, 1 or 2
inline constexpr int32_t settingNotWritten = -607; // the system settings (system.ini) could not be written
inline constexpr int32_t installerDamaged = -608;  // the installer's checksum trailer does not match its bytes
inline constexpr int32_t flashNotNeededContradiction = -609; // needs no player, yet plays a movie or carries one
inline constexpr int32_t engineMisnamed = -610;     // the engine entry is not the title's ".scr" in the system directory
inline constexpr int32_t replacesSystemFile = -611; // another entry would replace a file already in the system directory

// A fault of the installer itself (an exception nothing handled) under "/silent": logged, and the
// run ended rather than left waiting on the system's crash dialog.
inline constexpr int32_t unexpectedFault = -700;

} // namespace result
