// The installer package read from the copy of the installer in the work directory: the header
// and the 11-entry table held for the whole run, and the writing of single entries to their
// destinations (the compression library, the optional files at start-up, the saver's files when
// installing).
#pragma once

#include "package/file_io.h"
#include "package_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

// The process-wide in-memory package.
struct InstallerPackage {
    bool loaded = false; // the header and table were read and accepted
    format::PackageTable table;

    const format::PackageHeader& header() const { return table.header; }
    // The name of a slot's entry (empty for an empty slot).
    std::string slotName(std::size_t slot) const { return format::entryName(table.entries.at(slot)); }
    // The header's title field as stored (64 bytes, NUL-padded unless the title fills it).
    std::string titleField() const;
};

InstallerPackage& installerPackage();

// InstallerPath := the running executable; InstallerCopy := WorkDir + "temp.dat".
void setInstallerCopyPath();

// Copies the running installer to InstallerCopy. 0, -32 or a system error number; a failure
// shows the -523 message naming InstallerCopy. -608 when its checksum trailer does not match
// (shown with its own message).
std::int32_t copyInstallerToWork();

// Reads the header and table at packageOffset() of InstallerCopy, checks them against the file
// and writes the compression library (slot 1) to the work directory. 0, -31 (short), -601 to
// -606 (refused contents), or a result of extractEntry.
std::int32_t readPackageTable();
// The same at a given offset (the stub's constant in the shipped program).
std::int32_t readPackageTableAt(std::uint32_t offset);

// Writes one slot's entry from stream to its destination. 0 or a result code; a target that
// cannot be cleared (-32) leaves the file there and gives 0. With showProgress the window's
// status line and progress bar follow.
std::int32_t extractEntry(InputFile& stream, std::size_t slot, bool showProgress);

// The optional files at start-up, each from its own opening of InstallerCopy. -531 when the
// slot is empty (no message), else as extractEntry.
std::int32_t extractFlashInstaller(); // slot 2
std::int32_t extractLicense();        // slot 4
std::int32_t extractReadme();         // slot 5
// Slot 3, first renamed in memory to ".BMP" (mode 1) or ".jpg" (mode 8).
std::int32_t extractSplash();

// The saver's files when installing: slots 6 to 10 (5 to 10 withReadme) in order, stopping at
// the first failure or when the user has asked to cancel. 0 or the first failing code.
std::int32_t extractInstallFiles(const std::string& packagePath, bool withReadme);

} // namespace package
