// The checksum trailer: CRC-32 against the published check value and the codec library's own CRC,
// the trailer's bytes, and the verdicts for intact, damaged and unsealed files of both kinds,
// signed and unsigned (signing done here as osslsigncode does it; the real tool is in sspack's tests).
#include "checksum_trailer.h"

#include <dcl.hpp>

#include <gtest/gtest.h>

#include <byte_order.h>
#include <signed_program.h>

#include <functional>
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
        // A fixed-seed linear congruential generator; the top byte is kept because the low bits of
        // such a generator repeat with short periods, so the sample is varied yet the same on
        // every run.
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

TEST(Crc32, MatchesTheCheckValueAndAnIndependentImplementationInAnyChunking)
{
    // 0xCBF43926 is CRC-32's check value for the nine ASCII digits, and a CRC of no bytes is 0.
    EXPECT_EQ(format::crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(format::crc32({}), 0u);
    const std::vector<std::uint8_t> data = sample(100003);
    // The codec library's CRC and this one differ by the final complement, so the complement of
    // its result is the expected value.
    const std::uint32_t expected = ~dcl::crc32(data);
    EXPECT_EQ(format::crc32(data), expected);
    // 100003 is not a multiple of 7, 4096 or 65536, so each chunking ends on a short piece that
    // min trims; with 7 the last update gets 1 byte, since 7 × 14286 is 100002.
    for (std::size_t chunk : {1u, 7u, 4096u, 65536u}) {
        format::Crc32 crc;
        for (std::size_t at = 0; at < data.size(); at += chunk)
            crc.update(std::span(data).subspan(at, std::min(chunk, data.size() - at)));
        EXPECT_EQ(crc.value(), expected) << chunk;
    }
}

// The first kind of trailer, as the packer wrote it before the signable kind.
void sealWhole(std::vector<std::uint8_t>& file)
{
    // This kind records the file's length and the CRC of every byte before the trailer, with no
    // field left out.
    const auto bytes = format::encodeTrailer({format::TrailerKind::whole, std::uint32_t(file.size()), format::crc32(file)});
    file.insert(file.end(), bytes.begin(), bytes.end());
}

using fixtures::certificateEntryAt;
using fixtures::kChecksumAt;
using fixtures::kOptionalAt;
using fixtures::kPeAt;
using fixtures::program;
using fixtures::signLikeOsslsigncode;

TEST(ChecksumTrailer, SealWritesMagicLengthAndCrcAfterTheBytes)
{
    std::vector<std::uint8_t> file = sample(1000);
    const std::vector<std::uint8_t> original = file;
    format::sealInstaller(file);
    // 1000 bytes plus the 16-byte trailer: 8 bytes of magic, the 4-byte length, then the 4-byte
    // CRC.
    ASSERT_EQ(file.size(), 1016u);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), file.begin()));
    const std::vector<std::uint8_t> expected = {'Z', 'Q', 'C', 'R', 'C', 'P', 'E', 0x1A, 0xE8, 0x03, 0, 0};
    // 0xE8, 0x03, 0, 0 is 1000 in little-endian order, the length of the bytes before the trailer.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 1000));
    // Not a program: no field is left out.
    const std::uint32_t crc = format::crc32(original);
    // The top byte is widened to 32 bits before its shift, because a byte above 0x7F shifted 24
    // places as an int would not fit.
    EXPECT_EQ(file[1012] | file[1013] << 8 | file[1014] << 16 | std::uint32_t(file[1015]) << 24, crc);
    EXPECT_EQ(format::checkIntegrity(file), format::Integrity::intact);

    // Sealing again replaces the trailer rather than sealing the old one in, of either kind.
    file[5] ^= 1;
    // The size stays 1016 and the verdict intact, so sealing stripped the old trailer and took the
    // CRC again over the changed byte.
    format::sealInstaller(file);
    EXPECT_EQ(file.size(), 1016u);
    EXPECT_EQ(format::checkIntegrity(file), format::Integrity::intact);
    std::vector<std::uint8_t> old = original;
    sealWhole(old);
    // Resealing a file that carries the first kind must give, byte for byte, what sealing the bare
    // bytes gives.
    format::sealInstaller(old);
    std::vector<std::uint8_t> fresh = original;
    format::sealInstaller(fresh);
    EXPECT_EQ(old, fresh) << "an old trailer replaced by the signable kind";
}

