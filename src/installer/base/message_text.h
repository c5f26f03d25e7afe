// A message put together in one string from string-table texts and other pieces, each appended
// in place: no temporary string per piece where messages are built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class MessageText {
public:
    // The string-table text with this identifier (nothing when the table has none).
    MessageText& resource(unsigned id);
    MessageText& add(std::string_view piece);
    // A literal's length is known where it is written: no length count at run time.
    template <std::size_t N>
    MessageText& add(const char (&literal)[N])
    {
        return add(std::string_view(literal, N - 1));
    }
    // In decimal, as std::to_string writes it.
    MessageText& number(std::int32_t value);
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};
