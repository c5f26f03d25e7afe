// Fuzz target: every input implodes, with any setting, to a stream that explodes back to it.
#include "dcl.hpp"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t settings = data[0];
    std::span<const std::uint8_t> input(data + 1, size - 1);
    dcl::ImplodeOptions options;
    options.literals = settings & 1 ? dcl::LiteralMode::ascii : dcl::LiteralMode::binary;
    options.dictionarySize = 1024u << ((settings >> 1) % 3);
    options.best = (settings & 8) != 0;
    std::vector<std::uint8_t> stream = dcl::implodeBuffer(input, options);
    std::vector<std::uint8_t> back;
    if (dcl::explodeBuffer(stream, back) != dcl::result::ok) std::abort();
    if (!std::equal(back.begin(), back.end(), input.begin(), input.end())) std::abort();
    return 0;
}
