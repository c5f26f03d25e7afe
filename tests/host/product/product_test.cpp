// The shipped installer.exe: a 32-bit x86 GUI program that holds its patchable package offset once.
#include "package_offset_marker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which the
// size assertions in the tests then reject.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Assembles a little-endian number of width bytes starting at offset at. For example, bytes 4D 5A
// at offset 0 with width 2 give 0x4D | 0x5A << 8 = 0x5A4D. b.at throws std::out_of_range past the
// end, so a short file fails the test instead of being read beyond its end.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        v |= std::uint32_t(b.at(at + i)) << (8 * i);
    }
    return v;
}

struct PeFacts {
    std::uint32_t machine;
    std::uint32_t optionalMagic;
    std::uint32_t subsystem;
};

// Reads the COFF machine, the optional header's magic and the subsystem of a PE file.
PeFacts peFacts(const std::vector<std::uint8_t>& file)
{
    EXPECT_EQ(le(file, 0, 2), 0x5A4Du) << "no MZ header";
    // In the PE format the 32-bit value at 0x3C is the file offset of the PE signature.
    std::size_t pe = le(file, 0x3C, 4);
    EXPECT_EQ(le(file, pe, 4), 0x4550u) << "no PE signature";
    // The signature is 4 bytes and the COFF header after it is 20, so the optional header starts
    // 24 bytes past pe. The subsystem field lies 68 bytes into a PE32 optional header, and the
    // machine field is the first one after the signature.
    std::size_t optional = pe + 24;
    return {le(file, pe + 4, 2), le(file, optional, 2), le(file, optional + 68, 2)};
}

// SHIPPED_BUILD_DIR comes from the build; both tests read files built under it rather than copies
// made by the test.
const std::string shipped = SHIPPED_BUILD_DIR;

TEST(ShippedInstaller, IsA32BitGuiProgramWithOnePackageOffsetField)
{
    auto file = readFile(shipped + "/src/installer/installer.exe");
    ASSERT_GT(file.size(), 1024u) << "build/win32 has no installer.exe; run make win32";
    PeFacts facts = peFacts(file);
    EXPECT_EQ(facts.machine, 0x14Cu) << "not i386";
    EXPECT_EQ(facts.optionalMagic, 0x10Bu) << "not PE32";
    EXPECT_EQ(facts.subsystem, 2u) << "not the GUI subsystem";

    // The stub must carry exactly the field a packer patches, so the search must end in found and
    // not in another MarkerSearch outcome.
    auto field = format::findPackageOffsetField(file);
    EXPECT_EQ(field.status, format::MarkerSearch::found);
    EXPECT_EQ(format::readPackageOffset(file), std::optional<std::uint32_t>(0u)) << "an unpatched stub holds 0";
}

TEST(ShippedInstaller, CompressionLibraryIsA32BitDll)
{
    auto file = readFile(shipped + "/src/dcl/dll/impborl.dll");
    ASSERT_GT(file.size(), 1024u) << "build/win32 has no impborl.dll; run make win32";
    PeFacts facts = peFacts(file);
    EXPECT_EQ(facts.machine, 0x14Cu);
    EXPECT_EQ(facts.optionalMagic, 0x10Bu);
}

} // namespace
