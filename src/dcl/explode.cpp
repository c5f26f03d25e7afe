// The library's streaming explode: works only inside the caller's work buffer, so it needs
// neither the heap nor the C++ runtime.
#include "dcl.hpp"
#include "decoder.hpp"

#include <algorithm>

namespace dcl {
namespace {

using detail::DecoderState;
using detail::Stop;

// Layout of the caller's work buffer during a streaming explode.
constexpr std::size_t inputBufferSize = 2048;
// The window takes the rest of the work buffer after the input buffer. The assertion keeps more
// than a whole dictionary of room between the history a slide keeps and outStop.
constexpr std::size_t windowSize = explodeWorkSize - inputBufferSize;
constexpr std::size_t maxDictionary = 4096;
static_assert(windowSize - detail::outputSlack > 2 * maxDictionary);

class StreamInput {
public:
    StreamInput(ReadFunction read, void* param, std::uint8_t* buffer) : read_(read), param_(param), buffer_(buffer) {}
    // Keeps the bytes from `from` on and fills the rest of the buffer; returns the new start.
    const std::uint8_t* refill(const std::uint8_t* from) {
        // Moves the unread bytes to the front, then calls read until the buffer is full or read
        // returns 0, which ends input for good. A count larger than asked is clipped to the
        // request. Example: with 5 bytes kept, the first read asks for 2043.
        std::size_t kept = static_cast<std::size_t>(end_ - from);
        std::memmove(buffer_, from, kept);
        end_ = buffer_ + kept;
        while (!eof_ && end_ < buffer_ + inputBufferSize) {
            unsigned int want = static_cast<unsigned int>(buffer_ + inputBufferSize - end_);
            unsigned int got = read_(reinterpret_cast<char*>(end_), &want, param_);
            if (got == 0) eof_ = true;
            end_ += std::min(got, want);
        }
        // The bytes have moved, so callers must take this pointer as their new read position.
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
    // Setting floor to the window start turns any distance reaching before the kept history into a
    // badDistance stop. outStop leaves outputSlack bytes, so a token that has started never
    // overruns the window.
    void attach(DecoderState& s) {
        s.floor = window_;
        s.out = window_;
        s.outStop = window_ + windowSize - detail::outputSlack;
        flushed_ = window_;
    }
    void flush(DecoderState& s) {
        // Passes on only the bytes decoded since the last flush or slide, and never calls write
        // for zero bytes.
        unsigned int size = static_cast<unsigned int>(s.out - flushed_);
        if (size > 0) write_(reinterpret_cast<char*>(flushed_), &size, param_);
        flushed_ = s.out;
    }
    // Writes what is pending and keeps only the dictionary's reach of history.
    void slide(DecoderState& s) {
        flush(s);
        // Example: with out 10000 bytes into the window, the last 4096 move to the front and
        // decoding resumes at window plus 4096.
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

unsigned int explode(ReadFunction read, WriteFunction write, char* work, void* param) {
    auto* base = reinterpret_cast<std::uint8_t*>(work);
    StreamInput input(read, param, base);
    StreamOutput output(write, param, base + inputBufferSize);
    DecoderState s;
    s.in = input.refill(base);
    // Both header bytes must arrive in the first fill.
    if (input.end() - s.in < 2) return result::badData;
    if (int header = detail::readHeader(s.in[0], s.in[1], s); header != result::ok) return header;
    s.in += 2;
    output.attach(s);

    std::uint8_t tail[detail::tailSize];
    bool inTail = false;
    for (;;) {
        // When fewer than inputLookahead bytes are left, this refills. If that still leaves too
        // few, input has ended, and decoding moves to the zero-padded tail and stays there.
        if (!inTail && static_cast<std::size_t>(input.end() - s.in) < detail::inputLookahead) {
            if (!input.eof()) s.in = input.refill(s.in);
            if (static_cast<std::size_t>(input.end() - s.in) < detail::inputLookahead) {
                detail::enterTail(s, input.end(), tail);
                inTail = true;
            }
        }
        if (!inTail) s.inStop = input.end() - detail::inputLookahead;
        Stop stop = detail::decode(s, inTail);
        // needOutput slides, and needInput refills on the next pass. end, truncated and
        // badDistance write out the bytes already decoded before returning.
        if (stop == Stop::needOutput) {
            output.slide(s);
        } else if (stop != Stop::needInput) {
            output.flush(s);
            return static_cast<unsigned int>(detail::errorResult(stop));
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
