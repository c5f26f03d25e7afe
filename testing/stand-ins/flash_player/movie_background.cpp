// Reads the header, inflates a compressed body, and walks the tags up to the first background.
#include "movie_background.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Tag codes as read from the upper 10 bits of each record header below; an end tag met before any
// background makes the result empty.
constexpr unsigned kEndTag = 0;
constexpr unsigned kSetBackgroundColorTag = 9;

// Little-endian 32-bit read; the caller must make sure at + 3 is inside bytes, and byte 3 is
// widened first so its shift cannot reach the sign of an int.
std::uint32_t read32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The body after the 8-byte header, inflated when the signature says compressed.
std::optional<std::vector<unsigned char>> movieBody(const std::vector<unsigned char>& file)
{
    if (file.size() < 8 || file[1] != 'W' || file[2] != 'S') return std::nullopt;
    if (file[0] == 'F') return std::vector<unsigned char>(file.begin() + 8, file.end());
    if (file[0] != 'C') return std::nullopt;
    // The stored length counts the whole inflated file, header included, so a length of 1000 gives
    // a 992-byte body; anything over 64 MiB is refused.
    const std::uint32_t length = read32(file, 4);
    if (length < 8 || length > (64u << 20)) return std::nullopt;
    std::vector<unsigned char> body(length - 8);
    uLongf produced = static_cast<uLongf>(body.size());
    const int outcome = uncompress(body.data(), &produced, file.data() + 8, static_cast<uLong>(file.size() - 8));
    // Z_BUF_ERROR, a stream that ran short of input or of room, still keeps whatever was inflated,
    // and the resize below trims to it.
    if (outcome != Z_OK && outcome != Z_BUF_ERROR) return std::nullopt;
    body.resize(produced);
    return body;
}

} // namespace

std::optional<COLORREF> movieBackground(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto body = movieBody(file);
    if (!body || body->empty()) return std::nullopt;
    const std::vector<unsigned char>& b = *body;
    // Frame rectangle: 5 bits of field width, then four fields; then frame rate and count.
    const unsigned rectBits = 5 + 4 * (b[0] >> 3);
    std::size_t at = (rectBits + 7) / 8 + 4;
    while (at + 2 <= b.size()) {
        // The header 0x0243 gives code 9 and length 3, so its three bytes are read as red, green
        // and blue.
        const unsigned codeAndLength = b[at] | b[at + 1] << 8;
        at += 2;
        const unsigned code = codeAndLength >> 6;
        std::size_t length = codeAndLength & 0x3f;
        if (length == 0x3f) {
            if (at + 4 > b.size()) return std::nullopt;
            length = read32(b, at);
            at += 4;
        }
        // Comparing with the bytes left, not at + length, keeps a huge 32-bit length from wrapping
        // around.
        if (code == kEndTag || length > b.size() - at) return std::nullopt;
        if (code == kSetBackgroundColorTag && length >= 3) return RGB(b[at], b[at + 1], b[at + 2]);
        at += length;
    }
    return std::nullopt;
}
