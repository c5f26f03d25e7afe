// Closest words by edit distance, with a swap of two neighbours counted as one slip.
#include "suggest.h"

#include <algorithm>
#include <cctype>

namespace sspack {

namespace {

// Case is ignored throughout the comparison; the cast keeps bytes above 127 out of tolower's
// negative range.
char folded(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// An edit distance in which a change, a missing or extra letter, or a swap of two adjacent letters
// each cost one: "form" against "from" is 1, by the swap.
std::size_t distance(std::string_view a, std::string_view b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
            // d[i][j] is the cost between the first i letters of a and the first j of b.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::optional<std::string> closestWord(std::string_view word, const std::vector<std::string_view>& choices)
{
    // One slip in a short word, two in a longer one: more would suggest words the author never meant.
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::optional<std::string> best;
    // Starting one above the allowance admits only choices within it; ties keep the earlier
    // choice, since only a strictly smaller distance replaces it.
    std::size_t bestDistance = allowed + 1;
    for (std::string_view choice : choices) {
        const std::size_t d = distance(word, choice);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::string(choice);
        }
    }
    return best;
}

std::string didYouMean(std::string_view word, const std::vector<std::string_view>& choices)
{
    const std::optional<std::string> close = closestWord(word, choices);
    return close ? " (did you mean \"" + *close + "\"?)" : "";
}

// Joins with ", " and puts last before the final word: {"a","b","c"} gives "a, b or c", two words
// give "a or b", and none gives "".
std::string listWords(const std::vector<std::string_view>& words, std::string_view last)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " " + std::string(last) + " " : ", ";
        text += words[i];
    }
    return text;
}

} // namespace sspack
