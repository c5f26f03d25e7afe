// StormLib's implode and explode, an independent implementation of the format, as the peer our
// streams are checked against.
#include "storm_peer.hpp"

#include <algorithm>
#include <cstring>

// StormLib exports these with C linkage; its header for them is not installed.
extern "C" {
unsigned int implode(unsigned int (*read)(char*, unsigned int*, void*), void (*write)(char*, unsigned int*, void*),
                     char* work, void* param, unsigned int* type, unsigned int* dictSize);
unsigned int explode(unsigned int (*read)(char*, unsigned int*, void*), void (*write)(char*, unsigned int*, void*),
                     char* work, void* param);
}

namespace peer {
namespace {

// StormLib's work structures hold pointers, so they are larger on 64-bit than the library's sizes.
constexpr std::size_t workSize = 1 << 17;

struct Channel {
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    std::vector<std::uint8_t> out;
};

unsigned int readInput(char* buffer, unsigned int* size, void* param) {
    auto* ch = static_cast<Channel*>(param);
    std::size_t n = std::min<std::size_t>(*size, ch->in.size() - ch->pos);
    std::memcpy(buffer, ch->in.data() + ch->pos, n);
    ch->pos += n;
    return static_cast<unsigned int>(n);
}

void writeOutput(char* buffer, unsigned int* size, void* param) {
    auto* ch = static_cast<Channel*>(param);
    ch->out.insert(ch->out.end(), buffer, buffer + *size);
}

}  // namespace

std::vector<std::uint8_t> implode(std::span<const std::uint8_t> input, unsigned int type, unsigned int dictSize) {
    std::vector<char> work(workSize, 0);
    Channel ch{input, 0, {}};
    ::implode(readInput, writeOutput, work.data(), &ch, &type, &dictSize);
    return ch.out;
}

Exploded explode(std::span<const std::uint8_t> stream) {
    std::vector<char> work(workSize, 0);
    Channel ch{stream, 0, {}};
    unsigned int result = ::explode(readInput, writeOutput, work.data(), &ch);
    return {result, std::move(ch.out)};
}

}  // namespace peer
