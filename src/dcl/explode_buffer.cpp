// Explode of a whole buffer into a growing vector, for our own tools.
#include "dcl.hpp"
#include "decoder.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace dcl {
namespace {

using detail::DecoderState;
using detail::Stop;

// The vector always holds `outputSlack` bytes past `capacity` so whole tokens decode without checks.
class GrowingOutput {
public:
    GrowingOutput(std::vector<std::uint8_t>& out, std::size_t limit, std::size_t guess)
        : out_(out), limit_(limit), capacity_(std::min(limit, guess)) {
        // Capacity starts at the smaller of limit and guess. The slack past it lets a token
        // started at outStop finish in place.
        out_.resize(capacity_ + detail::outputSlack);
    }
    void attach(DecoderState& s, std::size_t produced) {
        // Called again after each resize, because the vector may move; the write position is
        // rebuilt from its offset.
        s.floor = out_.data();
        s.out = out_.data() + produced;
        s.outStop = out_.data() + capacity_;
    }
    // False when the output already passed the limit.
    bool grow(DecoderState& s) {
        std::size_t produced = static_cast<std::size_t>(s.out - out_.data());
        if (capacity_ >= limit_) return false;
        // Doubles with a floor of 4096, and jumps straight to the limit once past half of it.
        // Example: limit 10000 and capacity 6000 give 10000, and capacity 100 gives 4096.
        capacity_ = capacity_ > limit_ / 2 ? limit_ : std::max<std::size_t>(capacity_ * 2, 4096);
        out_.resize(capacity_ + detail::outputSlack);
        attach(s, produced);
        return true;
    }
    // Trims to the bytes produced, never more than the limit; returns whether they fit.
    bool finish(const DecoderState& s) {
        // A token may start at capacity and run into the slack, so produced can pass the limit;
        // the extra bytes are cut off.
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
    if (int header = detail::readHeader(input[0], input[1], s); header != result::ok) return header;

    const std::uint8_t* end = input.data() + input.size();
    s.in = input.data() + 2;
    std::uint8_t tail[detail::tailSize];
    bool inTail = static_cast<std::size_t>(end - s.in) < detail::inputLookahead;
    if (inTail) detail::enterTail(s, end, tail);
    else s.inStop = end - detail::inputLookahead;

    // Guesses four times the input plus 4096, so a 1000-byte input guesses 8096. Huge inputs take
    // SIZE_MAX / 2, so the product cannot overflow.
    std::size_t guess = input.size() > SIZE_MAX / 8 ? SIZE_MAX / 2 : input.size() * 4 + 4096;
    GrowingOutput sink(output, limit, guess);
    sink.attach(s, 0);
    for (;;) {
        Stop stop = detail::decode(s, inTail);
        // Only the fast loop asks for input; the leftover bytes go to the tail, where decoding
        // continues to the end code.
        if (stop == Stop::needInput) {
            detail::enterTail(s, end, tail);
            inTail = true;
        } else if (stop == Stop::needOutput) {
            if (!sink.grow(s)) {
                sink.finish(s);
                return result::aborted;
            }
        } else {
            // Trimming comes first, so a bad stream still leaves the bytes decoded before the
            // error, up to the limit.
            bool fits = sink.finish(s);
            if (stop != Stop::end) return detail::errorResult(stop);
            return fits ? result::ok : result::aborted;
        }
    }
}

}  // namespace

int explodeBuffer(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::size_t limit) {
    try {
        return explodeInto(input, output, limit);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // A failed allocation or resize ends like an output limit, with nothing kept.
    output.clear();
    return result::aborted;
}

}  // namespace dcl
