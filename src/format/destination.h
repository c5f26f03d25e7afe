// Where a package entry is written: the base directory chosen by its kind and the file name it gets
// there, including the renaming of the compression library, of kind-3 files to ".dll" and of the splash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace format {

enum class BaseDir { none, saverDataDir, systemDir, workDir };

struct Destination {
    BaseDir base = BaseDir::none;
    std::string name; // the name under base; empty when base is none
};

// Kinds 1, 5, 6, 10: SaverDataDir. 2: SystemDir. 3: WorkDir for the two Flash Player installer
// names, otherwise SystemDir with ".dll". 4: WorkDir, "impborl.dat" becoming "impborl.dll".
// 7: WorkDir. Others: none. Name comparisons are exact (case-sensitive).
Destination destinationFor(std::int32_t kind, std::string_view name);

// The text from the last "." on is replaced by extension; a name without "." gets it appended.
std::string replaceExtension(std::string_view name, std::string_view extension);

std::string_view baseDirName(BaseDir base);

// The name slot 3 gets before it is written: extension ".BMP" for mode 1, ".jpg" for mode 8.
std::string splashFileName(std::uint8_t mode, std::string_view name);

} // namespace format
