// Whole-file reading and replace-on-success writing for the dcl tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace dcltool {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// Writes to a temporary file beside `path` and renames it over `path`, so a failure leaves any
// existing file untouched.
void writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> data);

}  // namespace dcltool