TEST(ChecksumTrailer, TheFirstKindStillReadsAsBefore)
{
    std::vector<std::uint8_t> file = sample(1000);
    sealWhole(file);
    // Only the magic differs from the signable kind; the length and CRC fields follow in the same
    // places.
    const std::vector<std::uint8_t> expected = {'Z', 'Q', 'C', 'R', 'C', '3', '2', 0x1A, 0xE8, 0x03, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 1000));
    // last<kTrailerSize> hands decodeTrailer exactly the final 16 bytes.
    const auto trailer = format::decodeTrailer(std::span(file).last<format::kTrailerSize>());
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->kind, format::TrailerKind::whole);
    EXPECT_EQ(format::checkIntegrity(file), format::Integrity::intact);

    // In a program the first kind covers the checksum field too: signing's changes are damage to it.
    std::vector<std::uint8_t> pe = program(false);
    sealWhole(pe);
    EXPECT_EQ(format::checkIntegrity(pe), format::Integrity::intact);
    pe[kChecksumAt] ^= 1;
    EXPECT_EQ(format::checkIntegrity(pe), format::Integrity::damaged);
}

TEST(ChecksumTrailer, VerdictsForEveryKindOfChange)
{
    std::vector<std::uint8_t> signable = sample(5000);
    format::sealInstaller(signable);
    std::vector<std::uint8_t> whole = sample(5000);
    sealWhole(whole);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        format::Integrity verdict;
    };
    // The trailer is the last 16 bytes, so size - 17 is the last covered byte, back() is the top
    // byte of the CRC and size - 8 the low byte of the recorded length. A cut or inserted byte
    // keeps a trailer at the end but no longer matches its length, so it reads as damaged; a byte
    // appended, or a trailer removed, leaves none at the end, which reads as unchecked.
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
    // Each case changes a fresh copy of both kinds, so every change starts from an intact file.
    for (const auto* sealed : {&signable, &whole}) {
        for (const Case& c : cases) {
            std::vector<std::uint8_t> file = *sealed;
            c.change(file);
            EXPECT_EQ(format::checkIntegrity(file), c.verdict) << c.what << (sealed == &whole ? " (first kind)" : "");
        }
    }
}

// The CRC of the signable kind, computed here from the bytes with the two fields cut out.
std::uint32_t crcWithout(const std::vector<std::uint8_t>& file, std::size_t covered, std::size_t checksumAt,
                         std::size_t entryAt)
{
    std::vector<std::uint8_t> kept;
    // Covered bytes are those before the trailer; the 4-byte checksum field and the 8-byte
    // certificate entry, offset then size, are skipped wherever they fall among them.
    for (std::size_t i = 0; i < covered; ++i)
        if (!(i >= checksumAt && i < checksumAt + 4) && !(i >= entryAt && i < entryAt + 8))
            kept.push_back(file[i]);
    return format::crc32(kept);
}

