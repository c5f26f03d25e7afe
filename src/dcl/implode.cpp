// Implode front ends: the chosen steps written as a stream, for a whole buffer and for the library's
// callback call.
#include "bit_writer.hpp"
#include "code_tables.hpp"
#include "dcl.hpp"
#include "parser.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace dcl {
namespace {

constexpr std::size_t minimumReadable = 4;

unsigned dictionaryBits(unsigned dictionarySize) {
    switch (dictionarySize) {
    case 1024: return 4;
    case 2048: return 5;
    case 4096: return 6;
    default: return 0;
    }
}

void writeCopy(detail::BitWriter& w, unsigned dictBits, unsigned length, unsigned distance) {
    std::uint32_t lengthCode = tables::lengthCodes[length];
    w.put(lengthCode & 0xFFFFFF, lengthCode >> 24);
    if (length == tables::endLength) return;
    unsigned low = length == 2 ? 2 : dictBits;
    unsigned high = (distance - 1) >> low;
    w.put(tables::distancePatterns[high], tables::distanceLengths[high]);
    w.put((distance - 1) & ((1u << low) - 1), low);
}

void writeStream(std::span<const std::uint8_t> input, const std::vector<detail::Step>& steps, bool ascii,
                 unsigned dictBits, std::vector<std::uint8_t>& out) {
    out.push_back(ascii ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(dictBits));
    // The parse only takes copies that cost less than their literals, so literals alone bound it.
    const unsigned literalBitsAtMost = ascii ? 14 : 9;
    detail::BitWriter w(out, input.size() / 8 * literalBitsAtMost + literalBitsAtMost + 8);
    std::size_t pos = 0;
    for (const detail::Step& step : steps) {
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
    w.finish();
    // Readers of the library's kind refuse a first read of 4 bytes or fewer, which the stream of
    // an empty input would be; a zero byte after the end code keeps it readable.
    if (out.size() <= minimumReadable) out.resize(minimumReadable + 1, 0);
}

}  // namespace

std::vector<std::uint8_t> implodeBuffer(std::span<const std::uint8_t> input, const ImplodeOptions& options) {
    unsigned dictBits = dictionaryBits(options.dictionarySize);
    if (dictBits == 0) throw std::invalid_argument("dictionary size must be 1024, 2048 or 4096");
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("input too large to implode in one piece");
    detail::ParseSettings settings;
    settings.ascii = options.literals == LiteralMode::ascii;
    settings.dictBits = dictBits;
    // Coded literals are cheaper, so a byte covered by a later copy saves less.
    settings.laterSavingQuarterBits = settings.ascii ? 8 : 12;
    if (options.best) {
        settings.optimal = true;
        settings.chainDepth = 4096;
        settings.niceLength = tables::maxMatch;
        settings.denseLength = tables::maxMatch;
    }
    std::vector<std::uint8_t> out;
    writeStream(input, detail::parse(input, settings), settings.ascii, dictBits, out);
    return out;
}

unsigned int implode(ReadFunction read, WriteFunction write, char* /*work*/, void* param, unsigned int* type,
                     unsigned int* dictSize) {
    if (dictionaryBits(*dictSize) == 0) return result::invalidDictSize;
    if (*type > 1) return result::invalidMode;
    try {
        std::vector<std::uint8_t> input;
        constexpr unsigned int chunk = 0x1000;
        for (;;) {
            std::size_t have = input.size();
            input.resize(have + chunk);
            unsigned int want = chunk;
            unsigned int got = read(reinterpret_cast<char*>(input.data() + have), &want, param);
            input.resize(have + std::min(got, chunk));
            if (got == 0) break;
        }
        ImplodeOptions options;
        options.literals = *type == 1 ? LiteralMode::ascii : LiteralMode::binary;
        options.dictionarySize = *dictSize;
        std::vector<std::uint8_t> stream = implodeBuffer(input, options);
        for (std::size_t done = 0; done < stream.size();) {
            const auto piece = static_cast<unsigned int>(std::min<std::size_t>(stream.size() - done, chunk));
            unsigned int size = piece;
            write(reinterpret_cast<char*>(stream.data() + done), &size, param);
            done += piece;
        }
        return result::ok;
    } catch (const std::exception&) {
        return result::aborted;
    }
}

}  // namespace dcl
