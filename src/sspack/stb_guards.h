// Checks made before a file reaches the stb decoder, for faults of the decoder version Debian
// ships (stb_image 2.27) that a hostile file turns into writes outside the decoder's memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sspack {

// Why the stb decoder must not be given the file, or nothing.
std::optional<std::string> unsafeForDecoder(std::span<const std::uint8_t> file);

} // namespace sspack
