// Fuzz target: explode on untrusted bytes, through both the buffer and the callback interface,
// which must agree and stay inside their buffers.
#include "dcl.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Pipe {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    unsigned int chunk;
    std::vector<std::uint8_t> out;
};

unsigned int readSome(char* buffer, unsigned int* size, void* param) {
    auto* p = static_cast<Pipe*>(param);
    std::size_t n = std::min<std::size_t>({*size, p->chunk, p->size - p->pos});
    std::memcpy(buffer, p->data + p->pos, n);
    p->pos += n;
    return static_cast<unsigned int>(n);
}

void writeAll(char* buffer, unsigned int* size, void* param) {
    auto* p = static_cast<Pipe*>(param);
    p->out.insert(p->out.end(), buffer, buffer + *size);
}

constexpr std::size_t limit = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    int code = dcl::explodeBuffer({data, size}, out, limit);
    if (out.size() > limit) std::abort();

    // The work buffer is exactly the documented size, so ASan sees any overrun.
    auto work = std::make_unique<char[]>(dcl::explodeWorkSize);
    Pipe pipe{data, size, 0, size > 0 ? 1u + data[size - 1] % 64 : 1u, {}};
    unsigned int streamed = dcl::explode(readSome, writeAll, work.get(), &pipe);
    if (code != dcl::result::aborted && (streamed != static_cast<unsigned int>(code) || pipe.out != out)) std::abort();
    return 0;
}
