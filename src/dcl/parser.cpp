// Match search over hash chains and a shortest-path parse by exact bit costs, block by block.
#include "parser.hpp"

#include "code_tables.hpp"
#include "memory.hpp"

#include <algorithm>
#include <array>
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

// Candidates at one position, lengths strictly growing; a fixed array keeps the search loop tight.
class Candidates {
public:
    static constexpr std::size_t capacity = 64;
    void clear() { size_ = 0; }
    bool full() const { return size_ == capacity; }
    void push(unsigned length, unsigned distance) { items_[size_++] = {length, distance}; }
    bool empty() const { return size_ == 0; }
    const Candidate& back() const { return items_[size_ - 1]; }
    const Candidate* begin() const { return items_.data(); }
    const Candidate* end() const { return items_.data() + size_; }

private:
    std::array<Candidate, capacity> items_;
    std::size_t size_ = 0;
};

class MatchFinder {
public:
    MatchFinder(std::span<const std::uint8_t> input, unsigned dictSize)
        : in_(input.data()), size_(input.size()), dictSize_(dictSize), head3_(1u << hashBits), head2_(1u << 16),
          prev_(input.size()), shortReach_(std::min(dictSize, shortCopyReach)) {
        head3_.fill(none);
        head2_.fill(none);
        prev_.fill(none);
    }
    bool ok() const { return head3_ && head2_ && (prev_ || size_ == 0); }

    // Candidates at pos with strictly growing lengths (and so distances), no further than `end`;
    // then records pos for later searches. Positions must be visited in order, each once, through
    // this or insert().
    void findAndInsert(std::size_t pos, std::size_t end, unsigned depth, Candidates& found) {
        found.clear();
        if (pos + 3 > size_) {
            insert(pos);
            return;
        }
        const std::uint32_t bytes = in_[pos] | in_[pos + 1] << 8 | in_[pos + 2] << 16;
        const std::uint32_t pairKey = bytes & 0xFFFF;
        const std::int32_t near = head2_[pairKey];
        head2_[pairKey] = static_cast<std::int32_t>(pos);
        const std::uint32_t h = hash(bytes);
        std::int32_t cand = head3_[h];
        prev_[pos] = cand;
        head3_[h] = static_cast<std::int32_t>(pos);

        const std::size_t room = std::min<std::size_t>(tables::maxMatch, end - pos);
        if (room < 2) return;
        if (near != none && pos - near <= shortReach_) found.push(2, static_cast<unsigned>(pos - near));
        if (room < 3) return;
        unsigned best = 2;
        for (; cand != none && depth > 0; cand = prev_[cand], --depth) {
            const std::size_t dist = pos - static_cast<std::size_t>(cand);
            if (dist > dictSize_) break;
            if (in_[cand + best] != in_[pos + best]) continue;
            const unsigned len = matchLength(static_cast<std::size_t>(cand), pos, static_cast<unsigned>(room));
            if (len > best) {
                best = len;
                found.push(len, static_cast<unsigned>(dist));
                if (len == room || found.full()) break;
            }
        }
    }

    void insert(std::size_t pos) {
        if (pos + 2 > size_) return;
        const std::uint32_t pairKey = in_[pos] | in_[pos + 1] << 8;
        head2_[pairKey] = static_cast<std::int32_t>(pos);
        if (pos + 3 > size_) return;
        const std::uint32_t h = hash(pairKey | in_[pos + 2] << 16);
        prev_[pos] = head3_[h];
        head3_[h] = static_cast<std::int32_t>(pos);
    }

private:
    static std::uint32_t hash(std::uint32_t threeBytes) { return (threeBytes * 2654435761u) >> (32 - hashBits); }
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
    detail::Block<std::int32_t> head3_;
    detail::Block<std::int32_t> head2_;
    detail::Block<std::int32_t> prev_;
    std::size_t shortReach_;
};

// Bits of the flag, length code and extra bits, by copy length.
constexpr std::array<std::uint8_t, tables::maxMatch + 1> makeLengthBits() {
    std::array<std::uint8_t, tables::maxMatch + 1> bits{};
    for (unsigned len = 2; len <= tables::maxMatch; ++len) bits[len] = static_cast<std::uint8_t>(tables::lengthCodeBits(len));
    return bits;
}
constexpr auto lengthBits = makeLengthBits();

// Cheapest steps over [start, end); copies do not cross the block end. Every length of a
// candidate up to `denseLength` is tried as an end point; beyond it only the candidate's full length.
struct Node {
    std::uint32_t cost;
    Step via;
};