TEST(ChecksumTrailer, SignableKindLeavesOutWhatSigningChanges)
{
    for (const bool pe32Plus : {false, true}) {
        SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
        std::vector<std::uint8_t> file = program(pe32Plus);
        const std::size_t covered = file.size();
        format::sealInstaller(file);
        const auto trailer = format::decodeTrailer(std::span(file).last<format::kTrailerSize>());
        ASSERT_TRUE(trailer);
        EXPECT_EQ(trailer->crc, crcWithout(file, covered, kChecksumAt, certificateEntryAt(file)));
        // The two CRCs differing shows the fields are really left out, not just hashed along with
        // the rest.
        EXPECT_NE(trailer->crc, format::crc32(std::span(file).first(covered)));

        // Signing pads the file (here 3 bytes: 0x200 + 3013 + 16 is 5 short of a multiple of 8).
        std::vector<std::uint8_t> sizedOdd = program(pe32Plus, 3013);
        format::sealInstaller(sizedOdd);
        std::vector<std::uint8_t> signedOdd = sizedOdd;
        signLikeOsslsigncode(signedOdd);
        // Signing adds the padding and a 1400-byte certificate table, and the trailer must still
        // be found behind that padding.
        EXPECT_EQ(signedOdd.size() - sizedOdd.size(), 3 + 1400u);
        EXPECT_EQ(format::checkIntegrity(signedOdd), format::Integrity::intact);

        std::vector<std::uint8_t> signedFile = file;
        signLikeOsslsigncode(signedFile);
        ASSERT_EQ(signedFile.size(), file.size() + 1400) << "no padding needed";
        // With no padding the table starts right where the sealed file ended, so tableAt - 1 is
        // the last byte of the trailer's CRC.
        const std::size_t tableAt = file.size();
        struct Case {
            const char* what;
            std::function<void(std::vector<std::uint8_t>&)> change;
            format::Integrity verdict;
        };
        const std::size_t entryAt = certificateEntryAt(file);
        // The checksum field and the certificate table lie outside the covered bytes, so changes
        // there stay intact; the byte four past the checksum field is covered. A cut byte shifts
        // the table away from the offset the entry names, so that case reads as unchecked.
        const Case cases[] = {
            {"signed", [](auto&) {}, format::Integrity::intact},
            {"header checksum changed", [](auto& f) { f[kChecksumAt + 2] ^= 0x40; }, format::Integrity::intact},
            {"a byte of the certificate table flipped", [&](auto& f) { f[tableAt + 700] ^= 1; },
             format::Integrity::intact},
            {"a byte of the package flipped", [](auto& f) { f[0x200 + 1500] ^= 1; }, format::Integrity::damaged},
            {"a header byte beside the checksum flipped", [](auto& f) { f[kChecksumAt + 4] ^= 1; },
             format::Integrity::damaged},
            {"the trailer's CRC changed", [&](auto& f) { f[tableAt - 1] ^= 1; }, format::Integrity::damaged},
            // Then the entry names no table at the end, and the file reads as unsigned, whose last
            // bytes are the certificate's.
            {"the entry's offset changed", [&](auto& f) { f[entryAt] ^= 8; }, format::Integrity::unchecked},
            {"the entry's size changed", [&](auto& f) { f[entryAt + 4] ^= 1; }, format::Integrity::unchecked},
            {"a byte of the package cut", [](auto& f) { f.erase(f.begin() + 0x300); }, format::Integrity::unchecked},
        };
        for (const Case& c : cases) {
            std::vector<std::uint8_t> changed = signedFile;
            c.change(changed);
            EXPECT_EQ(format::checkIntegrity(changed), c.verdict) << c.what;
        }

        // The first kind of trailer is lost to signing, as it always was: the file is unchecked.
        std::vector<std::uint8_t> oldKind = program(pe32Plus);
        sealWhole(oldKind);
        // Signing appends the table after this trailer, so the trailer no longer fills the file's
        // last 16 bytes.
        signLikeOsslsigncode(oldKind);
        EXPECT_EQ(format::checkIntegrity(oldKind), format::Integrity::unchecked);
    }
}

TEST(ChecksumTrailer, SignedTrailerIsFoundOnlyWithinTheSigningPadding)
{
    // Up to seven bytes between trailer and table are taken as signing padding; from eight on no
    // trailer is found there, so the verdict is unchecked.
    for (std::size_t padding = 0; padding <= 9; ++padding) {
        std::vector<std::uint8_t> file = program(false, 3000);
        format::sealInstaller(file);
        file.insert(file.end(), padding, 0);
        // Signed without the tool's own padding, so that exactly these bytes lie between.
        const std::size_t tableAt = file.size();
        // A 64-byte table whose first 32-bit value is its own length; the directory entry is then
        // pointed at it, offset first and size second.
        std::vector<std::uint8_t> table(64, 0x5A);
        format::writeU32(table, 0, 64);
        file.insert(file.end(), table.begin(), table.end());
        format::writeU32(file, certificateEntryAt(file), std::uint32_t(tableAt));
        format::writeU32(file, certificateEntryAt(file) + 4, 64);
        EXPECT_EQ(format::checkIntegrity(file), padding <= 7 ? format::Integrity::intact : format::Integrity::unchecked)
            << padding;
        // With no padding there is no byte to change, and past seven the file already reads as
        // unchecked.
        if (padding > 0 && padding <= 7) {
            file[tableAt - 1] = 0x33; // the padding is not covered
            EXPECT_EQ(format::checkIntegrity(file), format::Integrity::intact) << padding;
        }
    }
}

