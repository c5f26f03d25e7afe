// The JPEG marker walk that reaches every Huffman table the decoder would build.
#include "stb_guards.h"

namespace sspack {

namespace {

/* JPEG, as stb_image reads it: FF D8, then markers (FF, any number of fill FFs, the marker byte);
   a segment's 16-bit big-endian length includes itself; after a scan's header (SOS, DA) comes
   entropy-coded data, in which FF 00 is a data byte and FF D0 to FF D7 are restarts, until the
   next marker. A DHT segment (C4) holds tables: a class and id byte, 16 counts of codes per
   length, then that many symbol bytes. Before the frame header the decoder passes over bytes that
   start no marker; the walk does so everywhere, so that it reaches every table the decoder may. stb_image 2.27 builds each table into arrays of 257 code
   sizes and 256 symbols without checking that the counts add up to at most 256: up to 4080 makes
   it write past them. It reads the tables as the counts say, past the segment's end if they lead
   there, and it stops at a segment whose tables do not end where its length does. */
class JpegWalk {
public:
    explicit JpegWalk(std::span<const std::uint8_t> file)
        : file_(file)
    {
    }

    // False when a Huffman table the decoder would build has more than 256 codes.
    bool tablesFit()
    {
        std::size_t at = 2;
        while (at < file_.size()) {
            if (file_[at] != 0xFF) {
                ++at; // before the frame the decoder passes over what is no marker
                continue;
            }
            while (at < file_.size() && file_[at] == 0xFF)
                ++at;
            const std::uint8_t marker = byte(at);
            ++at;
            if (marker == 0xD9)
                return true;
            const std::size_t length = std::size_t(byte(at)) << 8 | byte(at + 1);
            if (marker == 0xC4 && !huffmanTablesFit(at + 2, length))
                return false;
            if (marker == 0xC4 && !stopsWhereItsLengthSays_)
                return true;
            at += length;
            if (marker == 0xDA)
                at = afterEntropyData(at);
        }
        return true;
    }

private:
    // Past the end the decoder reads zeros.
    std::uint8_t byte(std::size_t at) const { return at < file_.size() ? file_[at] : 0; }

    bool huffmanTablesFit(std::size_t at, std::size_t length)
    {
        long remaining = static_cast<long>(length) - 2;
        while (remaining > 0) {
            const std::uint8_t kind = byte(at);
            if ((kind >> 4) > 1 || (kind & 15) > 3) {
                stopsWhereItsLengthSays_ = false; // refused by the decoder before it builds
                return true;
            }
            unsigned codes = 0;
            for (std::size_t i = 1; i <= 16; ++i)
                codes += byte(at + i);
            if (codes > 256)
                return false;
            at += 17 + codes;
            remaining -= 17 + static_cast<long>(codes);
        }
        stopsWhereItsLengthSays_ = remaining == 0;
        return true;
    }

    std::size_t afterEntropyData(std::size_t at) const
    {
        while (at + 1 < file_.size()) {
            if (file_[at] != 0xFF) {
                ++at;
                continue;
            }
            std::size_t next = at + 1;
            while (next < file_.size() && file_[next] == 0xFF)
                ++next;
            const std::uint8_t following = byte(next);
            if (following != 0 && (following < 0xD0 || following > 0xD7))
                return next - 1; // the last fill byte starts the marker
            at = next + 1;
        }
        return file_.size();
    }

    std::span<const std::uint8_t> file_;
    bool stopsWhereItsLengthSays_ = true;
};

} // namespace

std::optional<std::string> unsafeForDecoder(std::span<const std::uint8_t> file)
{
    const bool jpeg = file.size() >= 2 && file[0] == 0xFF && file[1] == 0xD8;
    if (jpeg && !JpegWalk(file).tablesFit())
        return "a Huffman table holds more than 256 codes";
    return std::nullopt;
}

} // namespace sspack