// `node` has room for end - start + 1 entries; the block's steps are appended at steps[count].
void parseBlock(std::span<const std::uint8_t> input, std::size_t start, std::size_t end, const ParseSettings& settings,
                MatchFinder& finder, Node* node, Step* steps, std::size_t& count) {
    const std::size_t n = end - start;
    for (std::size_t i = 0; i <= n; ++i) node[i] = Node{unreached, {0, 0}};
    Candidates found;
    node[0].cost = 0;
    std::size_t skipTo = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t pos = start + i;
        if (i < skipTo) {
            finder.insert(pos);
            continue;
        }
        const std::uint32_t here = node[i].cost;
        if (std::uint32_t c = here + literalBits(settings.ascii, input[pos]); c < node[i + 1].cost) node[i + 1] = {c, {1, 0}};
        finder.findAndInsert(pos, end, settings.chainDepth, found);
        unsigned len = 2;
        for (const Candidate& m : found) {
            const unsigned low = m.length == 2 ? 2 : settings.dictBits;
            const auto distance = static_cast<std::uint16_t>(m.distance);
            const std::uint32_t base = here + tables::distanceLengths[(m.distance - 1) >> low] + low;
            if (len == 2 && m.length > 2) {
                // A 2-byte copy needs 2 low distance bits; this candidate's distance is for longer ones.
                len = 3;
            }
            const unsigned dense = std::min(m.length, std::max(len, settings.denseLength));
            for (; len <= dense; ++len) {
                std::uint32_t c = base + lengthBits[len];
                if (c < node[i + len].cost) node[i + len] = {c, {static_cast<std::uint16_t>(len), distance}};
            }
            if (len <= m.length) {
                len = m.length;
                std::uint32_t c = base + lengthBits[len];
                if (c < node[i + len].cost) node[i + len] = {c, {static_cast<std::uint16_t>(len), distance}};
                ++len;
            }
        }
        if (!found.empty() && found.back().length >= settings.niceLength) skipTo = i + found.back().length;
    }
    const std::size_t first = count;
    for (std::size_t i = n; i > 0; i -= node[i].via.length) steps[count++] = node[i].via;
    std::reverse(steps + first, steps + count);
}

// Greedy parse with one step of lookahead, choosing by bits saved against literals: much cheaper
// than the shortest path, and still exact about what each copy costs.
class LazyParser {
public:
    LazyParser(std::span<const std::uint8_t> input, const ParseSettings& settings)
        : in_(input), settings_(settings), finder_(input, 1u << (settings.dictBits + 6)) {
        if (settings.ascii) {
            literalPrefix_ = detail::Block<std::uint32_t>(input.size() + 1);
            if (!literalPrefix_) return;
            literalPrefix_[0] = 0;
            for (std::size_t i = 0; i < input.size(); ++i)
                literalPrefix_[i + 1] = literalPrefix_[i] + tables::literalLengths[input[i]] + 1;
        }
    }

    bool ok() const { return finder_.ok() && (literalPrefix_ || !settings_.ascii); }

    std::size_t run(Step* steps) {
        std::size_t count = 0;
        const std::size_t n = in_.size();
        std::size_t pos = 0;
        Choice current = bestAt(0);
        while (pos < n) {
            if (current.length == 0) {
                steps[count++] = {1, 0};
                ++pos;
                if (pos < n) current = bestAt(pos);
                continue;
            }
            if (current.length < settings_.niceLength && pos + 1 < n) {
                // A literal first pays off when the copy one byte on saves more, counting what the
                // bytes it covers more (or fewer) would typically save in later copies.
                Choice next = bestAt(pos + 1);
                const int coverage = 1 + static_cast<int>(next.length) - static_cast<int>(current.length);
                if (4 * next.saved > 4 * current.saved + settings_.laterSavingQuarterBits * coverage) {
                    steps[count++] = {1, 0};
                    ++pos;
                    current = next;
                    continue;
                }
            }
            steps[count++] = {static_cast<std::uint16_t>(current.length), static_cast<std::uint16_t>(current.distance)};
            pos += current.length;
            current = pos < n ? bestAt(pos) : Choice{};
        }
        return count;
    }

private:
    struct Choice {
        unsigned length = 0;
        unsigned distance = 0;
        int saved = 0;
    };

    int literalSpan(std::size_t pos, unsigned length) const {
        if (!settings_.ascii) return static_cast<int>(9 * length);
        return static_cast<int>(literalPrefix_[pos + length] - literalPrefix_[pos]);
    }

    // The copy at pos that saves the most bits against literals, or none.
    Choice bestAt(std::size_t pos) {
        while (inserted_ < pos) finder_.insert(inserted_++);
        finder_.findAndInsert(pos, in_.size(), settings_.chainDepth, found_);
        ++inserted_;
        Choice best;
        for (const Candidate& m : found_) {
            int saved = literalSpan(pos, m.length) - static_cast<int>(copyBits(settings_.dictBits, m.length, m.distance));
            if (saved > best.saved) best = {m.length, m.distance, saved};
        }
        return best;
    }

    std::span<const std::uint8_t> in_;
    const ParseSettings& settings_;
    MatchFinder finder_;
    detail::Block<std::uint32_t> literalPrefix_;
    Candidates found_;
    std::size_t inserted_ = 0;
};

}  // namespace

bool parse(std::span<const std::uint8_t> input, const ParseSettings& settings, Step* steps, std::size_t& count) {
    count = 0;
    if (!settings.optimal) {
        LazyParser parser(input, settings);
        if (!parser.ok()) return false;
        count = parser.run(steps);
        return true;
    }
    MatchFinder finder(input, 1u << (settings.dictBits + 6));
    Block<Node> nodes(std::min(input.size(), blockSize) + 1);
    if (!finder.ok() || !nodes) return false;
    for (std::size_t start = 0; start < input.size(); start += blockSize) {
        parseBlock(input, start, std::min(input.size(), start + blockSize), settings, finder, nodes.data(), steps, count);
    }
    return true;
}

}  // namespace dcl::detail
