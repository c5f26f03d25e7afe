// Deterministic inputs of the kinds the codec meets: text, binary, already-compressed, repetitive,
// and the edge cases of the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samples {

struct Sample {
    std::string name;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> text(std::size_t size, std::uint32_t seed = 1);
std::vector<std::uint8_t> binary(std::size_t size, std::uint32_t seed = 2);
std::vector<std::uint8_t> random(std::size_t size, std::uint32_t seed = 3);
std::vector<std::uint8_t> repetitiveLog(std::size_t lines);

// The kinds above plus the edge cases, for a given dictionary size.
std::vector<Sample> all(unsigned dictionarySize);

}  // namespace samples
