// The files every picture saver's installer is made of besides its pictures: the installer program,
// the compression library and the engine, found beside sspack as the release archive keeps them, or
// in the build tree sspack was built in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sspack {

enum class ShippedFile { installer, library, engine };

// The file named by its option when given; otherwise the first found of: beside sspack, in
// sspack.exe's own build tree, in the Windows build tree beside the host one. Throws ToolError
// naming where it looked and the option that names it.
std::filesystem::path findShippedFile(ShippedFile file, const std::optional<std::filesystem::path>& given);

} // namespace sspack
