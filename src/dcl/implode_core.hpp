// The encoder over caller-given memory, shared by the whole-buffer front end and the library's
// callback call.
#pragma once

#include "dcl.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace dcl::detail {

inline constexpr std::size_t maxImplodeInput = 0x7FFFFFFF;

// 4, 5 or 6 for a dictionary of 1024, 2048 or 4096 bytes; 0 for any other size.
unsigned dictionaryBits(unsigned dictionarySize);

// Bytes `out` must hold for the stream of `inputSize` bytes (at most maxImplodeInput).
std::size_t implodeBound(std::size_t inputSize);

// Writes the stream of `input` to `out`; returns its length, or 0 when memory for the search was
// refused. The dictionary size must be valid.
std::size_t implodeInto(std::span<const std::uint8_t> input, const ImplodeOptions& options, std::uint8_t* out);

}  // namespace dcl::detail
