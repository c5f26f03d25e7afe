// The installer's copy of itself into the work directory, judged by its checksum trailer on the
// way: the copy is always byte for byte, and the verdict matches the file whatever its size against
// the copy's 64 KiB buffer, wherever a byte was changed, and however short the file, signed or not.
#include "checksum_trailer.h"
#include "package/installer_copy.h"
#include "signed_program.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using format::Integrity;

constexpr std::size_t kBuffer = 64 * 1024; // the copy's read size

Bytes randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes sealed(Bytes bytes)
{
    bytes.resize(bytes.size() + format::kTrailerSize);
    format::sealInstaller(bytes);
    return bytes;
}

const char* name(Integrity verdict)
{
    switch (verdict) {
    case Integrity::unchecked:
        return "unchecked";
    case Integrity::intact:
        return "intact";
    case Integrity::damaged:
        return "damaged";
    }
    return "?";
}

class InstallerCopy : public ::testing::Test {
protected:
    winsys_test::ScratchDir dir;
    const std::string from = dir / "installer.exe";
    const std::string to = dir / "temp.dat";

    // Copies bytes through the function under test; the copy must equal them whatever the verdict,
    // and nobody else may write it while the verdict keeps it open.
    Integrity copy(const Bytes& bytes)
    {
        winsys_test::writeFile(from, std::string(bytes.begin(), bytes.end()));
        package::CopyVerdict verdict = package::copyCheckingIntegrity(from, to);
        EXPECT_EQ(verdict.error, 0);
        EXPECT_TRUE(verdict.copy) << "the copy was not kept open";
        EXPECT_EQ(openForWritingError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        verdict.copy.reset();
        EXPECT_EQ(winsys_test::readFile(to), std::string(bytes.begin(), bytes.end())) << "the copy differs";
        return verdict.integrity;
    }

    // The error of another program's opening the copy for writing; 0 when it could.
    DWORD openForWritingError() const
    {
        HANDLE file = CreateFileA(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return GetLastError();
        CloseHandle(file);
        return 0;
    }
};

// Sizes around the buffer: smaller, one short, exact, one over, trailer split across two reads,
// several buffers and a bit.
TEST_F(InstallerCopy, VerdictHoldsForEverySizeAgainstTheBuffer)
{
    const std::size_t sizes[] = {100, kBuffer - format::kTrailerSize - 1, kBuffer - format::kTrailerSize,
                                 kBuffer - 1, kBuffer, kBuffer + 1, kBuffer - 8, 3 * kBuffer + 17, 3 * kBuffer};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        const Bytes body = randomBytes(size - format::kTrailerSize, static_cast<unsigned>(size));
        EXPECT_STREQ(name(copy(sealed(body))), "intact");
        Bytes plain = randomBytes(size, static_cast<unsigned>(size) + 1);
        EXPECT_STREQ(name(copy(plain)), "unchecked") << "no trailer";
    }
}

// One changed byte: first, at either side of a buffer boundary, the last one covered, and in the
// trailer's length and CRC fields.
TEST_F(InstallerCopy, ChangedByteAnywhereIsDamage)
{
    const Bytes good = sealed(randomBytes(2 * kBuffer + 1000, 7));
    const std::size_t trailer = good.size() - format::kTrailerSize;
    const std::size_t places[] = {0, kBuffer - 1, kBuffer, 2 * kBuffer, trailer - 1, trailer + 8, trailer + 15};
    for (const std::size_t at : places) {
        SCOPED_TRACE("byte " + std::to_string(at));
        Bytes changed = good;
        changed[at] ^= 0x01;
        EXPECT_STREQ(name(copy(changed)), "damaged");
    }
    EXPECT_STREQ(name(copy(good)), "intact");
}

// Files shorter than a trailer cannot hold one; a trailer over an empty body is still checked; a
// file cut short or grown keeps a trailer that no longer matches.
TEST_F(InstallerCopy, ShortCutAndGrownFiles)
{
    struct Case {
        const char* label;
        Bytes bytes;
        Integrity expected;
    };
    const Bytes good = sealed(randomBytes(kBuffer + 300, 9));
    Bytes cut = good;
    cut.erase(cut.begin() + 10, cut.begin() + 20);
    Bytes grown = good;
    grown.insert(grown.begin() + 10, 5, 0xAA);
    Bytes badEmpty = sealed({});
    badEmpty[12] ^= 0xFF;
    const Case cases[] = {
        {"empty file", {}, Integrity::unchecked},
        {"one byte", {0x5A}, Integrity::unchecked},
        {"one byte short of a trailer", Bytes(good.end() - 15, good.end()), Integrity::unchecked},
        {"only a trailer, over nothing", sealed({}), Integrity::intact},
        {"only a trailer, wrong CRC", badEmpty, Integrity::damaged},
        {"ten bytes cut from the middle", cut, Integrity::damaged},
        {"five bytes put in", grown, Integrity::damaged},
        {"the trailer's magic changed", [&] { Bytes b = good; b[good.size() - 16] ^= 0x20; return b; }(),
         Integrity::unchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(name(copy(c.bytes)), name(c.expected));
    }
}

// A signed program: the trailer before the certificate table is found with a few reads, and the
// copy's one pass leaves out what signing changed, with the table across a buffer boundary.
TEST_F(InstallerCopy, SignedProgramIsCheckedBeforeItsCertificateTable)
{
    Bytes program = fixtures::program(false, kBuffer - 3000);
    format::sealInstaller(program);
    Bytes good = program;
    fixtures::signLikeOsslsigncode(good, 6000);
    ASSERT_LT(program.size(), kBuffer);
    ASSERT_GT(good.size(), kBuffer);
    const std::size_t tableAt = good.size() - 6000;
    struct Case {
        const char* label;
        std::size_t at;
        Integrity expected;
    };
    const Case cases[] = {
        {"a byte of the package", fixtures::kHeadersSize + 100, Integrity::damaged},
        {"the last byte before the trailer", program.size() - format::kTrailerSize - 1, Integrity::damaged},
        {"the header checksum", fixtures::kChecksumAt + 1, Integrity::intact},
        {"a byte of the certificate table, past the buffer", kBuffer + 10, Integrity::intact},
        {"the certificate table's last byte", good.size() - 1, Integrity::intact},
        {"the certificate table's first byte", tableAt, Integrity::intact},
    };
    EXPECT_STREQ(name(copy(good)), "intact");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes changed = good;
        changed[c.at] ^= 0x04;
        EXPECT_STREQ(name(copy(changed)), name(c.expected));
    }
}

// Installers packed before the signable kind end with the first kind: still checked, as before.
TEST_F(InstallerCopy, FirstKindTrailerIsStillChecked)
{
    Bytes old = fixtures::program(false, kBuffer);
    const auto trailer = format::encodeTrailer(
        {format::TrailerKind::whole, static_cast<std::uint32_t>(old.size()), format::crc32(old)});
    old.insert(old.end(), trailer.begin(), trailer.end());
    EXPECT_STREQ(name(copy(old)), "intact");
    Bytes changed = old;
    changed[fixtures::kChecksumAt] ^= 0x01; // covered by the first kind
    EXPECT_STREQ(name(copy(changed)), "damaged");
    changed = old;
    changed[kBuffer + 5] ^= 0x01;
    EXPECT_STREQ(name(copy(changed)), "damaged");
}

TEST_F(InstallerCopy, MissingSourceIsTheSystemError)
{
    EXPECT_EQ(package::copyCheckingIntegrity(dir / "no such installer.exe", to).error, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(winsys_test::exists(to)) << "a copy was started from nothing";
}

} // namespace
