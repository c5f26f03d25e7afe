// Header and entry table: byte positions, round trips, and the title and name rules.
#include "package_format.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(PackageFormat, DecodesFieldsAtTheirOffsets)
{
    // The first six bytes carry mode and the three flag fields checked below; the title text
    // starts at byte 6.
    std::array<std::uint8_t, format::kTableBlockSize> block{};
    const std::uint8_t header[] = {8, 0, 0, 1, 1, 1, 'M', 'y', ' ', 'S', 'a', 'v', 'e', 'r'};
    std::copy(std::begin(header), std::end(header), block.begin());
    // Slot 1 at 72 + 280: name "impborl.dat" followed by left-over characters.
    const std::size_t e = format::kHeaderSize + format::kEntrySize;
    const std::string leftover = "impborl.datXYZ";
    // The length byte says 11, so the "XYZ" after the name is ignored by entryName yet must
    // survive encoding.
    block[e] = 11;
    std::copy(leftover.begin(), leftover.end(), block.begin() + e + 1);
    const std::uint8_t fields[] = {0x50, 0x5A, 0x0A, 0x00,  // start 678480
                                   0x4F, 0x8A, 0x0A, 0x00,  // end 690767
                                   0x04, 0x00, 0x00, 0x00,  // kind 4
                                   0x00, 0xAA, 0xBB, 0xCC,  // compressed 0, reserved
                                   0xFF, 0xFF, 0xFF, 0xFF,  // compressedSize -1
                                   0x00, 0x30, 0x00, 0x00}; // expandedSize 12288
    // Fixed fields start 256 bytes into the entry, after the length byte and 255 name bytes: start
    // at +256, end +260, kind +264, compressed as one byte at +268 with three reserved bytes after
    // it, compressedSize +272 and expandedSize +276, filling the 280 bytes.
    std::copy(std::begin(fields), std::end(fields), block.begin() + e + 256);

    const format::PackageTable table = format::decodeTable(block);
    EXPECT_EQ(table.header.mode, 8);
    EXPECT_EQ(table.header.carriesFlash, 1);
    EXPECT_EQ(table.header.flashVersionIndex, 1);
    EXPECT_EQ(table.header.offerDisplayProperties, 1);
    EXPECT_EQ(format::titleText(table.header), "My Saver");
    const format::PackageEntry& lib = table.entries[1];
    EXPECT_EQ(format::entryName(lib), "impborl.dat");
    EXPECT_EQ(lib.start, 678480);
    EXPECT_EQ(lib.end, 690767);
    // The end is inclusive: 690767 - 678480 + 1 = 12288.
    EXPECT_EQ(format::extentLength(lib), 12288);
    EXPECT_EQ(lib.kind, 4);
    EXPECT_EQ(lib.compressed, 0);
    EXPECT_EQ(lib.compressedSize, -1);
    EXPECT_EQ(lib.expandedSize, 12288);
    // Slot 0 was left all zero, so its name length is 0.
    EXPECT_TRUE(format::isEmpty(table.entries[0]));
    EXPECT_EQ(format::encodeTable(table), block) << "every byte, left-overs and reserved ones too, survives";
}

TEST(PackageFormat, RoundTripsArbitraryBytes)
{
    std::array<std::uint8_t, format::kTableBlockSize> block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 131 + 7);
    EXPECT_EQ(format::encodeTable(format::decodeTable(block)), block);
}

TEST(PackageFormat, TitleRule)
{
    format::PackageHeader header;
    // The field holds 64 bytes; with no NUL among them the text takes all 64.
    header.title.fill('A');
    EXPECT_EQ(format::titleText(header), std::string(64, 'A')) << "64 characters without NUL";
    header.title[0] = 0;
    EXPECT_EQ(format::titleText(header), "") << "first byte NUL gives an empty name";

    EXPECT_TRUE(format::setTitle(header, "Ocean"));
    EXPECT_EQ(format::titleText(header), "Ocean");
    EXPECT_EQ(header.title[5], 0);
    EXPECT_EQ(header.title[63], 0) << "the rest of the field is NUL";
    EXPECT_TRUE(format::setTitle(header, std::string(64, 'x')));
    // 65 characters do not fit, and an embedded NUL would cut the title short, so both are
    // refused.
    EXPECT_FALSE(format::setTitle(header, std::string(65, 'x')));
    EXPECT_FALSE(format::setTitle(header, std::string("a\0b", 3)));
    EXPECT_EQ(format::titleText(header), std::string(64, 'x')) << "refused titles leave the header alone";
}

TEST(PackageFormat, NameRule)
{
    format::PackageEntry entry;
    EXPECT_TRUE(format::isEmpty(entry));
    // isEmpty depends on the name length alone, not on start or any other field.
    entry.start = 99; // an empty slot stays empty whatever the other fields hold
    EXPECT_TRUE(format::isEmpty(entry));
    // The one-byte name length allows at most 255 characters.
    ASSERT_TRUE(format::setEntryName(entry, std::string(255, 'n')));
    EXPECT_EQ(format::entryName(entry).size(), 255u);
    EXPECT_FALSE(format::setEntryName(entry, std::string(256, 'n')));
    ASSERT_TRUE(format::setEntryName(entry, "a.txt"));
    EXPECT_EQ(entry.nameLength, 5);
    EXPECT_EQ(entry.nameBytes[5], 0) << "the packer pads with zeros";
    EXPECT_EQ(format::entryName(entry), "a.txt");
}

TEST(PackageFormat, SlotRoles)
{
    EXPECT_EQ(format::kSlotKinds[format::index(format::Slot::engine)], 2);
    EXPECT_EQ(format::kSlotKinds[format::index(format::Slot::compressionLibrary)], 4);
    // Slots 1 and 6 to 10 are required; 0, 2, 3, 4 and 5 are not.
    for (std::size_t slot : {1, 6, 7, 8, 9, 10})
        EXPECT_TRUE(format::slotRequired(slot)) << slot;
    for (std::size_t slot : {0, 2, 3, 4, 5})
        EXPECT_FALSE(format::slotRequired(slot)) << slot;
    EXPECT_EQ(format::slotRole(8), "screen saver data file");
}

TEST(PackageFormat, ExtentLengthDoesNotOverflow)
{
    format::PackageEntry entry;
    // end - start + 1 is 2^32 here, which fits only because the result is 64 bits wide.
    entry.start = INT32_MIN;
    entry.end = INT32_MAX;
    EXPECT_EQ(format::extentLength(entry), std::int64_t(1) << 32);
    entry.start = 5;
    entry.end = 5;
    EXPECT_EQ(format::extentLength(entry), 1);
}

} // namespace
