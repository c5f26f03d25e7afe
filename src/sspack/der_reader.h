// A bounds-checked reader of DER, the encoding of certificates and of PKCS#7, for the few
// structures the packer shows. Its input comes from the file being read and is untrusted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sspack::der {

inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kObjectId = 0x06;
inline constexpr std::uint8_t kSequence = 0x30;
inline constexpr std::uint8_t kSet = 0x31;
inline constexpr std::uint8_t kContext0 = 0xA0; // [0], constructed
inline constexpr std::uint8_t kContext1 = 0xA1; // [1], constructed

struct Element {
    std::uint8_t tag = 0;
    std::span<const std::uint8_t> content;
    std::span<const std::uint8_t> whole; // tag, length and content
};

// Reads the elements of one level in turn; an element that is not definite-length DER, or that
// runs past the bytes given, ends the reading.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : rest_(bytes)
    {
    }

    std::optional<Element> next();
    // The next element when it has this tag; nothing (and nothing consumed) otherwise.
    std::optional<Element> take(std::uint8_t tag);
    bool atEnd() const { return rest_.empty(); }

private:
    std::span<const std::uint8_t> rest_;
};

// The dotted form of an object identifier's content ("2.5.4.3"); nothing when malformed.
std::optional<std::string> dottedOid(std::span<const std::uint8_t> content);

} // namespace sspack::der
