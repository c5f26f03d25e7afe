// Writing the entries of an installer or the members of a data file into a folder, refusing every
// name that would place a file outside that folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace sspack {

struct ExtractResult {
    std::size_t written = 0;
    std::vector<std::string> errors; // one line each; nothing was written for these
};

ExtractResult extractInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset,
                               const std::filesystem::path& dir, std::ostream& log);
ExtractResult extractDataFile(std::span<const std::uint8_t> file, const std::filesystem::path& dir, std::ostream& log);

} // namespace sspack
