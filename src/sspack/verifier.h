// Full checks of an installer or a data file: the installer's checksum trailer, the structural
// rules, then every compressed entry and member expanded and compared with its recorded size.
#pragma once

#include "progress.h"

#include <findings.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sspack {

format::Findings verifyInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset,
                                 Progress* progress = nullptr);
format::Findings verifyDataFile(std::span<const std::uint8_t> file, Progress* progress = nullptr);

// The installer's checksum trailer in words: what it records and what the file holds.
std::string describeTrailer(std::span<const std::uint8_t> file);

} // namespace sspack
