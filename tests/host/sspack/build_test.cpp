// Installers built by the packer, read back with raw offsets (not the format library) and with
// StormLib's explode as the independent expander.
#include "storm_explode.h"
#include "test_files.h"

#include <dcl.hpp>
#include <package_writer.h>
#include <tool_error.h>

#include <gtest/gtest.h>

namespace {

using namespace testing_sspack;

// Size of the table in front of the first extent: a 72-byte header plus 11 slot records of 280
// bytes, 72 + 11 × 280 = 3152.
constexpr std::size_t kTable = 3152;

// One 280-byte slot record decoded field by field into plain integers, so the test checks the byte
// layout itself and not the format library's types.
struct RawEntry {
    std::string name;
    std::int32_t start, end, kind, compressedSize, expandedSize;
    std::uint8_t compressed;
};

// Reads record `slot` of the package that starts at packageOffset. The name is a length byte
// followed by that many characters, the integers sit at fixed offsets 256 to 276 read by le32, and
// the compressed flag is the single byte at 268. For slot 2 of a package at 700 the record starts
// at 700 + 72 + 2 × 280 = 1332.
RawEntry rawEntry(const std::vector<std::uint8_t>& file, std::size_t packageOffset, std::size_t slot)
{
    const std::size_t at = packageOffset + 72 + slot * 280;
    RawEntry e;
    e.name.assign(file.begin() + at + 1, file.begin() + at + 1 + file[at]);
    e.start = le32(file, at + 256);
    e.end = le32(file, at + 260);
    e.kind = le32(file, at + 264);
    e.compressed = file[at + 268];
    e.compressedSize = le32(file, at + 272);
    e.expandedSize = le32(file, at + 276);
    return e;
}

TEST(Build, LayoutMatchesTheFormatByteForByte)
{
    const sspack::PackageInput input = sampleInput();
    const std::vector<std::uint8_t> file = sspack::buildInstaller(input);
    // The package is appended right after the stub, so the stub's size is also the offset the stub
    // must carry.
    const std::size_t offset = input.stub.size();

    // The stub comes first, unchanged except for the patched offset after the marker.
    EXPECT_EQ(le32(file, 300 + 16), static_cast<std::int32_t>(offset));
    // Every stub byte must survive except the four at 316 to 319, which hold the offset written
    // after the 16-byte marker at 300.
    for (std::size_t i = 0; i < offset; ++i) {
        if (i < 316 || i >= 320) {
            ASSERT_EQ(file[i], input.stub[i]) << "stub byte " << i;
        }
    }

    // Header bytes.
    const std::uint8_t header[] = {8, 1, 1, 0, 1, 1};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(file[offset + i], header[i]) << "header byte " << i;
    // The title is read as a terminated string starting at header byte 6.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[offset + 6])), "Ocean Dreams");
    EXPECT_EQ(file[offset + 69], 0);

    // Slot 0 describes the stub.
    const RawEntry self = rawEntry(file, offset, 0);
    EXPECT_EQ(self.name, "install.exe");
    EXPECT_EQ(self.start, 0);
    // Extent ends are inclusive: a 700-byte stub spans bytes 0 to 699.
    EXPECT_EQ(self.end, static_cast<std::int32_t>(offset - 1));
    EXPECT_EQ(self.kind, 6);

    // Extents follow the table without gaps and the last ends at the file's last byte.
    std::int64_t next = static_cast<std::int64_t>(offset + kTable);
    // Slot 0 is the stub itself, so only slots 1 to 10 carry input files.
    for (std::size_t slot = 1; slot < 11; ++slot) {
        const RawEntry e = rawEntry(file, offset, slot);
        SCOPED_TRACE("slot " + std::to_string(slot));
        const auto& in = input.slots[slot];
        // An empty slot takes no bytes: start and end both equal next, and the continue leaves
        // next unchanged.
        if (!in) {
            EXPECT_EQ(e.name, "");
            EXPECT_EQ(e.start, next) << "an empty slot points at the next entry";
            EXPECT_EQ(e.end, next);
            EXPECT_EQ(e.kind, 7);
            EXPECT_EQ(e.compressed, 1);
            EXPECT_EQ(e.compressedSize, 0);
            EXPECT_EQ(e.expandedSize, 0);
            continue;
        }
        EXPECT_EQ(e.name, in->name);
        EXPECT_EQ(e.kind, format::kSlotKinds[slot]);
        EXPECT_EQ(e.start, next);
        // Checked with ASSERT so the slice below never reads outside the file.
        ASSERT_GE(e.end, e.start);
        ASSERT_LT(std::size_t(e.end), file.size());
        EXPECT_EQ(e.expandedSize, static_cast<std::int32_t>(in->content.size()));
        // Inclusive bounds give the length end − start + 1; start 3852 and end 3951 give 100
        // bytes.
        const std::vector<std::uint8_t> extent = slice(file, std::size_t(e.start), std::size_t(e.end - e.start + 1));
        if (e.compressed) {
            EXPECT_EQ(e.compressedSize, static_cast<std::int32_t>(extent.size()));
            // Whichever literal coding gives the smaller stream (the choice itself: codec_test).
            EXPECT_TRUE(extent[0] == 0x00 || extent[0] == 0x01) << "literal coding byte " << int(extent[0]);
            // The second stream byte codes the dictionary size: 6 for 4096, 5 for 2048, 4 for
            // 1024.
            EXPECT_EQ(extent[1], 0x06) << "4096-byte dictionary";
            const StormResult expanded = stormExplode(extent);
            EXPECT_EQ(expanded.code, 0u);
            EXPECT_EQ(expanded.bytes, in->content);
        } else {
            EXPECT_EQ(extent, in->content);
        }
        // Moves past this extent's last byte, so the next filled slot must start exactly there,
        // with no gap or overlap.
        next = e.end + 1;
    }
    // After the last entry only the checksum trailer of the kind signing keeps: magic, the length
    // before it, its CRC-32 (computed here by the codec library's own CRC, an implementation of its
    // own; the stub has no PE header, so no field is left out).
    ASSERT_EQ(std::size_t(next) + 16, file.size());
    const std::string magic(reinterpret_cast<const char*>(&file[std::size_t(next)]), 8);
    EXPECT_EQ(magic, std::string("ZQCRCPE\x1A", 8));
    EXPECT_EQ(le32(file, std::size_t(next) + 8), next);
    // The stored value is the bitwise complement of the library's crc32 over every byte before the
    // trailer.
    const std::uint32_t crc = ~dcl::crc32(std::span(file).first(std::size_t(next)));
    EXPECT_EQ(static_cast<std::uint32_t>(le32(file, std::size_t(next) + 12)), crc);

    // These hold for the contents sampleInput gives each slot; each message states why the packer
    // stored or imploded that slot.
    EXPECT_EQ(rawEntry(file, offset, 1).compressed, 0) << "the compression library is never compressed";
    EXPECT_EQ(rawEntry(file, offset, 5).compressed, 0) << "stored as asked";
    EXPECT_EQ(rawEntry(file, offset, 6).compressed, 1) << "compressible engine is imploded";
    EXPECT_EQ(rawEntry(file, offset, 7).compressed, 0) << "noise does not shrink, so it is stored";
    EXPECT_EQ(rawEntry(file, offset, 10).compressed, 1) << "an empty file needs a stream to have an extent";
}

TEST(Build, IsDeterministicAndHonoursImplodeOptions)
{
    sspack::PackageInput input = sampleInput();
    EXPECT_EQ(sspack::buildInstaller(input), sspack::buildInstaller(input));

    // Asks for a 1024-byte dictionary and ASCII literals, which must show up as stream bytes 0x01
    // and 0x04.
    input.implode = {1024, dcl::LiteralMode::ascii};
    const std::vector<std::uint8_t> file = sspack::buildInstaller(input);
    const RawEntry engine = rawEntry(file, input.stub.size(), 6);
    ASSERT_EQ(engine.compressed, 1);
    EXPECT_EQ(file[std::size_t(engine.start)], 0x01) << "ASCII literals";
    EXPECT_EQ(file[std::size_t(engine.start) + 1], 0x04) << "1024-byte dictionary";
    const StormResult expanded = stormExplode(slice(file, std::size_t(engine.start),
                                                    std::size_t(engine.end - engine.start + 1)));
    EXPECT_EQ(expanded.bytes, input.slots[6]->content);
}

TEST(Build, RefusesInputTheInstallerCannotUse)
{
    struct Case {
        const char* what;
        std::function<void(sspack::PackageInput&)> breakIt;
        const char* message;
    };
    // Each case breaks one rule of an otherwise valid sample and gives a fragment the ToolError
    // message must contain.
    const Case cases[] = {
        {"stub without marker", [](auto& in) { in.stub.assign(500, 0x90); }, "no package offset marker"},
        {"stub with two markers",
         [](auto& in) {
             // Copies the 16-byte marker and its 4 offset bytes from 300 to 400, so the stub holds
             // the marker twice.
             std::copy(in.stub.begin() + 300, in.stub.begin() + 320, in.stub.begin() + 400);
         },
         "more than once"},
        {"missing engine", [](auto& in) { in.slots[6].reset(); }, "slot 6"},
        {"missing library", [](auto& in) { in.slots[1].reset(); }, "slot 1"},
        {"licence flag without licence", [](auto& in) { in.slots[4].reset(); }, "slot 4"},
        {"splash missing in a splash mode", [](auto& in) { in.slots[3].reset(); }, "slot 3"},
        {"climbing name", [](auto& in) { in.slots[9]->name = "..\\saver1.dll"; }, "separator"},
        {"device name", [](auto& in) { in.slots[7]->name = "NUL"; }, "device"},
        {"compressing the library", [](auto& in) { in.slots[1]->compress = sspack::CompressChoice::always; },
         "compression library"},
        {"empty stored file",
         [](auto& in) { in.slots[10]->compress = sspack::CompressChoice::never; },
         "empty file"},
        {"kind without destination", [](auto& in) { in.slots[7]->kind = 0; }, "no destination"},
        {"engine named after another saver", [](auto& in) { in.slots[6]->name = "Other Saver.scr"; }, "must be"},
        {"support file into the system directory", [](auto& in) { in.slots[9]->kind = 2; }, "system directory"},
        {"player setup under another name",
         [](auto& in) {
             // Slot 2 is filled from a copy of slot 9's file with another name and kind 3, with
             // carriesFlash set, and the expected message is the one about the player's setup
             // name.
             in.header.carriesFlash = 1;
             in.slots[2] = in.slots[9];
             in.slots[2]->name = "player.exe";
             in.slots[2]->kind = 3;
         },
         "name the player's setup"},
    };
    // Each case starts from a fresh sample, so one case's changes never leak into the next.
    for (const Case& c : cases) {
        sspack::PackageInput input = sampleInput();
        c.breakIt(input);
        try {
            sspack::buildInstaller(input);
            // Reached only when nothing is thrown; an exception of another type escapes the loop
            // and fails the test.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const sspack::ToolError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(Build, QuietModeNeedsNoSplash)
{
    sspack::PackageInput input = sampleInput();
    // With mode 4 the splash slot may be empty, and the built table shows slot 3 with no name.
    input.header.mode = 4;
    input.slots[3].reset();
    const std::vector<std::uint8_t> file = sspack::buildInstaller(input);
    EXPECT_EQ(rawEntry(file, input.stub.size(), 3).name, "");
}

} // namespace
