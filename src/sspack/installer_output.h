// The end of every installer build: the package built and checked as `verify` checks it, then
// written, or signed, into its output; nothing is written when any step fails.
#pragma once

#include "package_writer.h"
#include "signer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sspack {

// Throws ToolError starting with context (the manifest, the pictures' folder) when the installer
// cannot be built or would not work.
std::vector<std::uint8_t> checkedInstaller(const PackageInput& input, const std::string& context);

struct Signing {
    std::filesystem::path tool; // from prepareSigning
    SigningOptions options;
};

// Writes or signs the installer into output; gives the bytes as the output holds them.
std::vector<std::uint8_t> writeInstaller(const std::vector<std::uint8_t>& installer, const std::filesystem::path& output,
                                         const std::optional<Signing>& signing);

} // namespace sspack
