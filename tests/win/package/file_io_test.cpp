// The readers' byte files give every failure back as a result code: the system error of opening,
// 100 for a read cut short, and a size the system refuses for a package buffer.
#include "base/result_codes.h"
#include "package/byte_buffer.h"
#include "package/file_io.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

// Each test gets a fresh scratch directory, removed when the fixture is destroyed.
class FileIo : public ::testing::Test {
protected:
    winsys_test::ScratchDir dir;
};

TEST_F(FileIo, OpeningFailuresAreTheSystemErrors)
{
    // Opening failures are reported through error(), which holds the system code rather than
    // throwing.
    const package::InputFile missing(dir / "missing.bin");
    EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);
    const package::OutputFile nowhere(dir / "no such dir\\out.bin");
    EXPECT_EQ(nowhere.error(), ERROR_PATH_NOT_FOUND);
    // The missing parent directory is not created as a side effect of the failed open.
    EXPECT_FALSE(winsys_test::exists(dir / "no such dir"));
}

TEST_F(FileIo, ExactReadsAndShortReads)
{
    winsys_test::writeFile(dir / "data.bin", "abcdefgh");
    package::InputFile in(dir / "data.bin");
    ASSERT_EQ(in.error(), 0);
    // A -1 sentinel shows that size() actually wrote its output.
    std::int64_t size = -1;
    EXPECT_EQ(in.size(size), 0);
    EXPECT_EQ(size, 8);
    char buffer[16] = {};
    ASSERT_EQ(in.seek(2), 0);
    EXPECT_EQ(in.read(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    std::size_t got = 99;
    // After the seek to 2 and the 4-byte read, the position is 6, so readSome asks for 16 bytes,
    // gets the last 2 and still returns 0.
    EXPECT_EQ(in.readSome(buffer, sizeof buffer, got), 0);
    EXPECT_EQ(got, 2u) << "only the end of the file is left";
    ASSERT_EQ(in.seek(6), 0);
    // At position 6 only 2 of the 3 requested bytes remain, so read, unlike readSome, reports
    // shortRead.
    EXPECT_EQ(in.read(buffer, 3), result::shortRead);
    EXPECT_EQ(in.close(), 0);
}

TEST_F(FileIo, WrittenBytesArriveWhole)
{
    package::OutputFile out(dir / "out.bin");
    ASSERT_EQ(out.error(), 0);
    EXPECT_EQ(out.write("0123456789", 10), 0);
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(winsys_test::readFile(dir / "out.bin"), "0123456789");
}

TEST(ByteBuffer, ASizeTheSystemRefusesIsReportedNotThrown)
{
    // A size just below SIZE_MAX cannot be granted; the buffer reports this through allocated()
    // instead of throwing.
    const package::ByteBuffer refused(SIZE_MAX - 4096);
    EXPECT_FALSE(refused.allocated());
    package::ByteBuffer granted(64 * 1024);
    ASSERT_TRUE(granted.allocated());
    // The last byte is written through data() and read back through bytes(), which shows that both
    // give access to the same storage.
    granted.data()[granted.size() - 1] = 0x5A;
    EXPECT_EQ(granted.bytes().back(), 0x5A);
}

} // namespace
