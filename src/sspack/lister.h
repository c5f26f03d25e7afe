// Human-readable listings of an installer's header and slots or a data file's header and members.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>

namespace sspack {

// Return false when nothing could be listed (no package table, or no data file header).
bool listInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset, std::ostream& out);
bool listDataFile(std::span<const std::uint8_t> file, std::ostream& out);

// "Flash Player: not needed" or the version the installer requires, from the package's header;
// nothing when there is no readable package table.
void printFlashNeed(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset, std::ostream& out);

} // namespace sspack
