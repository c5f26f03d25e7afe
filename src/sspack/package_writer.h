// Builds an installer: the stub with its package offset patched, then the header, the table of
// 11 entries and the entries' data, consecutive and without gaps.
#pragma once

#include "codec.h"
#include "progress.h"

#include <package_format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sspack {

struct SlotInput {
    std::string name;
    std::vector<std::uint8_t> content;
    CompressChoice compress = CompressChoice::automatic;
    std::int32_t kind = 0;
};

struct PackageInput {
    std::vector<std::uint8_t> stub;
    std::string installerName = "install.exe"; // recorded in slot 0
    format::PackageHeader header;
    std::array<std::optional<SlotInput>, format::kSlotCount> slots; // slot 0 is the stub itself
    ImplodeSettings implode;
};

// Throws ToolError for input the installer could not use.
std::vector<std::uint8_t> buildInstaller(const PackageInput& input, Progress* progress = nullptr);

} // namespace sspack
