// Data file header, index record and member header: byte positions, round trips, text rules.
#include "datafile_format.h"

#include <gtest/gtest.h>

namespace {

TEST(DataFileFormat, HeaderFieldsAtTheirOffsets)
{
    std::array<std::uint8_t, format::kDataHeaderSize> bytes{};
    // Every byte becomes 1 to 251, never 0, so each zero read back was written by a setter.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
    format::DataFileHeader header = format::decodeDataHeader(bytes);
    header.setMemberCount(2);
    header.setInstallerMode(8);
    // The member count is a 32-bit little-endian value from byte 212, so 2 leaves byte 215 zero;
    // the installer mode's low byte is at 1204.
    EXPECT_EQ(header.bytes[212], 2);
    EXPECT_EQ(header.bytes[215], 0);
    EXPECT_EQ(header.bytes[1204], 8);
    EXPECT_EQ(header.memberCount(), 2);
    EXPECT_EQ(header.installerMode(), 8);
    ASSERT_TRUE(header.setTitle("Ocean"));
    ASSERT_TRUE(header.setMovieName("movie.swf"));
    ASSERT_TRUE(header.setWebAddress("http://example.org/"));
    ASSERT_TRUE(header.setCaption("Visit us"));
    // The title field runs from 248 to 311, 64 bytes, so 63 characters is the most that leaves
    // room for the NUL.
    EXPECT_EQ(std::string(header.bytes.begin() + 248, header.bytes.begin() + 253), "Ocean");
    EXPECT_EQ(header.bytes[253], 0);
    EXPECT_EQ(header.bytes[311], 0) << "NUL-padded to the field's end";
    // The movie name starts at 312, the web address at 436 and the caption at 692.
    EXPECT_EQ(header.bytes[312], 'm');
    EXPECT_EQ(header.bytes[436], 'h');
    EXPECT_EQ(header.bytes[692], 'V');
    EXPECT_EQ(header.caption(), "Visit us");
    // Bytes the installer does not interpret are carried unchanged.
    EXPECT_EQ(header.bytes[0], bytes[0]);
    EXPECT_EQ(header.bytes[216], bytes[216]);
    EXPECT_EQ(header.bytes[1239], bytes[1239]);
    EXPECT_FALSE(header.setTitle(std::string(64, 't'))) << "no room for the NUL";
    EXPECT_TRUE(header.setTitle(std::string(63, 't')));
}

TEST(DataFileFormat, IndexRecordLayoutAndNameRule)
{
    format::DataFileIndexRecord record;
    record.memberType = 3;
    record.unused = 2;
    ASSERT_TRUE(format::setMemberName(record, "sub\\setwnd.scf"));
    record.offset = 679791;
    const auto bytes = format::encodeIndexRecord(record);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 's');
    EXPECT_EQ(bytes[16], 0);
    // 679791 is 0x000A5F6F, stored low byte first from byte 260.
    EXPECT_EQ(bytes[260], 0x6F);
    EXPECT_EQ(bytes[261], 0x5F);
    EXPECT_EQ(bytes[262], 0x0A);
    EXPECT_EQ(format::decodeIndexRecord(bytes), record);
    EXPECT_EQ(format::memberName(record), "sub\\setwnd.scf");

    // A 255-character name and its NUL fill the name field; 256 characters leave no room.
    EXPECT_TRUE(format::setMemberName(record, std::string(255, 'n')));
    EXPECT_TRUE(format::memberNameTerminated(record));
    EXPECT_FALSE(format::setMemberName(record, std::string(256, 'n')));
    record.nameBytes.fill('z');
    EXPECT_FALSE(format::memberNameTerminated(record));
}

TEST(DataFileFormat, MemberHeaderLayout)
{
    format::MemberHeader header;
    header.expandedSize = 14080;
    header.storedSize = 9000;
    header.compressed = 1;
    const auto bytes = format::encodeMemberHeader(header);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CHUN");
    // 14080 is 0x3700 and 9000 is 0x2328, each stored low byte first at 8 and at 12; the
    // compressed flag is byte 16.
    EXPECT_EQ(bytes[8], 0x00);
    EXPECT_EQ(bytes[9], 0x37);
    EXPECT_EQ(bytes[12], 0x28);
    EXPECT_EQ(bytes[13], 0x23);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(format::decodeMemberHeader(bytes), header);
    EXPECT_EQ(format::memberDataLength(header), 9000);
    header.compressed = 0;
    EXPECT_EQ(format::memberDataLength(header), 14080) << "unchanged data: the installer reads expandedSize";
    // A negative count is treated as zero members.
    EXPECT_EQ(format::effectiveMemberCount(-5), 0);
}

} // namespace
