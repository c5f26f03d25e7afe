// Full checks of an installer or a data file: the installer's checksum trailer, the structural
// rules, then every compressed entry and member expanded and compared with its recorded size.
#pragma once

#include "progress.h"

#include <findings.h>
#include <pe_signing.h>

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
// Whether the file carries an Authenticode signature, and whose.
std::string describeSignature(std::span<const std::uint8_t> file);
// The bytes of a certificate table that lies inside the file.
std::span<const std::uint8_t> certificateBytes(std::span<const std::uint8_t> file, format::ByteRange table);

} // namespace sspack
