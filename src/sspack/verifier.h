// Full checks of an installer or a data file: the structural rules, then every compressed entry
// and member expanded and compared with its recorded size.
#pragma once

#include "progress.h"

#include <findings.h>

#include <cstdint>
#include <optional>
#include <span>

namespace sspack {

format::Findings verifyInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset,
                                 Progress* progress = nullptr);
format::Findings verifyDataFile(std::span<const std::uint8_t> file, Progress* progress = nullptr);

} // namespace sspack
