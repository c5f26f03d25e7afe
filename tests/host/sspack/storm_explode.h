// StormLib's explode: an independent expander for the streams the packer writes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct StormResult {
    unsigned int code; // 0 = ok
    std::vector<std::uint8_t> bytes;
};

StormResult stormExplode(std::span<const std::uint8_t> stream);
