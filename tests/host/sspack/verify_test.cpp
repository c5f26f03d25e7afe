// The verifier: valid files pass, each fault is reported where it is, and malformed files of every
// kind give findings, never a crash.
#include "test_files.h"

#include <checksum_trailer.h>
#include <datafile_writer.h>
#include <package_writer.h>
#include <verifier.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace testing_sspack;

// Tests the installer and data-file verifier against packages the packer builds. An untouched
// build must give no findings, and each targeted edit must give a fault at the place it names.
// Changed bytes must be caught by the checksum trailer, and truncated or randomly mutated files
// must yield findings rather than crash. dump renders findings as text for failure messages, and
// faultAbout searches them by severity, place and wording. editEntry rewrites one table entry
// through decodeEntry and encodeEntry. dataFileWithTwoMembers gives slot 8 a data file with a
// compressed and a stored member.
std::string dump(const format::Findings& findings)
{
    std::string out;
    for (const format::Finding& f : findings.items())
        out += (f.severity == format::Severity::fault ? "fault " : "note ") + f.where + ": " + f.what + "\n";
    return out;
}

bool faultAbout(const format::Findings& findings, const std::string& where, const std::string& text)
{
    // An empty text matches any fault at that place, because find("") returns 0.
    for (const format::Finding& f : findings.items())
        if (f.severity == format::Severity::fault && f.where == where && f.what.find(text) != std::string::npos)
            return true;
    return false;
}

// Rewrites one entry of a built installer in place.
void editEntry(std::vector<std::uint8_t>& file, std::size_t offset, std::size_t slot,
               const std::function<void(format::PackageEntry&)>& edit)
{
    // The table starts right after the stub at offset, so the entry is found after the header at
    // slot times the entry size.
    const std::size_t at = offset + format::kHeaderSize + slot * format::kEntrySize;
    // The entry is decoded into a copy, edited, and then encoded back over the same bytes, so
    // fields the edit leaves alone are written back unchanged.
    format::PackageEntry entry = format::decodeEntry(std::span(file).subspan(at).first<format::kEntrySize>());
    edit(entry);
    const auto bytes = format::encodeEntry(entry);
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

std::vector<std::uint8_t> dataFileWithTwoMembers(std::int32_t installerMode = 8)
{
    sspack::DataFileInput data;
    data.header.setInstallerMode(installerMode);
    // The first member is always compressed and the second is never compressed. This gives the
    // verifier one of each, and the second has a name with a folder.
    data.members.push_back({"movie.swf", repetitive(3000, 4), sspack::CompressChoice::always, false, 0});
    data.members.push_back({"pics\\a.jpg", noise(300, 5), sspack::CompressChoice::never, false, 0});
    return sspack::buildDataFile(data);
}

TEST(Verify, BuiltInstallerPasses)
{
    sspack::PackageInput input = sampleInput();
    // Slot 8 is replaced so the data file has two members instead of sampleInput's one.
    input.slots[8]->content = dataFileWithTwoMembers();
    const format::Findings findings = sspack::verifyInstaller(sspack::buildInstaller(input), std::nullopt);
    EXPECT_TRUE(findings.items().empty()) << dump(findings);
}

TEST(Verify, ReportsEachFaultWhereItIs)
{
    const sspack::PackageInput base = [] {
        sspack::PackageInput input = sampleInput();
        input.slots[8]->content = dataFileWithTwoMembers();
        return input;
    }();
    // The stub comes first in the built installer, so its size is where the package begins.
    const std::size_t offset = base.stub.size();
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> breakIt;
        const char* where;
        const char* text;
    };
    // Each case breaks a fresh build in one way and names the place and the wording its fault must
    // carry. The stub-offset case flips a bit in byte 316, inside the offset block that stubBytes
    // copies at 300. Dropping the trailer plus one byte is expected to be reported at slot 10's
    // end.
    const Case cases[] = {
        {"expanded size too large", [&](auto& f) { editEntry(f, offset, 6, [](auto& e) { e.expandedSize += 10; }); },
         "slot 6", "not the recorded"},
        {"expanded size too small", [&](auto& f) { editEntry(f, offset, 9, [](auto& e) { e.expandedSize -= 1; }); },
         "slot 9", "more than the recorded"},
        {"damaged stream",
         [&](auto& f) {
             editEntry(f, offset, 6, [&](auto& e) {
                 // Every byte from start + 2 through end inclusive becomes 0xFF, so the first two
                 // bytes are left as built. The edit lambda leaves the entry itself unchanged, so
                 // only the stream is damaged.
                 for (std::int32_t i = e.start + 2; i <= e.end; ++i)
                     f[std::size_t(i)] = 0xFF;
             });
         },
         "slot 6", ""},
        {"stream header damaged",
         [&](auto& f) { editEntry(f, offset, 6, [&](auto& e) { f[std::size_t(e.start) + 1] = 9; }); }, "slot 6",
         "damaged"},
        {"stub offset disagrees", [&](auto& f) { f[300 + 16] ^= 1; }, "package", "is wrong"},
        {"end past the file", [&](auto& f) { f.resize(f.size() - format::kTrailerSize - 1); }, "slot 10",
         "outside the file"},
    };
    for (const Case& c : cases) {
        // Each case gets its own build, so a finding can only come from its own edit.
        std::vector<std::uint8_t> file = sspack::buildInstaller(base);
        c.breakIt(file);
        const format::Findings findings = sspack::verifyInstaller(file, std::nullopt);
        EXPECT_TRUE(faultAbout(findings, c.where, c.text)) << c.what << ":\n" << dump(findings);
    }
}

