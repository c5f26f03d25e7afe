// Match search over hash chains and a shortest-path parse by exact bit costs, block by block.
#include "parser.hpp"

#include "code_tables.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace dcl::detail {

unsigned literalBits(bool ascii, std::uint8_t byte) { return ascii ? 1u + tables::literalLengths[byte] : 9u; }

unsigned copyBits(unsigned dictBits, unsigned length, unsigned distance) {
    unsigned low = length == 2 ? 2 : dictBits;
    return tables::lengthCodeBits(length) + tables::distanceLengths[(distance - 1) >> low] + low;
}

namespace {

constexpr unsigned hashBits = 15;
constexpr std::size_t blockSize = 1u << 16;
constexpr std::uint32_t unreached = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t none = -1;
constexpr unsigned shortCopyReach = 256;  // a 2-byte copy has 2 low distance bits: 64 << 2

struct Candidate {
    unsigned length;
    unsigned distance;
};

class MatchFinder {
public:
    MatchFinder(std::span<const std::uint8_t> input, unsigned dictSize)
        : in_(input.data()), size_(input.size()), dictSize_(dictSize), head3_(1u << hashBits, none),
          head2_(1u << 16, none), prev_(input.size(), none) {}

    // Candidates at pos with strictly growing lengths (and so distances), no further than `end`.
    void find(std::size_t pos, std::size_t end, unsigned depth, std::vector<Candidate>& found) const {
        found.clear();
        std::size_t room = std::min<std::size_t>(tables::maxMatch, end - pos);
        if (room < 2) return;
        std::int32_t near = head2_[pair(pos)];
        if (near != none && pos - near <= shortCopyReach && pos - near <= dictSize_) {
            found.push_back({2, static_cast<unsigned>(pos - near)});
        }
        if (room < 3 || pos + 3 > size_) return;
        unsigned best = 2;
        for (std::int32_t cand = head3_[hash3(pos)]; cand != none && depth > 0; cand = prev_[cand], --depth) {
            std::size_t dist = pos - static_cast<std::size_t>(cand);
            if (dist > dictSize_) break;
            if (in_[cand + best] != in_[pos + best]) continue;
            unsigned len = matchLength(static_cast<std::size_t>(cand), pos, static_cast<unsigned>(room));
            if (len > best) {
                best = len;
                found.push_back({len, static_cast<unsigned>(dist)});
                if (len == room) break;
            }
        }
    }

    void insert(std::size_t pos) {
        if (pos + 2 <= size_) {
            if (pos + 3 <= size_) {
                std::uint32_t h = hash3(pos);
                prev_[pos] = head3_[h];
                head3_[h] = static_cast<std::int32_t>(pos);
            }
            head2_[pair(pos)] = static_cast<std::int32_t>(pos);
        }
    }

private:
    std::uint32_t pair(std::size_t pos) const { return in_[pos] | in_[pos + 1] << 8; }
    std::uint32_t hash3(std::size_t pos) const {
        std::uint32_t v = in_[pos] | in_[pos + 1] << 8 | in_[pos + 2] << 16;
        return (v * 2654435761u) >> (32 - hashBits);
    }
    unsigned matchLength(std::size_t from, std::size_t pos, unsigned room) const {
        unsigned len = 0;
        while (len + 8 <= room) {
            std::uint64_t a, b;
            std::memcpy(&a, in_ + from + len, 8);
            std::memcpy(&b, in_ + pos + len, 8);
            if (std::uint64_t diff = a ^ b) {
                if constexpr (std::endian::native == std::endian::little) return len + (std::countr_zero(diff) >> 3);
                break;
            }
            len += 8;
        }
        while (len < room && in_[from + len] == in_[pos + len]) ++len;
        return len;
    }

    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t dictSize_;
    std::vector<std::int32_t> head3_;
    std::vector<std::int32_t> head2_;
    std::vector<std::int32_t> prev_;
};

// Cheapest steps over [start, end); copies do not cross the block end.
void parseBlock(std::span<const std::uint8_t> input, std::size_t start, std::size_t end, const ParseSettings& settings,
                MatchFinder& finder, std::vector<Step>& steps) {
    const std::size_t n = end - start;
    std::vector<std::uint32_t> cost(n + 1, unreached);
    std::vector<Step> via(n + 1, Step{0, 0});
    std::vector<Candidate> found;
    cost[0] = 0;
    std::size_t skipTo = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t pos = start + i;
        if (i < skipTo) {
            finder.insert(pos);
            continue;
        }
        const std::uint32_t here = cost[i];
        if (std::uint32_t c = here + literalBits(settings.ascii, input[pos]); c < cost[i + 1]) {
            cost[i + 1] = c;
            via[i + 1] = {1, 0};
        }
        finder.find(pos, end, settings.chainDepth, found);
        finder.insert(pos);
        unsigned len = 2;
        for (const Candidate& m : found) {
            for (; len <= m.length; ++len) {
                if (len == 2 && m.distance > shortCopyReach) continue;
                std::uint32_t c = here + copyBits(settings.dictBits, len, m.distance);
                if (c < cost[i + len]) {
                    cost[i + len] = c;
                    via[i + len] = {static_cast<std::uint16_t>(len), static_cast<std::uint16_t>(m.distance)};
                }
            }
        }
        if (!found.empty() && found.back().length >= settings.niceLength) skipTo = i + found.back().length;
    }
    std::size_t first = steps.size();
    for (std::size_t i = n; i > 0; i -= via[i].length) steps.push_back(via[i]);
    std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.end());
}

}  // namespace

std::vector<Step> parse(std::span<const std::uint8_t> input, const ParseSettings& settings) {
    MatchFinder finder(input, 1u << (settings.dictBits + 6));
    std::vector<Step> steps;
    steps.reserve(input.size() / 2 + 16);
    for (std::size_t start = 0; start < input.size(); start += blockSize) {
        parseBlock(input, start, std::min(input.size(), start + blockSize), settings, finder, steps);
    }
    return steps;
}

}  // namespace dcl::detail
