// StormLib's explode over a buffer.
#include "storm_explode.h"

#include <algorithm>
#include <cstring>

// Expands a compressed stream in memory with StormLib's explode. stormExplode puts the input span
// and an empty output vector in a Channel and passes its address as the param. explode then pulls
// input through readInput and pushes output through writeOutput, and both callbacks recover the
// Channel from that pointer. The result is explode's code together with every byte written.
extern "C" unsigned int explode(unsigned int (*read)(char*, unsigned int*, void*),
                                void (*write)(char*, unsigned int*, void*), char* work, void* param);

namespace {

struct Channel {
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    std::vector<std::uint8_t> out;
};

unsigned int readInput(char* buffer, unsigned int* size, void* param)
{
    auto* ch = static_cast<Channel*>(param);
    // The count is capped at what remains after pos, so once the span is used up the read returns
    // 0.
    const std::size_t n = std::min<std::size_t>(*size, ch->in.size() - ch->pos);
    std::memcpy(buffer, ch->in.data() + ch->pos, n);
    ch->pos += n;
    return static_cast<unsigned int>(n);
}

void writeOutput(char* buffer, unsigned int* size, void* param)
{
    auto* ch = static_cast<Channel*>(param);
    ch->out.insert(ch->out.end(), buffer, buffer + *size);
}

} // namespace

StormResult stormExplode(std::span<const std::uint8_t> stream)
{
    // A zeroed 128 KiB buffer is given to explode as its working area.
    std::vector<char> work(1 << 17, 0); // StormLib's structures hold pointers: larger than the 32-bit size
    Channel ch{stream, 0, {}};
    const unsigned int code = ::explode(readInput, writeOutput, work.data(), &ch);
    return {code, std::move(ch.out)};
}
