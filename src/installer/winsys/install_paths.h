// The process-wide locations the installer works with, and where each package entry is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package_format.h"

// Every directory value ends with a backslash.
struct InstallPaths {
    std::string WindowsDir;
    std::string SystemDir;
    std::string InstallerDir; // directory of the running installer
    std::string WorkDir; // TEMP\ZQFn\, removed when the installer window closes
    std::string InstallerPath; // full path of the running installer (set by the package reader)
    std::string InstallerCopy; // WorkDir + "temp.dat" (set by the package reader)
    std::string SaverName;
    std::string SaverDataDir; // SystemDir + SaverName + " dir\"
    std::string WorkDataFile; // WorkDir + name of the data file entry
};

// The one set of paths of this process.
InstallPaths& installPaths();

// Longest saver name; the package's title field has this many bytes.
inline constexpr std::size_t kMaxSaverNameLength = 64;

// The full path of the running program, however long.
std::string runningExecutablePath();

// Sets WindowsDir, SystemDir, InstallerDir and WorkDir (creating the work directory).
// Returns the result of making the work directory: 0 or a system error number, in which case
// WorkDir is left empty.
int32_t initInstallerPaths(const std::string& installerPath);

// The saver's name from the header's title field: up to the first NUL, at most 64 bytes.
std::string saverNameFromTitle(std::string_view titleField);

// Sets SaverName, SaverDataDir and WorkDataFile from the header's title field and the
// name of the data file entry (slot 8).
void setSaverLocations(std::string_view titleField, const std::string& dataFileName);

// The same from the package table in memory: its title and the name in the data file's slot.
void setSaverLocations(const format::PackageTable& table);

// Where a package entry of the given kind and name is written (the rule of format::destinationFor
// placed in these paths); nothing for kinds without a target.
std::optional<std::string> entryTargetPath(const InstallPaths& paths, int32_t kind, const std::string& name);
