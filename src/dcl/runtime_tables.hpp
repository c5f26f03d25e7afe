// Lookup tables too large to carry in impborl.dll's file. One builder for each serves both sides:
// the host library runs it at compile time into its image, the DLL at load time into memory.
#pragma once

#include "code_tables.hpp"

#include <cstdint>

namespace dcl::detail {

// Coded literals by the next 13 stream bits (see tables::fillDecodeTable).
using LiteralDecodeTable = std::uint16_t[1u << tables::literalDecodeBits];
// crc[k][b]: the CRC-32 step of byte b followed by k zero bytes.
using CrcTables = std::uint32_t[8][256];

constexpr void buildLiteralDecode(LiteralDecodeTable& table) {
    tables::fillDecodeTable(table, tables::literalDecodeBits, tables::literalLengths, tables::literalPatterns);
}

constexpr void buildCrcTables(CrcTables& crc) {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        crc[0][i] = c;
    }
    for (unsigned k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i) crc[k][i] = (crc[k - 1][i] >> 8) ^ crc[0][crc[k - 1][i] & 0xFF];
}

const LiteralDecodeTable& literalDecodeTable();
const CrcTables& crcTables();

}  // namespace dcl::detail
