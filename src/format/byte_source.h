// Random access to a file's bytes for readers that look at a few places only (a file in the
// installer, memory in the packer and the tests).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace format {

class ByteSource {
public:
    // Fills out with the bytes at offset; false when they cannot all be read.
    virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

protected:
    ~ByteSource() = default;
};

// A file held whole in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
            return false;
        if (!out.empty())
            std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace format
