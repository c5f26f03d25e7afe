// Appends bit fields to a byte buffer, least significant bit first, as the imploded format stores them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dcl::detail {

// The caller sizes the buffer for the whole stream plus 4 bytes: whole 32-bit words are stored.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    // Adds the low `count` bits of `value` (count <= 32).
    void put(std::uint32_t value, unsigned count) {
        bits_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += count;
        if (count_ >= 32) {
            std::uint8_t* at = out_ + pos_;
            at[0] = static_cast<std::uint8_t>(bits_);
            at[1] = static_cast<std::uint8_t>(bits_ >> 8);
            at[2] = static_cast<std::uint8_t>(bits_ >> 16);
            at[3] = static_cast<std::uint8_t>(bits_ >> 24);
            pos_ += 4;
            bits_ >>= 32;
            count_ -= 32;
        }
    }
    // Writes out the remaining bits, the last byte padded with zeros; returns the bytes written.
    std::size_t finish() {
        for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
            out_[pos_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
        }
        return pos_;
    }

private:
    std::uint8_t* out_;
    std::size_t pos_ = 0;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

}  // namespace dcl::detail
