// DER elements and object identifiers.
#include "der_reader.h"

#include <limits>

namespace sspack::der {

namespace {

constexpr std::uint8_t kHighTagNumber = 0x1F;
constexpr std::uint8_t kLongLength = 0x80;
constexpr std::size_t kMostLengthBytes = 4;

} // namespace

// Format notes: an element is a tag byte (low five bits all set would mean a longer tag, not used
// here), a length, then that many content bytes. A length below 0x80 is the length itself;
// 0x81 to 0x84 say how many big-endian bytes follow; 0x80 (indefinite, BER only) is refused.
std::optional<Element> Reader::next()
{
    if (rest_.size() < 2 || (rest_[0] & kHighTagNumber) == kHighTagNumber)
        return std::nullopt;
    std::size_t at = 2;
    std::uint64_t length = rest_[1];
    if (length & kLongLength) {
        const std::size_t count = length & ~kLongLength;
        if (count == 0 || count > kMostLengthBytes || rest_.size() - at < count)
            return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length = length << 8 | rest_[at + i];
        at += count;
    }
    if (length > rest_.size() - at)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(length);
    Element element{rest_[0], rest_.subspan(at, size), rest_.first(at + size)};
    rest_ = rest_.subspan(at + size);
    return element;
}

std::optional<Element> Reader::take(std::uint8_t tag)
{
    if (rest_.empty() || rest_[0] != tag)
        return std::nullopt;
    return next();
}

std::optional<std::string> dottedOid(std::span<const std::uint8_t> content)
{
    if (content.empty() || (content.back() & 0x80))
        return std::nullopt;
    std::string text;
    std::uint64_t arc = 0;
    bool first = true;
    for (std::uint8_t byte : content) {
        if (arc > (std::numeric_limits<std::uint64_t>::max() >> 7))
            return std::nullopt;
        arc = arc << 7 | (byte & 0x7F);
        if (byte & 0x80)
            continue;
        if (first) {
            // The first number holds the first two arcs: 40 * a + b, with a at most 2.
            const std::uint64_t top = arc < 80 ? arc / 40 : 2;
            text = std::to_string(top) + "." + std::to_string(arc - 40 * top);
            first = false;
        } else {
            text += "." + std::to_string(arc);
        }
        arc = 0;
    }
    return text;
}

} // namespace sspack::der
