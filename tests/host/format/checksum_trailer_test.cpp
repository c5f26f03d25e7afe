// The checksum trailer: CRC-32 against the published check value and the codec library's own CRC,
// the trailer's bytes, and the verdicts for intact, damaged and unsealed files.
#include "checksum_trailer.h"

#include <dcl.hpp>

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> sample(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 7;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

TEST(Crc32, MatchesTheCheckValueAndAnIndependentImplementationInAnyChunking)
{
    EXPECT_EQ(format::crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(format::crc32({}), 0u);
    const std::vector<std::uint8_t> data = sample(100003);
    const std::uint32_t expected = ~dcl::crc32(data);
    EXPECT_EQ(format::crc32(data), expected);
    for (std::size_t chunk : {1u, 7u, 4096u, 65536u}) {
        format::Crc32 crc;
        for (std::size_t at = 0; at < data.size(); at += chunk)
            crc.update(std::span(data).subspan(at, std::min(chunk, data.size() - at)));
        EXPECT_EQ(crc.value(), expected) << chunk;
    }
}

TEST(ChecksumTrailer, SealWritesMagicLengthAndCrcAfterTheBytes)
{
    std::vector<std::uint8_t> file = sample(1000);
    const std::vector<std::uint8_t> original = file;
    format::sealInstaller(file);
    ASSERT_EQ(file.size(), 1016u);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), file.begin()));
    const std::vector<std::uint8_t> expected = {'Z', 'Q', 'C', 'R', 'C', '3', '2', 0x1A, 0xE8, 0x03, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 1000));
    const std::uint32_t crc = format::crc32(original);
    EXPECT_EQ(file[1012] | file[1013] << 8 | file[1014] << 16 | std::uint32_t(file[1015]) << 24, crc);
    EXPECT_EQ(format::checkIntegrity(file), format::Integrity::intact);

    // Sealing again replaces the trailer rather than sealing the old one in.
    file[5] ^= 1;
    format::sealInstaller(file);
    EXPECT_EQ(file.size(), 1016u);
    EXPECT_EQ(format::checkIntegrity(file), format::Integrity::intact);
}

TEST(ChecksumTrailer, VerdictsForEveryKindOfChange)
{
    std::vector<std::uint8_t> sealed = sample(5000);
    format::sealInstaller(sealed);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        format::Integrity verdict;
    };
    const Case cases[] = {
        {"untouched", [](auto&) {}, format::Integrity::intact},
        {"first byte flipped", [](auto& f) { f[0] ^= 0x80; }, format::Integrity::damaged},
        {"last covered byte flipped", [](auto& f) { f[f.size() - 17] ^= 1; }, format::Integrity::damaged},
        {"recorded CRC changed", [](auto& f) { f.back() ^= 1; }, format::Integrity::damaged},
        {"recorded length changed", [](auto& f) { f[f.size() - 8] ^= 1; }, format::Integrity::damaged},
        {"a byte cut before the trailer", [](auto& f) { f.erase(f.begin() + 100); }, format::Integrity::damaged},
        {"a byte inserted before the trailer", [](auto& f) { f.insert(f.begin() + 100, 0); },
         format::Integrity::damaged},
        {"something appended after it", [](auto& f) { f.push_back(0); }, format::Integrity::unchecked},
        {"trailer cut off", [](auto& f) { f.resize(f.size() - 16); }, format::Integrity::unchecked},
        {"shorter than a trailer", [](auto& f) { f.resize(15); }, format::Integrity::unchecked},
        {"empty", [](auto& f) { f.clear(); }, format::Integrity::unchecked},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = sealed;
        c.change(file);
        EXPECT_EQ(format::checkIntegrity(file), c.verdict) << c.what;
    }
}

TEST(ChecksumTrailer, StreamingVerdictAgreesWithTheWholeFile)
{
    std::vector<std::uint8_t> file = sample(300);
    format::sealInstaller(file);
    file[10] ^= 4;
    for (const bool damaged : {true, false}) {
        if (!damaged)
            format::sealInstaller(file);
        const std::size_t covered = file.size() - format::kTrailerSize;
        const format::Integrity streamed = format::judgeIntegrity(
            std::span(file).last<format::kTrailerSize>(), file.size(), format::crc32(std::span(file).first(covered)));
        EXPECT_EQ(streamed, format::checkIntegrity(file));
        EXPECT_EQ(streamed, damaged ? format::Integrity::damaged : format::Integrity::intact);
    }
}

} // namespace
