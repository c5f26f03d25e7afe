// The destination rule for package entries by kind.
#include "destination.h"

#include "package_format.h"

namespace format {

// Cuts at the last dot in the name and appends extension, e.g. "impborl.dat" becomes
// "impborl.dll"; a name with no dot just gets the extension added.
std::string replaceExtension(std::string_view name, std::string_view extension)
{
    const std::size_t dot = name.rfind('.');
    std::string result(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    result += extension;
    return result;
}

Destination destinationFor(std::int32_t kind, std::string_view name)
{
    using namespace std::string_view_literals; // no length count at run time
    // Any kind not listed gives BaseDir::none and an empty name.
    switch (kind) {
    case 1:
    case 5:
    case 6:
    case 10:
        return {BaseDir::saverDataDir, std::string(name)};
    case 2:
        return {BaseDir::systemDir, std::string(name)};
    case 3:
        // Kind 3 goes to systemDir with its extension swapped for ".dll", except the two names
        // listed, which go to workDir unchanged.
        if (name == "flashax7.exe"sv || name == "install_flash_player_active_x.msi"sv)
            return {BaseDir::workDir, std::string(name)};
        return {BaseDir::systemDir, replaceExtension(name, ".dll"sv)};
    case 4:
        if (name == "impborl.dat"sv)
            return {BaseDir::workDir, replaceExtension(name, ".dll"sv)};
        return {BaseDir::workDir, std::string(name)};
    case 7:
        return {BaseDir::workDir, std::string(name)};
    default:
        return {BaseDir::none, {}};
    }
}

std::string_view baseDirName(BaseDir base)
{
    switch (base) {
    case BaseDir::none:
        return "none";
    case BaseDir::saverDataDir:
        return "SaverDataDir";
    case BaseDir::systemDir:
        return "SystemDir";
    case BaseDir::workDir:
        return "WorkDir";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "none";
}

// Any mode other than bitmap or jpeg keeps the name as given; e.g. "logo.png" in bitmap mode
// becomes "logo.BMP".
std::string splashFileName(std::uint8_t mode, std::string_view name)
{
    if (mode == static_cast<std::uint8_t>(SplashMode::bitmap))
        return replaceExtension(name, ".BMP");
    if (mode == static_cast<std::uint8_t>(SplashMode::jpeg))
        return replaceExtension(name, ".jpg");
    return std::string(name);
}

} // namespace format
