// Checks the fuzz targets apply to what the readers accept, written apart from the readers: a name
// accepted for writing stays inside its directory, and accepted data lies inside the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// Stops the run (libFuzzer records the input) when a property does not hold.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A name whose components are plain: no root, drive or stream, no "." or ".." and no empty one.
inline bool staysInside(std::string_view name, bool allowSubdirectories)
{
    if (name.empty())
        return false;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = name.find_first_of("\\/", begin);
        const std::string_view part = name.substr(begin, end == std::string_view::npos ? name.size() - begin : end - begin);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string_view::npos)
            return false;
        if (end == std::string_view::npos)
            return true;
        if (!allowSubdirectories)
            return false;
        begin = end + 1;
    }
}

// Reads the first and the last byte of [offset, offset + length) of the input, so that ASan sees a
// range that leaves it; require()s the range inside size first.
inline void touch(const std::uint8_t* data, std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    require(offset <= size && length <= size - offset);
    if (length == 0)
        return;
    volatile std::uint8_t sink = data[offset];
    sink = data[offset + length - 1];
    (void)sink;
}

} // namespace fuzz
