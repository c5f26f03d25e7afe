// The fixed prefix codes of the imploded format, built at compile time for both directions:
// bit patterns for the encoder and direct lookup tables for the decoder.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace dcl::tables {

// Format notes:
// - A stream is two header bytes (literal mode 0 = plain bytes, 1 = coded; dictionary bits 4, 5
//   or 6 for 1024, 2048, 4096 bytes) followed by a bit stream read from the least significant bit
//   of each byte upwards.
// - Each token starts with one bit: 0 a literal, 1 a copy. A literal is 8 plain bits, or in coded
//   mode a literal code. A copy is a length code with its extra bits, then a distance code with
//   `dictBits` low bits (2 when the length is 2). The length 519 ends the stream.
// - The prefix codes are canonical codes whose bits are stored inverted and first bit first, so
//   the stream pattern of a code is its canonical value inverted and bit-reversed.

inline constexpr unsigned maxMatch = 518;
inline constexpr unsigned endLength = 519;
inline constexpr unsigned maxLiteralCodeBits = 13;

// Code lengths by symbol.
inline constexpr std::array<std::uint8_t, 256> literalLengths = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
};

inline constexpr std::array<std::uint8_t, 16> lengthLengths = {2, 3, 3, 3, 4, 4, 4, 5,
                                                               5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<std::uint16_t, 16> lengthBase = {3,  2,  4,  5,  6,  7,   8,   9,
                                                             10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<std::uint8_t, 16> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0,
                                                             1, 2, 3, 4, 5, 6, 7, 8};

inline constexpr std::array<std::uint8_t, 64> distanceLengths = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// Stream bit pattern (to be written least significant bit first) of every symbol.
template <std::size_t N>
constexpr std::array<std::uint16_t, N> streamPatterns(const std::array<std::uint8_t, N>& lengths) {
    std::array<std::uint16_t, N> patterns{};
    unsigned code = 0;
    for (unsigned len = 1; len <= maxLiteralCodeBits; ++len) {
        for (std::size_t sym = 0; sym < N; ++sym) {
            if (lengths[sym] != len) continue;
            unsigned inverted = ~code & ((1u << len) - 1);
            unsigned reversed = 0;
            for (unsigned b = 0; b < len; ++b) reversed |= ((inverted >> b) & 1u) << (len - 1 - b);
            patterns[sym] = static_cast<std::uint16_t>(reversed);
            ++code;
        }
        code <<= 1;
    }
    return patterns;
}

inline constexpr auto literalPatterns = streamPatterns(literalLengths);
inline constexpr auto lengthPatterns = streamPatterns(lengthLengths);
inline constexpr auto distancePatterns = streamPatterns(distanceLengths);

// Decoder lookup: indexed by the next `bits` stream bits, gives symbol | (code length << 8).
// Built by doubling: a code of length L sits at its pattern in the first 2^L entries, and the
// table is copied upwards each time it grows by a bit, so every entry is written about once.
template <std::size_t N>
constexpr void fillDecodeTable(std::uint16_t* table, unsigned bits, const std::array<std::uint8_t, N>& lengths,
                               const std::array<std::uint16_t, N>& patterns) {
    for (unsigned len = 1; len <= bits; ++len) {
        const std::size_t half = std::size_t{1} << (len - 1);
        std::copy(table, table + half, table + half);
        for (std::size_t sym = 0; sym < N; ++sym) {
            if (lengths[sym] == len) table[patterns[sym]] = static_cast<std::uint16_t>(sym | (len << 8));
        }
    }
}

template <unsigned Bits, std::size_t N>
constexpr std::array<std::uint16_t, (1u << Bits)> decodeTable(const std::array<std::uint8_t, N>& lengths,
                                                               const std::array<std::uint16_t, N>& patterns) {
    std::array<std::uint16_t, (1u << Bits)> table{};
    fillDecodeTable(table.data(), Bits, lengths, patterns);
    return table;
}

// The literal lookup (16 KB) is built in memory at run time (runtime_tables.hpp).
inline constexpr unsigned literalDecodeBits = maxLiteralCodeBits;
inline constexpr auto distanceDecode = decodeTable<8>(distanceLengths, distancePatterns);

// Length decoding in one step: indexed by the next 7 bits, gives base | (extra bits << 10) |
// (code length << 14).
constexpr std::array<std::uint32_t, 128> makeLengthDecode() {
    std::array<std::uint32_t, 128> table{};
    auto symbols = decodeTable<7>(lengthLengths, lengthPatterns);
    for (unsigned i = 0; i < 128; ++i) {
        unsigned sym = symbols[i] & 0xFF;
        table[i] = lengthBase[sym] | (lengthExtra[sym] << 10) | (lengthLengths[sym] << 14);
    }
    return table;
}
inline constexpr auto lengthDecode = makeLengthDecode();

// Encoder side of a copy length 2..519: flag bit, length code and extra bits as one pattern,
// (bits << 24) | pattern.
constexpr std::array<std::uint32_t, endLength + 1> makeLengthCodes() {
    std::array<std::uint32_t, endLength + 1> codes{};
    for (unsigned len = 2; len <= endLength; ++len) {
        unsigned sym = 0;
        for (unsigned s = 0; s < 16; ++s) {
            if (len >= lengthBase[s] && len < lengthBase[s] + (1u << lengthExtra[s])) sym = s;
        }
        unsigned codeLen = lengthLengths[sym];
        unsigned pattern = 1u | (lengthPatterns[sym] << 1) | ((len - lengthBase[sym]) << (1 + codeLen));
        codes[len] = pattern | ((1u + codeLen + lengthExtra[sym]) << 24);
    }
    return codes;
}
inline constexpr auto lengthCodes = makeLengthCodes();

inline constexpr unsigned lengthCodeBits(unsigned len) { return lengthCodes[len] >> 24; }

}  // namespace dcl::tables