TEST(SigningFields, ReadOnlyFromHeadersThatHoldThem)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        bool checksum;
        bool entry;
    };
    // The optional header's size sits at kPeAt + 20: 67 bytes stop short of the checksum field,
    // while 120 hold the checksum but not the certificate entry. A header broken in any way must
    // report the affected fields as absent, never at a wrong place.
    const Case cases[] = {
        {"PE32", [](auto&) {}, true, true},
        {"no MZ", [](auto& f) { f[1] = 'X'; }, false, false},
        {"PE header past the end", [](auto& f) { format::writeU32(f, 0x3C, 0xFFFFFFF0u); }, false, false},
        {"PE header in the last bytes", [](auto& f) { format::writeU32(f, 0x3C, std::uint32_t(f.size() - 10)); },
         false, false},
        {"no PE signature", [](auto& f) { f[kPeAt + 2] = 1; }, false, false},
        {"unknown optional header magic", [](auto& f) { f[kOptionalAt + 1] = 0x03; }, false, false},
        {"optional header too short for the checksum", [](auto& f) { f[kPeAt + 20] = 67, f[kPeAt + 21] = 0; }, false,
         false},
        {"optional header without the directory", [](auto& f) { f[kPeAt + 20] = 120, f[kPeAt + 21] = 0; }, true,
         false},
        {"four directories only", [](auto& f) { format::writeU32(f, kOptionalAt + 92, 4); }, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = program(false, 100);
        c.change(file);
        format::MemorySource source(file);
        const format::SigningFields fields = format::readSigningFields(source, file.size());
        EXPECT_EQ(fields.checksumAt.has_value(), c.checksum) << c.what;
        EXPECT_EQ(fields.certificateEntryAt.has_value(), c.entry) << c.what;
        // value_or turns an absent field into a pass, so these check only that a found field sits
        // at the fixture's position.
        EXPECT_EQ(fields.checksumAt.value_or(kChecksumAt), kChecksumAt) << c.what;
        EXPECT_EQ(fields.certificateEntryAt.value_or(certificateEntryAt(file)), certificateEntryAt(file)) << c.what;
    }

    // A table the entry names counts only when it ends the file and lies past the DOS header.
    format::SigningFields fields;
    fields.certificateEntryAt = 200;
    const struct {
        std::uint32_t offset, size;
        std::uint64_t fileSize;
        bool table;
    } tables[] = {
        {1000, 200, 1200, true}, {1000, 200, 1201, false}, {1000, 200, 1199, false},
        {1000, 7, 1007, false},  {63, 1137, 1200, false},  {0xFFFFFF00u, 0x200, 0x100000100ull, true},
    };
    // In the last case 0xFFFFFF00 + 0x200 is 0x100000100, past 32 bits, and it still must match
    // the 64-bit file size, so the end cannot be summed in 32 bits.
    for (const auto& t : tables) {
        fields.certificateOffset = t.offset;
        fields.certificateSize = t.size;
        EXPECT_EQ(format::certificateTable(fields, t.fileSize).has_value(), t.table) << t.offset << "+" << t.size;
    }
}

TEST(ChecksumTrailer, StreamingVerdictAgreesWithTheWholeFileInAnyChunking)
{
    std::vector<std::uint8_t> file = program(false, 300);
    format::sealInstaller(file);
    // The signing adds a 200-byte certificate table, which locateTrailer must report.
    signLikeOsslsigncode(file, 200);
    for (const bool damaged : {false, true}) {
        // The second pass flips a covered package byte once and expects damaged from both routes.
        if (damaged)
            file[0x200 + 10] ^= 4;
        format::MemorySource source(file);
        const format::TrailerPlacement placement = format::locateTrailer(source, file.size());
        ASSERT_TRUE(placement.certificates);
        EXPECT_EQ(placement.certificates->size, 200u);
        // A 1-byte chunk splits the skipped checksum and entry fields across several updates, so
        // CoveredCrc must cut them out piece by piece.
        for (std::size_t chunk : {1u, 3u, 100u, 4096u}) {
            format::CoveredCrc crc(placement);
            for (std::size_t at = 0; at < file.size(); at += chunk)
                crc.update(std::span(file).subspan(at, std::min(chunk, file.size() - at)));
            // The placement is found once up front and the CRC fed in pieces; judging the two
            // together must give what checkIntegrity gives for the whole buffer.
            const format::Integrity streamed = format::judgeIntegrity(placement, crc.value());
            EXPECT_EQ(streamed, format::checkIntegrity(file)) << chunk;
            EXPECT_EQ(streamed, damaged ? format::Integrity::damaged : format::Integrity::intact) << chunk;
        }
    }
}

} // namespace
