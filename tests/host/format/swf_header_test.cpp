// Movie signatures and the accepted format versions, on the bytes real movie headers carry.
#include "swf_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using format::SwfVersionCheck;

TEST(SwfHeader, SignaturesAreExactAndCaseSensitive)
{
    // Only the two uppercase three-byte signatures pass; lowercase, other file headers, a shorter
    // or longer string and the empty string all fail.
    EXPECT_TRUE(format::isSwfSignature("FWS"));
    EXPECT_TRUE(format::isSwfSignature("CWS"));
    for (const char* other : {"fws", "cws", "ZWS", "GIF", "BM6", "FW", "FWSX", "", "\xff\xd8\xff"})
        EXPECT_FALSE(format::isSwfSignature(other)) << other;
    // The explicit length keeps the embedded zero byte, so this is a three-byte string whose first
    // two letters match, and it must still be refused.
    EXPECT_FALSE(format::isSwfSignature(std::string("FW\0", 3)));
}

TEST(SwfHeader, VersionsThreeToEightAreAccepted)
{
    // The rows sit on the edges of the range: 2 is the last too old, 3 and 8 bound the accepted
    // range, 9 is the first too new, and 255 is the largest byte.
    const struct {
        unsigned version;
        SwfVersionCheck expected;
    } cases[] = {
        {0, SwfVersionCheck::tooOld}, {1, SwfVersionCheck::tooOld}, {2, SwfVersionCheck::tooOld},
        {3, SwfVersionCheck::accepted}, {6, SwfVersionCheck::accepted}, {8, SwfVersionCheck::accepted},
        {9, SwfVersionCheck::tooNew}, {10, SwfVersionCheck::tooNew}, {255, SwfVersionCheck::tooNew},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format::checkSwfVersion(static_cast<std::uint8_t>(c.version)), c.expected) << c.version;
}

} // namespace
