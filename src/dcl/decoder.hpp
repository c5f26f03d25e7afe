// The explode decoding loop shared by the buffer and the callback front ends. It decodes whole
// tokens into a caller-owned buffer and stops when input or output room runs short, so each
// front end only manages its buffers.
#pragma once

#include "code_tables.hpp"
#include "dcl.hpp"
#include "runtime_tables.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dcl::detail {

// Room a token may need past the write position: the longest copy plus the overrun of 8-byte copies.
inline constexpr std::size_t outputSlack = tables::maxMatch + 16;
// Input bytes the fast loop may load past its read position.
inline constexpr std::size_t inputLookahead = 8;

enum class Stop { end, needInput, needOutput, badDistance, truncated };

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

struct DecoderState {
    bool ascii = false;
    unsigned dictBits = 6;
    // Input: bits not yet used, and the next bytes. `inStop` is the last position from which a
    // refill may load 8 bytes; in tail mode `inReal` is the end of real input (zeros follow it).
    std::uint64_t bits = 0;
    unsigned count = 0;
    const std::uint8_t* in = nullptr;
    const std::uint8_t* inStop = nullptr;
    const std::uint8_t* inReal = nullptr;
    // Output: a token starts only while `out <= outStop`; copies may reach back to `floor`.
    std::uint8_t* out = nullptr;
    std::uint8_t* outStop = nullptr;
    const std::uint8_t* floor = nullptr;
    const std::uint16_t* literalDecode = literalDecodeTable();
};

// Checks the two header bytes; on success sets the literal mode and dictionary bits.
inline int readHeader(std::uint8_t mode, std::uint8_t dictBits, DecoderState& s) {
    if (dictBits < 4 || dictBits > 6) return result::invalidDictSize;
    if (mode > 1) return result::invalidMode;
    s.ascii = mode == 1;
    s.dictBits = dictBits;
    return result::ok;
}

// Copies len bytes from dist back; the buffer has outputSlack bytes of room after out.
inline void copyMatch(std::uint8_t* out, std::size_t dist, unsigned len) {
    const std::uint8_t* from = out - dist;
    if (dist >= 8) {
        for (unsigned i = 0; i < len; i += 8) std::memcpy(out + i, from + i, 8);
    } else if (dist == 1) {
        std::memset(out, *from, len);
    } else {
        // Lay down one period of at least 8 bytes byte by byte, then copy whole periods back.
        const std::size_t period = (8 + dist - 1) / dist * dist;
        unsigned i = 0;
        for (; i < period && i < len; ++i) out[i] = from[i];
        for (; i < len; i += 8) std::memcpy(out + i, out + i - period, 8);
    }
}

// Runs until the end code, an error, or until input (fast mode) or output room runs short.
// In tail mode the input is padded with zero bytes and every token is checked against the real end.
template <bool Ascii, bool Tail>
Stop decodeTokens(DecoderState& s) {
    std::uint64_t bits = s.bits;
    unsigned count = s.count;
    const std::uint8_t* in = s.in;
    std::uint8_t* out = s.out;
    const unsigned dictBits = s.dictBits;
    const std::uint16_t* const literalDecode = s.literalDecode;
    Stop stop;
    auto overran = [&] { return Tail && (s.inReal - in) * 8 + static_cast<std::ptrdiff_t>(count) < 0; };
    for (;;) {
        if (out > s.outStop) { stop = Stop::needOutput; break; }
        if (!Tail && in > s.inStop) { stop = Stop::needInput; break; }
        bits |= load64(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
        if ((bits & 1) == 0) {
            unsigned literal;
            if constexpr (Ascii) {
                unsigned entry = literalDecode[(bits >> 1) & 0x1FFF];
                literal = entry & 0xFF;
                unsigned used = 1 + (entry >> 8);
                bits >>= used;
                count -= used;
            } else {
                literal = (bits >> 1) & 0xFF;
                bits >>= 9;
                count -= 9;
            }
            if (overran()) { stop = Stop::truncated; break; }
            *out++ = static_cast<std::uint8_t>(literal);
            continue;
        }
        unsigned entry = tables::lengthDecode[(bits >> 1) & 0x7F];
        unsigned codeLen = entry >> 14;
        unsigned extra = (entry >> 10) & 0xF;
        unsigned len = (entry & 0x3FF) + ((bits >> (1 + codeLen)) & ((1u << extra) - 1));
        unsigned used = 1 + codeLen + extra;
        bits >>= used;
        count -= used;
        if (len == tables::endLength) {
            stop = overran() ? Stop::truncated : Stop::end;
            break;
        }
        unsigned lowBits = len == 2 ? 2 : dictBits;
        unsigned distEntry = tables::distanceDecode[bits & 0xFF];
        unsigned distCodeLen = distEntry >> 8;
        std::size_t dist = (((distEntry & 0xFF) << lowBits) | ((bits >> distCodeLen) & ((1u << lowBits) - 1))) + 1;
        used = distCodeLen + lowBits;
        bits >>= used;
        count -= used;
        if (overran()) { stop = Stop::truncated; break; }
        if (dist > static_cast<std::size_t>(out - s.floor)) { stop = Stop::badDistance; break; }
        copyMatch(out, dist, len);
        out += len;
    }
    s.bits = bits;
    s.count = count;
    s.in = in;
    s.out = out;
    return stop;
}

inline int errorResult(Stop stop) {
    return stop == Stop::badDistance || stop == Stop::truncated ? result::badData : result::ok;
}

inline Stop decode(DecoderState& s, bool tail) {
    if (s.ascii) return tail ? decodeTokens<true, true>(s) : decodeTokens<true, false>(s);
    return tail ? decodeTokens<false, true>(s) : decodeTokens<false, false>(s);
}

// Hands the fast loop's leftover (fewer than inputLookahead bytes plus the unused bits) over to a
// zero-padded tail buffer of at least tailSize bytes.
inline constexpr std::size_t tailSize = 32;
inline void enterTail(DecoderState& s, const std::uint8_t* end, std::uint8_t* tail) {
    std::size_t rest = static_cast<std::size_t>(end - s.in);
    std::memset(tail, 0, tailSize);
    std::memcpy(tail, s.in, rest);
    s.in = tail;
    s.inReal = tail + rest;
    s.inStop = tail + tailSize - inputLookahead;
}

}  // namespace dcl::detail
