// The process-wide install locations and the destination rule for package entries.
#include "install_paths.h"

#include "QLX_FileUtils.h"
#include "QLX_StringUtils.h"
#include "destination.h"
#include "base/never_destroyed.h"

#include <windows.h>

namespace {

// Constant-initialized (constinit), so the paths exist before any dynamic initializer runs;
// installPaths hands out this one instance.
constinit NeverDestroyed<InstallPaths> lastingPaths;

} // namespace

InstallPaths& installPaths()
{
    return lastingPaths.get();
}

int32_t initInstallerPaths(const std::string& installerPath)
{
    InstallPaths& paths = installPaths();
    paths.WindowsDir = getWindowsDir();
    paths.SystemDir = getSystemDir();
    // For "C:\Setup\stars.exe", extractFilePath gives "C:\Setup\", which already ends with a
    // backslash.
    paths.InstallerDir = withTrailingBackslash(extractFilePath(installerPath));
    const UniqueDirResult work = makeUniqueTempDir("ZQF");
    // On failure the path is TEMP\ZQF, a name this run does not own: keeping it would let the
    // work directory's removal at close delete someone else's directory of that name.
    paths.WorkDir = work.result == 0 ? work.path : std::string();
    return work.result;
}

std::string runningExecutablePath()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        // GetModuleFileNameA returns the buffer's own size when it had to cut the path short, so
        // the buffer doubles (260, 520, ...) until the length fits; a failure returns 0 and gives
        // an empty path.
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string saverNameFromTitle(std::string_view titleField)
{
    // Title bytes "Stars" followed by NULs give "Stars"; a field with no NUL gives all 64 bytes,
    // never more.
    const std::string_view field = titleField.substr(0, kMaxSaverNameLength);
    return std::string(field.substr(0, field.find('\0')));
}

void setSaverLocations(std::string_view titleField, const std::string& dataFileName)
{
    InstallPaths& paths = installPaths();
    paths.SaverName = saverNameFromTitle(titleField);
    // SaverDataDir is built from SystemDir and WorkDataFile from WorkDir, so initInstallerPaths
    // must have run first.
    paths.SaverDataDir = paths.SystemDir + paths.SaverName + saverDataDirSuffix();
    paths.WorkDataFile = paths.WorkDir + dataFileName;
}

void setSaverLocations(const format::PackageTable& table)
{
    const format::PackageHeader& header = table.header;
    // The title field is read as raw bytes and passed on at its full size; saverNameFromTitle does
    // the cutting.
    const std::string_view title(reinterpret_cast<const char*>(header.title.data()), header.title.size());
    setSaverLocations(title, format::entryName(table.entries[format::index(format::Slot::dataFile)]));
}

std::optional<std::string> entryTargetPath(const InstallPaths& paths, int32_t kind, const std::string& name)
{
    const format::Destination destination = format::destinationFor(kind, name);
    switch (destination.base) {
    case format::BaseDir::saverDataDir:
        return paths.SaverDataDir + destination.name;
    case format::BaseDir::systemDir:
        return paths.SystemDir + destination.name;
    case format::BaseDir::workDir:
        return paths.WorkDir + destination.name;
    // Kinds without a base directory drop out of the switch and give nullopt.
    case format::BaseDir::none:
        break;
    }
    return std::nullopt;
}
