// Our streams against StormLib's, both directions, every dictionary size and literal mode.
#include "dcl.hpp"
#include "sample_data.hpp"
#include "storm_peer.hpp"

#include <gtest/gtest.h>

namespace {

struct Setting {
    dcl::LiteralMode literals;
    unsigned dictionarySize;
};

// Six settings: binary, then ascii, each with dictionaries of 1024, 2048 and 4096.
std::vector<Setting> settings() {
    std::vector<Setting> list;
    for (auto mode : {dcl::LiteralMode::binary, dcl::LiteralMode::ascii})
        for (unsigned dict : {1024u, 2048u, 4096u}) list.push_back({mode, dict});
    return list;
}

std::string describe(const Setting& s, const samples::Sample& sample, bool best) {
    return sample.name + ", " + (s.literals == dcl::LiteralMode::ascii ? "ascii" : "binary") + ", dictionary " +
           std::to_string(s.dictionarySize) + (best ? ", best" : "");
}

TEST(Interop, OurStreamsExplodeInStormLib) {
    for (const Setting& s : settings()) {
        for (const samples::Sample& sample : samples::all(s.dictionarySize)) {
            for (bool best : {false, true}) {
                SCOPED_TRACE(describe(s, sample, best));
                std::vector<std::uint8_t> stream = dcl::implodeBuffer(sample.data, {s.literals, s.dictionarySize, best});
                // Asserting first stops the test before the header bytes below are indexed.
                ASSERT_GE(stream.size(), 2u);
                // Header byte 0 holds the literal mode.
                EXPECT_EQ(stream[0], static_cast<unsigned>(s.literals));
                // Header byte 1 holds the dictionary's log2 minus 6, e.g. 4096 is 1 << 12, stored
                // as 6.
                EXPECT_EQ(1u << (stream[1] + 6), s.dictionarySize);
                peer::Exploded theirs = peer::explode(stream);
                // StormLib's explode reports success as 0.
                EXPECT_EQ(theirs.result, 0u);
                EXPECT_TRUE(theirs.data == sample.data);
            }
        }
    }
}

TEST(Interop, StormLibStreamsExplodeInOurs) {
    for (const Setting& s : settings()) {
        for (const samples::Sample& sample : samples::all(s.dictionarySize)) {
            SCOPED_TRACE(describe(s, sample, false));
            std::vector<std::uint8_t> stream =
                peer::implode(sample.data, static_cast<unsigned>(s.literals), s.dictionarySize);
            std::vector<std::uint8_t> ours;
            EXPECT_EQ(dcl::explodeBuffer(stream, ours), dcl::result::ok);
            EXPECT_TRUE(ours == sample.data);
        }
    }
}

// StormLib refuses any stream of 4 bytes or fewer, including the one it writes for an empty input;
// ours is padded so that StormLib reads it (checked above) and still expands to nothing.
TEST(Interop, EmptyInputStreamIsReadableByStormLib) {
    // StormLib's explode rejects the stream it wrote for empty input with result 3.
    std::vector<std::uint8_t> theirs = peer::implode({}, 0, 4096);
    EXPECT_EQ(peer::explode(theirs).result, 3u) << "StormLib accepts short streams now; the padding may go";
    std::vector<std::uint8_t> ours = dcl::implodeBuffer({});
    EXPECT_EQ(ours.size(), 5u);
    // The two streams must agree on StormLib's bytes, with our padding following them.
    EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin()));
}

}  // namespace
