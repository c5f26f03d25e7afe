// The packer's choice of implosion: literal coding tried both ways unless one is asked for, the
// asked dictionary, and never a larger stream than the codec's plain settings give.
#include "storm_explode.h"
#include "test_files.h"

#include <codec.h>
#include <dcl.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace testing_sspack;

std::vector<std::uint8_t> englishText()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "The screen saver shows the ocean at night; line " + std::to_string(i * 7919 % 1000) +
                " of the readme, with its words spread over the page.\r\n";
    return textBytes(text);
}

// Random bytes, each block of them twice: copies to find, and literals all over the byte range.
std::vector<std::uint8_t> binaryData()
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const std::vector<std::uint8_t> block = noise(700, seed);
        bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

TEST(Implosion, TakesTheSmallerCodingUnlessOneIsAskedFor)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> content;
        std::optional<dcl::LiteralMode> asked;
        unsigned dictionary;
        std::uint8_t literalByte;    // stream header: 0 binary, 1 ASCII literals
        std::uint8_t dictionaryByte; // 4, 5, 6 for 1024, 2048, 4096
    };
    const Case cases[] = {
        {"text, either coding", englishText(), std::nullopt, 4096, 1, 6},
        {"binary data, either coding", binaryData(), std::nullopt, 4096, 0, 6},
        {"text, binary asked for", englishText(), dcl::LiteralMode::binary, 4096, 0, 6},
        {"binary data, ASCII asked for", binaryData(), dcl::LiteralMode::ascii, 2048, 1, 5},
        {"text, small dictionary", englishText(), std::nullopt, 1024, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sspack::StoredData stored =
            sspack::storeData(c.content, sspack::CompressChoice::always, {c.dictionary, c.asked});
        ASSERT_TRUE(stored.compressed);
        ASSERT_GE(stored.bytes.size(), 2u);
        EXPECT_EQ(stored.bytes[0], c.literalByte);
        EXPECT_EQ(stored.bytes[1], c.dictionaryByte);
        const StormResult expanded = stormExplode(stored.bytes);
        EXPECT_EQ(expanded.code, 0u);
        EXPECT_EQ(expanded.bytes, c.content);
        // The slow search never loses to the plain one in the same coding.
        const auto mode = static_cast<dcl::LiteralMode>(c.literalByte);
        EXPECT_LE(stored.bytes.size(), dcl::implodeBuffer(c.content, {mode, c.dictionary, false}).size());
    }
}

TEST(Implosion, ChosenCodingIsNoLargerThanEitherPlainOne)
{
    for (const auto& content : {englishText(), binaryData(), repetitive(20000, 3)}) {
        const sspack::StoredData stored = sspack::storeData(content, sspack::CompressChoice::always, {});
        for (const dcl::LiteralMode mode : {dcl::LiteralMode::binary, dcl::LiteralMode::ascii})
            EXPECT_LE(stored.bytes.size(), dcl::implodeBuffer(content, {mode, 4096, false}).size());
    }
}

} // namespace
