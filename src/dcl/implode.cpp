// Implode: the chosen steps written as a stream into caller-given memory, and the library's
// callback call, which needs only the heap of its side and no C++ runtime.
#include "implode_core.hpp"

#include "bit_writer.hpp"
#include "code_tables.hpp"
#include "memory.hpp"
#include "parser.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace dcl::detail {
namespace {

constexpr std::size_t minimumReadable = 4;

void writeCopy(BitWriter& w, unsigned dictBits, unsigned length, unsigned distance) {
    std::uint32_t lengthCode = tables::lengthCodes[length];
    w.put(lengthCode & 0xFFFFFF, lengthCode >> 24);
    if (length == tables::endLength) return;
    unsigned low = length == 2 ? 2 : dictBits;
    unsigned high = (distance - 1) >> low;
    w.put(tables::distancePatterns[high], tables::distanceLengths[high]);
    w.put((distance - 1) & ((1u << low) - 1), low);
}

std::size_t writeStream(std::span<const std::uint8_t> input, const Step* steps, std::size_t count, bool ascii,
                        unsigned dictBits, std::uint8_t* out) {
    out[0] = ascii ? 1 : 0;
    out[1] = static_cast<std::uint8_t>(dictBits);
    BitWriter w(out + 2);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Step& step = steps[i];
        if (step.length == 1) {
            std::uint8_t byte = input[pos];
            if (ascii) w.put(static_cast<std::uint32_t>(tables::literalPatterns[byte]) << 1, 1 + tables::literalLengths[byte]);
            else w.put(static_cast<std::uint32_t>(byte) << 1, 9);
        } else {
            writeCopy(w, dictBits, step.length, step.distance);
        }
        pos += step.length;
    }
    writeCopy(w, dictBits, tables::endLength, 0);
    std::size_t size = 2 + w.finish();
    // Readers of the library's kind refuse a first read of 4 bytes or fewer, which the stream of
    // an empty input would be; a zero byte after the end code keeps it readable.
    for (; size <= minimumReadable; ++size) out[size] = 0;
    return size;
}

}  // namespace

unsigned dictionaryBits(unsigned dictionarySize) {
    switch (dictionarySize) {
    case 1024: return 4;
    case 2048: return 5;
    case 4096: return 6;
    default: return 0;
    }
}

std::size_t implodeBound(std::size_t inputSize) {
    // The parse only takes copies that cost less than their literals, so literals alone bound it:
    // at most 14 bits a byte, then the end code, the header and a word of slack.
    constexpr std::size_t literalBitsAtMost = 14;
    return inputSize / 8 * literalBitsAtMost + literalBitsAtMost + 2 + 2 + 4 + minimumReadable;
}

std::size_t implodeInto(std::span<const std::uint8_t> input, const ImplodeOptions& options, std::uint8_t* out) {
    ParseSettings settings;
    settings.ascii = options.literals == LiteralMode::ascii;
    settings.dictBits = dictionaryBits(options.dictionarySize);
    // Coded literals are cheaper, so a byte covered by a later copy saves less.
    settings.laterSavingQuarterBits = settings.ascii ? 8 : 12;
    if (options.best) {
        settings.optimal = true;
        settings.chainDepth = 4096;
        settings.niceLength = tables::maxMatch;
        settings.denseLength = tables::maxMatch;
    }
    Block<Step> steps(input.size() + 1);
    std::size_t count = 0;
    if (!steps || !parse(input, settings, steps.data(), count)) return 0;
    return writeStream(input, steps.data(), count, settings.ascii, settings.dictBits, out);
}

}  // namespace dcl::detail

namespace dcl {

unsigned int implode(ReadFunction read, WriteFunction write, char* /*work*/, void* param, unsigned int* type,
                     unsigned int* dictSize) {
    if (detail::dictionaryBits(*dictSize) == 0) return result::invalidDictSize;
    if (*type > 1) return result::invalidMode;
    constexpr unsigned int chunk = 0x1000;
    detail::Block<std::uint8_t> input(chunk);
    std::size_t have = 0;
    for (;;) {
        if (!input) return result::aborted;
        if (input.size() - have < chunk) {
            if (input.size() > detail::maxImplodeInput / 2) return result::aborted;
            detail::Block<std::uint8_t> larger(input.size() * 2);
            if (larger) std::memcpy(larger.data(), input.data(), have);
            input = std::move(larger);
            continue;
        }
        unsigned int want = chunk;
        unsigned int got = read(reinterpret_cast<char*>(input.data() + have), &want, param);
        if (got == 0) break;
        have += std::min(got, chunk);
    }
    ImplodeOptions options;
    options.literals = *type == 1 ? LiteralMode::ascii : LiteralMode::binary;
    options.dictionarySize = *dictSize;
    detail::Block<std::uint8_t> stream(detail::implodeBound(have));
    if (!stream) return result::aborted;
    const std::size_t size = detail::implodeInto({input.data(), have}, options, stream.data());
    if (size == 0) return result::aborted;
    for (std::size_t done = 0; done < size;) {
        const auto piece = static_cast<unsigned int>(std::min<std::size_t>(size - done, chunk));
        unsigned int length = piece;
        write(reinterpret_cast<char*>(stream.data() + done), &length, param);
        done += piece;
    }
    return result::ok;
}

}  // namespace dcl
