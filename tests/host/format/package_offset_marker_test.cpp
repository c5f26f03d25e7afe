// Finding, reading and patching the package offset field in stub bytes.
#include "package_offset_marker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// "MZ" and two more bytes, then the given number of PackageOffsetBlock copies, each followed by
// three 0xCC bytes, so two blocks put the marker in the stub twice.
std::vector<std::uint8_t> stubWithBlocks(std::size_t blocks, std::uint32_t offset = 0)
{
    std::vector<std::uint8_t> stub = {'M', 'Z', 0x90, 0x00};
    for (std::size_t i = 0; i < blocks; ++i) {
        const format::PackageOffsetBlock block = format::makePackageOffsetBlock(offset);
        // The block is copied as it lies in memory, so marker and field layout are exactly what
        // makePackageOffsetBlock produces.
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&block);
        stub.insert(stub.end(), raw, raw + sizeof block);
        stub.insert(stub.end(), {0xCC, 0xCC, 0xCC});
    }
    return stub;
}

TEST(PackageOffsetMarker, PatchesAndReadsTheFieldAfterTheMarker)
{
    std::vector<std::uint8_t> stub = stubWithBlocks(1);
    const std::vector<std::uint8_t> before = stub;
    ASSERT_EQ(format::patchPackageOffset(stub, 0x000A4E00u), format::MarkerSearch::found);
    EXPECT_EQ(format::readPackageOffset(stub), 0x000A4E00u);
    // Only the four offset bytes changed, written little-endian right after the marker.
    const std::size_t field = 4 + format::kMarkerSize;
    for (std::size_t i = 0; i < stub.size(); ++i) {
        if (i < field || i >= field + 4) {
            EXPECT_EQ(stub[i], before[i]) << "byte " << i;
        }
    }
    // 0x000A4E00 in little-endian order is 00 4E 0A 00.
    EXPECT_EQ(stub[field], 0x00);
    EXPECT_EQ(stub[field + 1], 0x4E);
    EXPECT_EQ(stub[field + 2], 0x0A);
    EXPECT_EQ(stub[field + 3], 0x00);
}

TEST(PackageOffsetMarker, RefusesStubsWithoutExactlyOneMarker)
{
    struct Case {
        std::vector<std::uint8_t> stub;
        format::MarkerSearch expected;
    };
    std::vector<std::uint8_t> truncated = stubWithBlocks(1);
    // Keeps the marker and only two of the four offset bytes.
    truncated.resize(4 + format::kMarkerSize + 2);
    std::vector<std::uint8_t> partial = stubWithBlocks(1);
    partial[4 + 15] ^= 0xFF; // last marker byte differs
    const Case cases[] = {
        {{}, format::MarkerSearch::missing},
        {{'M', 'Z'}, format::MarkerSearch::missing},
        {partial, format::MarkerSearch::missing},
        {stubWithBlocks(2), format::MarkerSearch::ambiguous},
        {truncated, format::MarkerSearch::truncated},
    };
    // Each refused stub is patched through a copy, which must equal the original afterwards, and
    // reading it must give no offset either.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> stub = c.stub;
        EXPECT_EQ(format::patchPackageOffset(stub, 1234), c.expected) << format::describe(c.expected);
        EXPECT_EQ(stub, c.stub) << "a refused stub must stay unchanged";
        EXPECT_FALSE(format::readPackageOffset(stub).has_value());
    }
}

TEST(PackageOffsetMarker, BlockHelperReadsWhatWasPatched)
{
    format::PackageOffsetBlock block = format::makePackageOffsetBlock(0);
    std::vector<std::uint8_t> bytes(sizeof block);
    std::memcpy(bytes.data(), &block, sizeof block);
    // The patch goes through a byte copy that is then copied back, so packageOffsetOf must read
    // 675328 from the block's own bytes.
    ASSERT_EQ(format::patchPackageOffset(bytes, 675328u), format::MarkerSearch::found);
    std::memcpy(&block, bytes.data(), sizeof block);
    EXPECT_EQ(format::packageOffsetOf(block), 675328u);
    // A volatile-qualified block must still give back the offset it was made with.
    const volatile format::PackageOffsetBlock patched = format::makePackageOffsetBlock(0xDEADBEEFu);
    EXPECT_EQ(format::packageOffsetOf(patched), 0xDEADBEEFu);
}

} // namespace
