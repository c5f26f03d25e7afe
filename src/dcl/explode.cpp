// Explode front ends: a whole buffer into a growing vector, and the library's streaming call that
// works only inside the caller's work buffer.
#include "dcl.hpp"
#include "decoder.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace dcl {
namespace {

using detail::DecoderState;
using detail::Stop;

// Checks the two header bytes; on success sets the literal mode and dictionary bits.
int readHeader(std::uint8_t mode, std::uint8_t dictBits, DecoderState& s) {
    if (dictBits < 4 || dictBits > 6) return result::invalidDictSize;
    if (mode > 1) return result::invalidMode;
    s.ascii = mode == 1;
    s.dictBits = dictBits;
    return result::ok;
}

int errorResult(Stop stop) {
    return stop == Stop::badDistance || stop == Stop::truncated ? result::badData : result::ok;
}

// The vector always holds `outputSlack` bytes past `capacity` so whole tokens decode without checks.
class GrowingOutput {
public:
    GrowingOutput(std::vector<std::uint8_t>& out, std::size_t limit, std::size_t guess)
        : out_(out), limit_(limit), capacity_(std::min(limit, guess)) {
        out_.resize(capacity_ + detail::outputSlack);
    }
    void attach(DecoderState& s, std::size_t produced) {
        s.floor = out_.data();
        s.out = out_.data() + produced;
        s.outStop = out_.data() + capacity_;
    }
    // False when the output already passed the limit.
    bool grow(DecoderState& s) {
        std::size_t produced = static_cast<std::size_t>(s.out - out_.data());
        if (capacity_ >= limit_) return false;
        capacity_ = capacity_ > limit_ / 2 ? limit_ : std::max<std::size_t>(capacity_ * 2, 4096);
        out_.resize(capacity_ + detail::outputSlack);
        attach(s, produced);
        return true;
    }
    // Trims to the bytes produced, never more than the limit; returns whether they fit.
    bool finish(const DecoderState& s) {
        std::size_t produced = static_cast<std::size_t>(s.out - out_.data());
        out_.resize(std::min(produced, limit_));
        return produced <= limit_;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t limit_;
    std::size_t capacity_;
};

int explodeInto(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::size_t limit) {
    output.clear();
    DecoderState s;
    if (input.size() < 2) return result::badData;
    if (int header = readHeader(input[0], input[1], s); header != result::ok) return header;

    const std::uint8_t* end = input.data() + input.size();
    s.in = input.data() + 2;
    std::uint8_t tail[detail::tailSize];
    bool inTail = static_cast<std::size_t>(end - s.in) < detail::inputLookahead;
    if (inTail) detail::enterTail(s, end, tail);
    else s.inStop = end - detail::inputLookahead;

    std::size_t guess = input.size() > SIZE_MAX / 8 ? SIZE_MAX / 2 : input.size() * 4 + 4096;
    GrowingOutput sink(output, limit, guess);
    sink.attach(s, 0);
    for (;;) {
        Stop stop = detail::decode(s, inTail);
        if (stop == Stop::needInput) {
            detail::enterTail(s, end, tail);
            inTail = true;
        } else if (stop == Stop::needOutput) {
            if (!sink.grow(s)) {
                sink.finish(s);
                return result::aborted;
            }
        } else {
            bool fits = sink.finish(s);
            if (stop != Stop::end) return errorResult(stop);
            return fits ? result::ok : result::aborted;
        }
    }
}

// Layout of the caller's work buffer during a streaming explode.
constexpr std::size_t inputBufferSize = 2048;
constexpr std::size_t windowSize = explodeWorkSize - inputBufferSize;
constexpr std::size_t maxDictionary = 4096;
static_assert(windowSize - detail::outputSlack > 2 * maxDictionary);

class StreamInput {
public:
    StreamInput(ReadFunction read, void* param, std::uint8_t* buffer) : read_(read), param_(param), buffer_(buffer) {}
    // Keeps the bytes from `from` on and fills the rest of the buffer; returns the new start.
    const std::uint8_t* refill(const std::uint8_t* from) {
        std::size_t kept = static_cast<std::size_t>(end_ - from);
        std::memmove(buffer_, from, kept);
        end_ = buffer_ + kept;
        while (!eof_ && end_ < buffer_ + inputBufferSize) {
            unsigned int want = static_cast<unsigned int>(buffer_ + inputBufferSize - end_);
            unsigned int got = read_(reinterpret_cast<char*>(end_), &want, param_);
            if (got == 0) eof_ = true;
            end_ += std::min(got, want);
        }
        return buffer_;
    }
    const std::uint8_t* end() const { return end_; }
    bool eof() const { return eof_; }

private:
    ReadFunction read_;
    void* param_;
    std::uint8_t* buffer_;
    std::uint8_t* end_ = buffer_;
    bool eof_ = false;
};

class StreamOutput {
public:
    StreamOutput(WriteFunction write, void* param, std::uint8_t* window) : write_(write), param_(param), window_(window) {}
    void attach(DecoderState& s) {
        s.floor = window_;
        s.out = window_;
        s.outStop = window_ + windowSize - detail::outputSlack;
        flushed_ = window_;
    }
    void flush(DecoderState& s) {
        unsigned int size = static_cast<unsigned int>(s.out - flushed_);
        if (size > 0) write_(reinterpret_cast<char*>(flushed_), &size, param_);
        flushed_ = s.out;
    }
    // Writes what is pending and keeps only the dictionary's reach of history.
    void slide(DecoderState& s) {
        flush(s);
        std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(s.out - window_), maxDictionary);
        std::memmove(window_, s.out - keep, keep);
        s.out = window_ + keep;
        flushed_ = s.out;
    }

private:
    WriteFunction write_;
    void* param_;
    std::uint8_t* window_;
    std::uint8_t* flushed_ = nullptr;
};

}  // namespace

int explodeBuffer(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::size_t limit) {
    try {
        return explodeInto(input, output, limit);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    output.clear();
    return result::aborted;
}

unsigned int explode(ReadFunction read, WriteFunction write, char* work, void* param) {
    auto* base = reinterpret_cast<std::uint8_t*>(work);
    StreamInput input(read, param, base);
    StreamOutput output(write, param, base + inputBufferSize);
    DecoderState s;
    s.in = input.refill(base);
    if (input.end() - s.in < 2) return result::badData;
    if (int header = readHeader(s.in[0], s.in[1], s); header != result::ok) return header;
    s.in += 2;
    output.attach(s);

    std::uint8_t tail[detail::tailSize];
    bool inTail = false;
    for (;;) {
        if (!inTail && static_cast<std::size_t>(input.end() - s.in) < detail::inputLookahead) {
            if (!input.eof()) s.in = input.refill(s.in);
            if (static_cast<std::size_t>(input.end() - s.in) < detail::inputLookahead) {
                detail::enterTail(s, input.end(), tail);
                inTail = true;
            }
        }
        if (!inTail) s.inStop = input.end() - detail::inputLookahead;
        Stop stop = detail::decode(s, inTail);
        if (stop == Stop::needOutput) {
            output.slide(s);
        } else if (stop != Stop::needInput) {
            output.flush(s);
            return static_cast<unsigned int>(errorResult(stop));
        }
    }
}

const char* resultText(int code) {
    switch (code) {
    case result::ok: return "no error";
    case result::invalidDictSize: return "invalid dictionary size in the stream header";
    case result::invalidMode: return "invalid literal mode in the stream header";
    case result::badData: return "malformed compressed data";
    case result::aborted: return "output limit reached or out of memory";
    default: return "unknown result code";
    }
}

}  // namespace dcl
