// Expansion of one imploded stream into a file through the compression library that the package
// carries (loaded from the work directory for each stream, or once for a whole LibraryScope), and
// the length check that judges it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TCompressor;

namespace package {

class Expander {
public:
    Expander(); // loads the library from WorkDir
    ~Expander(); // unloads it
    Expander(const Expander&) = delete;
    Expander& operator=(const Expander&) = delete;

    bool loaded() const;
    // Writes the expansion of data to target, replacing any file. 0, or the system error number of
    // a file that could not be made or written (a full disk); the expansion is then judged by the
    // written file's length (checkExpandedFile). The library's own errors are reported by it.
    std::int32_t expandToFile(const std::string& target, std::span<const std::uint8_t> data);
    // The CRC-32 of what the last expandToFile wrote.
    std::uint32_t writtenCrc() const;

private:
    std::shared_ptr<TCompressor> compressor_;
};

// While one exists, the expansions share the library: it is loaded at the first of them and freed
// when the scope ends (before the work directory that holds it is cleaned up). A scope opened
// inside another shares the outer one's library.
class LibraryScope {
public:
    LibraryScope();
    ~LibraryScope();
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;

private:
    friend class Expander;
    std::shared_ptr<TCompressor> compressor_;
};

// 0 when a file of expectedSize bytes is at target; -16 when there is none; -13 when its length
// differs.
std::int32_t checkExpandedFile(const std::string& target, std::int64_t expectedSize);

} // namespace package
