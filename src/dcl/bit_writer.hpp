// Appends bit fields to a byte vector, least significant bit first, as the imploded format stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dcl::detail {

class BitWriter {
public:
    // `expectedBytes` sizes the output once; more room is made if the stream outgrows it.
    BitWriter(std::vector<std::uint8_t>& out, std::size_t expectedBytes) : out_(out), pos_(out.size()) {
        out_.resize(pos_ + expectedBytes + 4);
    }

    // Adds the low `count` bits of `value` (count <= 32).
    void put(std::uint32_t value, unsigned count) {
        bits_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += count;
        if (count_ >= 32) {
            if (pos_ + 4 > out_.size()) out_.resize(out_.size() * 2);
            std::uint8_t* at = out_.data() + pos_;
            at[0] = static_cast<std::uint8_t>(bits_);
            at[1] = static_cast<std::uint8_t>(bits_ >> 8);
            at[2] = static_cast<std::uint8_t>(bits_ >> 16);
            at[3] = static_cast<std::uint8_t>(bits_ >> 24);
            pos_ += 4;
            bits_ >>= 32;
            count_ -= 32;
        }
    }
    // Writes out the remaining bits, the last byte padded with zeros, and trims the output.
    void finish() {
        out_.resize(pos_);
        for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t pos_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

}  // namespace dcl::detail
