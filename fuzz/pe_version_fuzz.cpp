// Fuzz target: the PE file version reader on untrusted bytes. Every read must lie inside the input,
// a version it reports must stand in the input after a fixed record's signature, and the version
// block's strings are read without leaving the block (the input itself is tried as a block too).
#include "pe_version.h"

#include <cstdlib>
#include <cstring>
#include <span>

namespace {

class InputSource : public format::ByteSource {
public:
    explicit InputSource(std::span<const std::uint8_t> input)
        : input_(input)
    {
    }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (offset > input_.size() || out.size() > input_.size() - offset) std::abort();
        std::memcpy(out.data(), input_.data() + offset, out.size());
        return true;
    }

private:
    std::span<const std::uint8_t> input_;
};

void putU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// True when the input holds the signature, any structure version, then the two version words.
bool holdsRecord(std::span<const std::uint8_t> input, const format::PeFileVersion& version)
{
    std::uint8_t record[16];
    putU32(record, 0xFEEF04BD);
    putU32(record + 8, version.versionMS);
    putU32(record + 12, version.versionLS);
    for (std::size_t at = 0; at + sizeof(record) <= input.size(); ++at) {
        const std::uint8_t* here = input.data() + at;
        if (std::memcmp(here, record, 4) == 0 && std::memcmp(here + 8, record + 8, 8) == 0) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    InputSource source(input);
    const auto version = format::readPeFileVersion(source, size);
    if (version && !holdsRecord(input, *version)) std::abort();
    InputSource again(input);
    if (const auto block = format::readPeVersionBlock(again, size)) {
        if (block->size() > size) std::abort();
        if (const auto text = format::versionString(*block, "CompanyName");
            text && (text->data() < block->data() || text->data() + text->size() > block->data() + block->size()))
            std::abort();
    }
    if (const auto text = format::versionString(input, "CompanyName");
        text && (text->data() < input.data() || text->data() + text->size() > input.data() + input.size()))
        std::abort();
    return 0;
}
