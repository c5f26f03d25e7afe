// Our implementation of the DCL imploded format: whole-buffer functions for our own tools, and
// the library's callback interface (read and write functions, work buffer, result codes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dcl {

enum class LiteralMode : unsigned { binary = 0, ascii = 1 };

struct ImplodeOptions {
    LiteralMode literals = LiteralMode::binary;
    unsigned dictionarySize = 4096;  // 1024, 2048 or 4096
    bool best = false;               // slower search for the smallest stream
};

// The library's result codes.
namespace result {
inline constexpr int ok = 0;
inline constexpr int invalidDictSize = 1;
inline constexpr int invalidMode = 2;
inline constexpr int badData = 3;  // malformed stream: bad header, truncated, distance too far back
inline constexpr int aborted = 4;  // output limit reached, or out of memory
}  // namespace result

// Returns a description of a result code, for messages.
const char* resultText(int code);

// Throws std::invalid_argument for a dictionary size other than 1024, 2048, 4096.
std::vector<std::uint8_t> implodeBuffer(std::span<const std::uint8_t> input, const ImplodeOptions& options = {});

// Returns the library's result code (0 = ok); `output` receives the expanded bytes, never more than `limit`.
// When the stream would expand beyond `limit`, `output` holds the first `limit` bytes and the result is
// result::aborted.
int explodeBuffer(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::size_t limit = SIZE_MAX);

// Plain CRC-32 update without pre- or post-inversion: start with 0xFFFFFFFF and invert the end result.
std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t previous = 0xFFFFFFFFu);

// The library's callback interface. `read` fills up to *size bytes and returns how many it gave
// (0 at the end); `write` takes *size bytes.
using ReadFunction = unsigned int (*)(char* buffer, unsigned int* size, void* param);
using WriteFunction = void (*)(char* buffer, unsigned int* size, void* param);

inline constexpr std::size_t implodeWorkSize = 35256;
inline constexpr std::size_t explodeWorkSize = 12596;

// Reads all input, then writes the stream. `type` points to 0 (binary) or 1 (ASCII), `dictSize` to
// 1024, 2048 or 4096. `work` is not used: the encoder keeps its own memory.
unsigned int implode(ReadFunction read, WriteFunction write, char* work, void* param, unsigned int* type,
                     unsigned int* dictSize);

// Streams: uses only the explodeWorkSize bytes at `work` as its buffers.
unsigned int explode(ReadFunction read, WriteFunction write, char* work, void* param);

}  // namespace dcl
