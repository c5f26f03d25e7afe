// Words for messages: the known word closest to a misspelt one, and lists written out in full.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sspack {

// The choice a typing slip away from word (a few letters changed, missed or swapped), if any.
std::optional<std::string> closestWord(std::string_view word, const std::vector<std::string_view>& choices);

// " (did you mean \"x\"?)" for a close choice, or "" when none is close.
std::string didYouMean(std::string_view word, const std::vector<std::string_view>& choices);

// "a, b or c" (with the given last joining word).
std::string listWords(const std::vector<std::string_view>& words, std::string_view last = "or");

} // namespace sspack