// A byte changed anywhere the entry table does not look (inside a stored or a compressed entry,
// in the stub) is caught by the checksum trailer alone; no trailer is only a note.
TEST(Verify, ChecksumTrailerCatchesChangedBytes)
{
    sspack::PackageInput input = sampleInput();
    input.slots[8]->content = dataFileWithTwoMembers();
    // Stored, the data file appears byte for byte at slot 8's start, so member offsets within it
    // translate directly.
    input.slots[8]->compress = sspack::CompressChoice::never;
    const std::vector<std::uint8_t> built = sspack::buildInstaller(input);
    const std::size_t offset = input.stub.size();
    auto extent = [&](std::size_t slot) {
        const std::size_t at = offset + format::kHeaderSize + slot * format::kEntrySize;
        // The fields at 256 and 260 of an entry are read as its start and end. The end is
        // inclusive, which is why extent(6).second is the engine's last byte.
        return std::pair{std::size_t(le32(built, at + 256)), std::size_t(le32(built, at + 260))};
    };
    const std::vector<std::uint8_t> dataFile = dataFileWithTwoMembers();
    // Member records are read as starting at 1240 and 264 bytes long. The field at 260 of the
    // second record is taken as where member 2 begins, and kMemberHeaderSize is added to land in
    // its content.
    const std::size_t member2 = std::size_t(le32(dataFile, 1240 + 264 + 260)) + format::kMemberHeaderSize;
    const std::pair<const char*, std::size_t> places[] = {
        {"stored member inside the stored data file", extent(8).first + member2 + 5},
        {"compressed engine, last byte", extent(6).second},
        {"stub", 40},
        {"trailer's own CRC", built.size() - 1},
    };
    for (const auto& [what, at] : places) {
        std::vector<std::uint8_t> file = built;
        ASSERT_LT(at, file.size()) << what;
        // Flipping one bit is enough for the trailer to no longer match.
        file[at] ^= 0x20;
        const format::Findings findings = sspack::verifyInstaller(file, std::nullopt);
        EXPECT_TRUE(faultAbout(findings, "file", "changed or damaged")) << what << ":\n" << dump(findings);
    }

    // Cutting the trailer off leaves an installer whose only difference is a note that no checksum
    // trailer is present.
    std::vector<std::uint8_t> unsealed(built.begin(), built.end() - format::kTrailerSize);
    const format::Findings plain = sspack::verifyInstaller(unsealed, std::nullopt);
    EXPECT_FALSE(plain.hasFaults()) << dump(plain);
    // The note must be present in the dump: find must not return npos.
    EXPECT_FALSE(dump(plain).find("note file: no checksum trailer") == std::string::npos) << dump(plain);
}

TEST(Verify, LooksInsideTheDataFile)
{
    sspack::PackageInput input = sampleInput();
    std::vector<std::uint8_t> data = dataFileWithTwoMembers();
    const std::string evil = "..\\..\\a.jpg";
    // The name at offset 2 of member 2's record is overwritten with a path that climbs out of its
    // folder, then terminated. The old name "pics\\a.jpg" is one character shorter, so nothing of
    // it is left after the terminator.
    std::copy(evil.begin(), evil.end(), data.begin() + 1240 + 264 + 2);
    data[1240 + 264 + 2 + evil.size()] = 0;
    const std::size_t member1 = std::size_t(le32(data, 1240 + 260));
    // Only this byte is incremented.
    data[member1 + 8] += 1; // member 1's expandedSize one too large
    input.slots[8]->content = data;
    // Kept stored so the edited bytes reach the installer exactly as written.
    input.slots[8]->compress = sspack::CompressChoice::never;
    const format::Findings findings = sspack::verifyInstaller(sspack::buildInstaller(input), std::nullopt);
    EXPECT_TRUE(faultAbout(findings, "slot 8 data file, member 2", "..")) << dump(findings);
    EXPECT_TRUE(faultAbout(findings, "slot 8 data file, member 1", "not the recorded")) << dump(findings);
}

