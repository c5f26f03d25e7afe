// StormLib's implode and explode, an independent implementation of the format, as the peer our
// streams are checked against.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace peer {

struct Exploded {
    unsigned int result;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> implode(std::span<const std::uint8_t> input, unsigned int type, unsigned int dictSize);
Exploded explode(std::span<const std::uint8_t> stream);

}  // namespace peer
