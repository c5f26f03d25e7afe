// Little-endian field access for the byte layouts, independent of the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace format {

// Byte reads through a plain pointer, which the compiler merges into one load at each use.
inline std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint8_t* field = bytes.data() + at;
    return static_cast<std::uint16_t>(field[0] | field[1] << 8);
}

inline std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint8_t* field = bytes.data() + at;
    return std::uint32_t(field[0]) | std::uint32_t(field[1]) << 8 | std::uint32_t(field[2]) << 16 |
           std::uint32_t(field[3]) << 24;
}

inline std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int32_t>(readU32(bytes, at));
}

inline void writeU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void writeI32(std::span<std::uint8_t> bytes, std::size_t at, std::int32_t value)
{
    writeU32(bytes, at, static_cast<std::uint32_t>(value));
}

} // namespace format