TEST(Verify, MovieCopyNeedsTheSplashAsInstallerSwf)
{
    sspack::PackageInput input = sampleInput();
    // Mode 3 with a data file of the same installer mode requires slot 3 to be named
    // installer.swf. The first build uses another name and must fault on member 1.
    input.header.mode = 3;
    input.slots[8]->content = dataFileWithTwoMembers(3);
    input.slots[3]->name = "splash.swf";
    const format::Findings wrong = sspack::verifyInstaller(sspack::buildInstaller(input), std::nullopt);
    EXPECT_TRUE(faultAbout(wrong, "slot 8 data file, member 1", "installer.swf")) << dump(wrong);
    input.slots[3]->name = "installer.swf";
    const format::Findings right = sspack::verifyInstaller(sspack::buildInstaller(input), std::nullopt);
    EXPECT_FALSE(right.hasFaults()) << dump(right);
}

TEST(Verify, PackageOffsetProblems)
{
    std::vector<std::uint8_t> stubOnly = stubBytes();
    // A stub with nothing after it must be reported as having no package.
    EXPECT_TRUE(faultAbout(sspack::verifyInstaller(stubOnly, std::nullopt), "package", "no package was appended"));
    const std::vector<std::uint8_t> file = sspack::buildInstaller(sampleInput());
    // An explicit offset of 0xFFFFFFFF must give the "fewer than 3152" finding.
    EXPECT_TRUE(faultAbout(sspack::verifyInstaller(file, 0xFFFFFFFFu), "package", "fewer than 3152"));
    // Without a marker the table that describes the program before it is found.
    std::vector<std::uint8_t> unmarked = file;
    // The 16 bytes where stubBytes placed the offset block are cleared. Resealing then makes the
    // trailer match again, so the cleared marker is the only difference.
    std::fill(unmarked.begin() + 300, unmarked.begin() + 316, 0);
    format::sealInstaller(unmarked);
    const format::Findings findings = sspack::verifyInstaller(unmarked, std::nullopt);
    EXPECT_FALSE(findings.hasFaults()) << dump(findings);
}

TEST(Verify, TruncatedAndMutatedFilesNeverCrash)
{
    sspack::PackageInput input = sampleInput();
    input.slots[8]->content = dataFileWithTwoMembers();
    const std::vector<std::uint8_t> file = sspack::buildInstaller(input);
    std::size_t faulty = 0;
    std::size_t runs = 0;
    std::string clean;
    // Lengths run from 0 in steps of 97, and each cut is verified on its own.
    for (std::size_t length = 0; length < file.size(); length += 97) {
        // Cut inside its trailer, it is a whole installer without one, a few bytes appended: no fault.
        if (length >= file.size() - format::kTrailerSize)
            continue;
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const format::Findings findings = sspack::verifyInstaller(cut, std::nullopt);
        // The bool adds 0 or 1, so faulty counts the cuts that produced a fault.
        faulty += findings.hasFaults();
        if (!findings.hasFaults())
            clean += " " + std::to_string(length) + ":" + dump(findings);
        ++runs;
    }
    // The failure message lists each cut that gave no fault, with its findings.
    EXPECT_EQ(faulty, runs) << "every truncated installer of " << file.size() << " bytes has a fault; without one:" << clean;

    // A linear congruential generator with a fixed seed, so the same 400 mutations are made on
    // every run.
    std::uint32_t x = 12345;
    const std::size_t tableStart = input.stub.size();
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> mutated = file;
        for (int flips = 0; flips < 4; ++flips) {
            x = x * 1664525u + 1013904223u;
            // Mostly the table, where the structure lives; sometimes the data.
            const std::size_t span = (x & 3) ? format::kTableBlockSize : mutated.size() - tableStart;
            // Bits from 8 up choose the position and bits from 3 give the new byte value.
            mutated[tableStart + (x >> 8) % span] = static_cast<std::uint8_t>(x >> 3);
        }
        // The findings are discarded: these rounds only check that both verifiers return.
        // verifyDataFile is also given the installer, as input that is malformed for it.
        sspack::verifyInstaller(mutated, std::nullopt);
        sspack::verifyDataFile(mutated);
    }

    const std::vector<std::uint8_t> data = dataFileWithTwoMembers();
    // Every proper prefix of the data file, including the empty one, taken in steps of 7 bytes,
    // must give at least one fault.
    for (std::size_t length = 0; length < data.size(); length += 7) {
        const std::vector<std::uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(sspack::verifyDataFile(cut).hasFaults()) << length;
    }
}

} // namespace
