// Whole-file reading and writing for the packer; writes go through a temporary file so that a
// failed run never leaves a half-written output behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace sspack {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace sspack
