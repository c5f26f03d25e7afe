// Chooses literals and copies for the encoder. The format's codes are fixed, so the exact bit cost
// of every choice is known and the cheapest split of the input can be found by shortest path.
#pragma once

#include <cstdint>
#include <cstddef>
#include <span>

namespace dcl::detail {

struct ParseSettings {
    bool ascii = false;
    unsigned dictBits = 6;
    bool optimal = false;      // shortest path over all choices instead of greedy with lookahead
    unsigned chainDepth = 128;  // candidates examined per position
    int laterSavingQuarterBits = 12;  // greedy parse: bits a byte of a later copy saves, in quarters
    unsigned niceLength = 64;  // a copy this long is taken without looking further
    unsigned denseLength = 518;  // copies are tried at every length up to this, beyond only at full length
};

// One step of the parse: a literal (length 1) or a copy of `length` bytes from `distance` back.
struct Step {
    std::uint16_t length;
    std::uint16_t distance;
};

// Writes the steps to `steps`, which has room for input.size() of them (each covers a byte at
// least), and sets `count`; false when memory for the search was refused.
bool parse(std::span<const std::uint8_t> input, const ParseSettings& settings, Step* steps, std::size_t& count);

// Bits a step costs in the stream.
unsigned literalBits(bool ascii, std::uint8_t byte);
unsigned copyBits(unsigned dictBits, unsigned length, unsigned distance);

}  // namespace dcl::detail
