// Appends bit fields to a byte vector, least significant bit first, as the imploded format stores them.
#pragma once

#include <cstdint>
#include <vector>

namespace dcl::detail {

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Adds the low `count` bits of `value` (count <= 32).
    void put(std::uint32_t value, unsigned count) {
        bits_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += count;
        if (count_ >= 32) {
            for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(bits_ >> (8 * i)));
            bits_ >>= 32;
            count_ -= 32;
        }
    }
    // Writes out the remaining bits, the last byte padded with zeros.
    void finish() {
        for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

}  // namespace dcl::detail
