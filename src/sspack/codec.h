// The packer's use of the DCL codec: choosing per file between stored and imploded data, and
// expanding a stream with a known size without letting a bad stream use unbounded memory.
#pragma once

#include <dcl.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sspack {

enum class CompressChoice { automatic, always, never };

// The packer's implosion: the largest dictionary unless another is asked for, the codec's slowest
// search for the smallest stream, and both literal codings tried unless one is asked for.
struct ImplodeSettings {
    unsigned dictionarySize = 4096;
    std::optional<dcl::LiteralMode> literals;
};

struct StoredData {
    std::vector<std::uint8_t> bytes;
    bool compressed = false;
};

// automatic: imploded when that is smaller. An empty input is always imploded when allowed, so
// that its stored form is not empty.
StoredData storeData(std::span<const std::uint8_t> content, CompressChoice choice, const ImplodeSettings& settings);

struct Expansion {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string problem; // when not ok
};

// Expands a stream that must yield exactly expectedSize bytes.
Expansion expandExactly(std::span<const std::uint8_t> stream, std::int64_t expectedSize);

std::optional<CompressChoice> parseCompressChoice(const std::string& text);

} // namespace sspack
