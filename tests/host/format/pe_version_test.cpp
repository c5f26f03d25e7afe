// The PE version reader on small images assembled here, and on corrupted and truncated copies.
#include "pe_version.h"

#include "byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serves reads from memory and notes what the reader asked for.
class MemorySource : public format::ByteSource {
public:
    // Holds a reference to bytes, so the vector must outlive the source.
    explicit MemorySource(const Bytes& bytes)
        : bytes_(bytes)
    {
    }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        // Every call is counted, refused ones too.
        ++reads;
        bytesRead += out.size();
        // Written as a subtraction so offset plus size cannot overflow: with 100 bytes, offset 98
        // and 4 wanted gives 4 > 2 and a refused read; offset 100 with an empty span is allowed.
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
            ++outsideReads;
            return false;
        }
        std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
        return true;
    }
    int reads = 0;
    std::size_t bytesRead = 0;
    int outsideReads = 0;

private:
    const Bytes& bytes_;
};

// Besides returning the version, fails the running test if the reader asked for any byte outside
// the image.
std::optional<format::PeFileVersion> versionOf(const Bytes& image)
{
    MemorySource source(image);
    const auto version = format::readPeFileVersion(source, image.size());
    EXPECT_EQ(source.outsideReads, 0);
    return version;
}

// Little-endian 16-bit store into existing bytes; the vector must already reach at + 1.
void put16(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    format::writeU32(bytes, at, value);
}

// Where the fields of an assembled image are, for the cases that damage them.
struct Layout {
    // The PE header sits at 0x40; its 20-byte file header follows the 4-byte signature at 0x44,
    // and the optional header starts at 0x44 + 20 = 0x58.
    std::size_t peAt = 0x40;
    std::size_t fileHeaderAt = 0x44;
    std::size_t optionalAt = 0x58;
    // These start at 0 and are filled in by buildPe, since they differ between PE32 and PE32+.
    std::size_t directoryCountAt = 0;
    std::size_t resourceDirectoryAt = 0;
    std::size_t sectionAt = 0;
    std::size_t rsrcAt = 0x200; // file offset of the resources
    // Data entries hold RVAs, so the reader must map them back to file offsets through the section
    // table, here 0x3000 to rsrcAt.
    std::uint32_t rsrcRva = 0x3000;
    // Offsets from the resource start.
    std::size_t rootAt = 0;
    std::size_t versionTypeEntryAt = 0;
    std::size_t typeDirAt = 0;
    std::size_t nameDirAt = 0;
    std::size_t languageDirAt = 0;
    std::size_t dataEntryAt = 0;
    std::size_t blockAt = 0;
    // Length of the whole resource area, used by the damages that reach its end.
    std::size_t rsrcSize = 0;
};

// A 6-byte header, the key "VS_VERSION_INFO" with its NUL as 32 bytes ending at 38 and padded to
// 40, then the 52-byte fixed record: 92.
constexpr std::size_t kBlockSize = 92;

struct Image {
    Bytes bytes;
    Layout at;
};

// A resource directory at offset with the given entries (name or id, offset field).
void putDirectory(Bytes& rsrc, std::size_t offset, std::uint16_t named,
                  std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> entries)
{
    // The first 12 bytes stay zero; the named count at 12 and the id count at 14 split the
    // entries, named ones first, and 8-byte entries start at 16.
    put16(rsrc, offset + 12, named);
    put16(rsrc, offset + 14, std::uint16_t(entries.size() - named));
    std::size_t at = offset + 16;
    for (const auto& [name, target] : entries) {
        // Each entry is a name or id and a target; with the high bit set the target is a
        // subdirectory, otherwise a data entry.
        put32(rsrc, at, name);
        put32(rsrc, at + 4, target);
        at += 8;
    }
}

// The version block: VS_VERSION_INFO with only its fixed record.
void putVersionBlock(Bytes& rsrc, std::size_t offset, std::uint32_t versionMS, std::uint32_t versionLS)
{
    // Length 92 at 0 and value length 52 at 2; the type at 4 stays 0 and the key starts at 6.
    put16(rsrc, offset, kBlockSize);
    put16(rsrc, offset + 2, 52);
    const std::u16string key = u"VS_VERSION_INFO";
    for (std::size_t i = 0; i < key.size(); ++i)
        put16(rsrc, offset + 6 + 2 * i, key[i]);
    // The fixed record starts at 40 with its signature and structure version; the file version's
    // high and low halves follow at 48 and 52.
    put32(rsrc, offset + 40, 0xFEEF04BD);
    put32(rsrc, offset + 44, 0x00010000);
    put32(rsrc, offset + 48, versionMS);
    put32(rsrc, offset + 52, versionLS);
}

// The numbered names of the version resource: other (if any) leads to version 9.0.5.0, main to 7.1.19.2.
struct Names {
    // other, when set, is listed first in the type directory, so which version comes back shows
    // which name the reader chose.
    std::optional<std::uint32_t> other;
    std::uint32_t main = 1;
};

// A PE file with a code section and one resource section holding a named resource type, an icon
// type and the version (type 16, the given names, language 0x409).
Image buildPe(bool pe32Plus, Names names = {}, std::size_t rsrcAt = 0x200)
{
    Image image;
    Layout& at = image.at;
    at.rsrcAt = rsrcAt;
    // 224 and 240 bytes, the optional header sizes of PE32 and PE32+.
    const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
    // The directory count lies 92 bytes into a PE32 optional header and 108 into a PE32+ one; the
    // resource directory is entry 2, after the 4-byte count and two 8-byte entries.
    at.directoryCountAt = at.optionalAt + (pe32Plus ? 108 : 92);
    at.resourceDirectoryAt = at.directoryCountAt + 4 + 2 * 8;
    at.sectionAt = at.optionalAt + optionalSize;

    at.rootAt = 0;
    // The root's three entries start at 16, so the version type, the third, is at 32 and the root
    // ends at 40, before the type directory at 0x30.
    at.versionTypeEntryAt = 16 + 2 * 8;
    at.typeDirAt = 0x30;
    // Type directory 0x30 to 0x50, name directory to 0x68, other language directory to 0x80,
    // 16-byte data entries at 0x80 and 0x90, other block at 160 and main block at 252, giving
    // rsrcSize 344.
    at.nameDirAt = 0x50;
    const std::size_t otherLanguageDirAt = 0x68;
    at.dataEntryAt = 0x80;
    const std::size_t otherDataEntryAt = 0x90;
    const std::size_t otherBlockAt = 0xA0;
    at.blockAt = otherBlockAt + kBlockSize; // last, so that every truncation cuts it
    Bytes rsrc(at.blockAt + kBlockSize, 0);
    at.rsrcSize = rsrc.size();
    // Sets the high bit that marks a subdirectory target.
    const auto directory = [](std::size_t offset) { return 0x80000000 | std::uint32_t(offset); };
    // The named type and the icon type point at a directory never followed for them.
    putDirectory(rsrc, at.rootAt, 1, {{0x80000000 | 0x78, directory(otherLanguageDirAt)}, {3, directory(otherLanguageDirAt)}, {16, directory(at.typeDirAt)}});
    if (names.other)
        putDirectory(rsrc, at.typeDirAt, 0, {{*names.other, directory(otherLanguageDirAt)}, {names.main, directory(at.nameDirAt)}});
    else
        putDirectory(rsrc, at.typeDirAt, 0, {{names.main, directory(at.nameDirAt)}});
    // Language 0x409 points, without the high bit, at the data entry.
    putDirectory(rsrc, at.nameDirAt, 0, {{0x409, std::uint32_t(at.dataEntryAt)}});
    putDirectory(rsrc, otherLanguageDirAt, 0, {{0x409, std::uint32_t(otherDataEntryAt)}});
    // A data entry holds the block's RVA, section RVA plus offset (0x3000 + 252 for the main
    // block), and its size.
    put32(rsrc, at.dataEntryAt, at.rsrcRva + std::uint32_t(at.blockAt));
    put32(rsrc, at.dataEntryAt + 4, kBlockSize);
    put32(rsrc, otherDataEntryAt, at.rsrcRva + std::uint32_t(otherBlockAt));
    put32(rsrc, otherDataEntryAt + 4, kBlockSize);
    putVersionBlock(rsrc, at.blockAt, 0x00070001, 0x00130002);
    putVersionBlock(rsrc, otherBlockAt, 0x00090000, 0x00050000);

    Bytes& bytes = image.bytes;
    // Headers are zeros up to rsrcAt, and the resource bytes are appended there, matching the raw
    // pointer written for .rsrc.
    bytes.assign(at.rsrcAt, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The field at 0x3C holds the PE header's offset.
    put32(bytes, 0x3C, std::uint32_t(at.peAt));
    put32(bytes, at.peAt, 0x00004550);
    // Machine by format, section count 2 at +2, and the optional header size at +16.
    put16(bytes, at.fileHeaderAt, pe32Plus ? 0x8664 : 0x14C);
    put16(bytes, at.fileHeaderAt + 2, 2);
    put16(bytes, at.fileHeaderAt + 16, optionalSize);
    // Optional header magic: 0x10B for PE32, 0x20B for PE32+.
    put16(bytes, at.optionalAt, pe32Plus ? 0x20B : 0x10B);
    // Sixteen data directories; the resource directory's RVA and size follow at
    // resourceDirectoryAt.
    put32(bytes, at.directoryCountAt, 16);
    put32(bytes, at.resourceDirectoryAt, at.rsrcRva);
    put32(bytes, at.resourceDirectoryAt + 4, std::uint32_t(rsrc.size()));
    // .text: in the image, but with no bytes in the file.
    put32(bytes, at.sectionAt + 8, 0x1000);
    put32(bytes, at.sectionAt + 12, 0x1000);
    // .rsrc
    const std::size_t rsrcSection = at.sectionAt + 40;
    put32(bytes, rsrcSection + 8, std::uint32_t(rsrc.size()));
    put32(bytes, rsrcSection + 12, at.rsrcRva);
    put32(bytes, rsrcSection + 16, std::uint32_t(rsrc.size()));
    put32(bytes, rsrcSection + 20, std::uint32_t(at.rsrcAt));
    bytes.insert(bytes.end(), rsrc.begin(), rsrc.end());
    return image;
}

TEST(PeVersion, ReadsTheFixedRecordOfPe32AndPe32Plus)
{
    for (const bool pe32Plus : {false, true}) {
        const auto version = versionOf(buildPe(pe32Plus).bytes);
        ASSERT_TRUE(version) << pe32Plus;
        EXPECT_EQ(version->versionMS, 0x00070001u);
        EXPECT_EQ(version->versionLS, 0x00130002u);
    }
}

TEST(PeVersion, ReadsAFewSmallPiecesOfALargeFile)
{
    // Resources at 0x10000 and 1 MiB of zeros appended make the file far larger than what the
    // reader needs.
    Image image = buildPe(false, {}, 0x10000);
    image.bytes.resize(image.bytes.size() + (1 << 20));
    MemorySource source(image.bytes);
    const auto version = format::readPeFileVersion(source, image.bytes.size());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->versionMS, 0x00070001u);
    // The headers in one read, the resources in another.
    EXPECT_EQ(source.reads, 2);
    // Together at most 8192 bytes out of more than a megabyte.
    EXPECT_LE(source.bytesRead, 2u * 4096);
}

TEST(PeVersion, ReadsDllsLinkedByMinGW)
{
    // Their resource gives file version 7.0.19.0 and product version 8.1.22.3.
    for (const char* name : {"version-only-pe32", "version-only-pe32plus"}) {
        // PE_VERSION_SAMPLES is a directory path supplied by the build.
        std::ifstream file(std::string(PE_VERSION_SAMPLES) + "/" + name, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A sample that is missing or empty fails here instead of reading as an unversioned file.
        ASSERT_GT(bytes.size(), 1024u) << name;
        const auto version = versionOf(bytes);
        ASSERT_TRUE(version) << name;
        // 0x00070000 and 0x00130000 are 7.0 and 19.0, the file version's halves.
        EXPECT_EQ(version->versionMS, 0x00070000u) << name;
        EXPECT_EQ(version->versionLS, 0x00130000u) << name;
    }
}

TEST(PeVersion, NameOneOrElseTheFirstNumberedName)
{
    const struct {
        Names names;
        std::uint32_t versionMS;
    } cases[] = {
        {{std::nullopt, 1}, 0x00070001}, // the usual case
        {{std::nullopt, 7}, 0x00070001}, // the only name
        {{0, 1}, 0x00070001},            // name 1 wins over an earlier one
        {{0, 2}, 0x00090000},            // without name 1, the first
        {{3, 1}, 0x00070001},
    };
    // versionMS shows which block was read: 0x00070001 from name main, 0x00090000 from other.
    for (const auto& c : cases) {
        const auto version = versionOf(buildPe(false, c.names).bytes);
        ASSERT_TRUE(version) << c.names.main;
        EXPECT_EQ(version->versionMS, c.versionMS) << c.names.main;
    }
}

// A damage done to an image, by name.
struct Damage {
    const char* name;
    std::function<void(Bytes&, const Layout&)> apply;
};

// Writes at an offset from the resource start, in file bytes.
void rsrc32(Bytes& bytes, const Layout& at, std::size_t offset, std::uint32_t value)
{
    put32(bytes, at.rsrcAt + offset, value);
}

void rsrc16(Bytes& bytes, const Layout& at, std::size_t offset, std::uint16_t value)
{
    put16(bytes, at.rsrcAt + offset, value);
}

const std::vector<Damage>& damages()
{
    // Built once; each damage changes one thing in a fresh image and must leave the reader with no
    // version and, through versionOf, no read outside.
    static const std::vector<Damage> all = {
        {"no MZ", [](Bytes& b, const Layout&) { b[1] = 'X'; }},
        {"PE header past the end", [](Bytes& b, const Layout&) { put32(b, 0x3C, std::uint32_t(b.size() - 10)); }},
        {"PE header offset overflowing", [](Bytes& b, const Layout&) { put32(b, 0x3C, 0xFFFFFFF0); }},
        {"no PE signature", [](Bytes& b, const Layout& at) { b[at.peAt + 1] = 'X'; }},
        {"unknown optional header", [](Bytes& b, const Layout& at) { put16(b, at.optionalAt, 0x107); }},
        {"optional header too short for the directory",
         [](Bytes& b, const Layout& at) { put16(b, at.fileHeaderAt + 16, std::uint16_t(at.resourceDirectoryAt - at.optionalAt + 4)); }},
        {"optional header size past the end", [](Bytes& b, const Layout& at) { put16(b, at.fileHeaderAt + 16, 0xFFFF); }},
        {"two data directories", [](Bytes& b, const Layout& at) { put32(b, at.directoryCountAt, 2); }},
        {"no resource directory", [](Bytes& b, const Layout& at) { put32(b, at.resourceDirectoryAt, 0); }},
        {"empty resource directory", [](Bytes& b, const Layout& at) { put32(b, at.resourceDirectoryAt + 4, 0); }},
        {"no sections", [](Bytes& b, const Layout& at) { put16(b, at.fileHeaderAt + 2, 0); }},
        {"section table past the end", [](Bytes& b, const Layout& at) { put16(b, at.fileHeaderAt + 2, 96); }},
        {"largest section count", [](Bytes& b, const Layout& at) { put16(b, at.fileHeaderAt + 2, 0xFFFF); }},
        {"resources in no section", [](Bytes& b, const Layout& at) { put32(b, at.resourceDirectoryAt, 0x9000); }},
        {"section raw offset past the end", [](Bytes& b, const Layout& at) { put32(b, at.sectionAt + 40 + 20, 0xFFFFFF00); }},
        {"section raw size overflowing",
         [](Bytes& b, const Layout& at) {
             // Virtual size 0 and raw size 0xFFFFFFFF, with the block 0xFFFFFF00 into the section,
             // so only the raw size would admit it and 0x200 plus that offset no longer fits in 32
             // bits.
             put32(b, at.sectionAt + 40 + 8, 0);
             put32(b, at.sectionAt + 40 + 16, 0xFFFFFFFF);
             rsrc32(b, at, at.dataEntryAt, at.rsrcRva + 0xFFFFFF00);
         }},
        {"virtual size cuts the block off", [](Bytes& b, const Layout& at) { put32(b, at.sectionAt + 40 + 8, std::uint32_t(at.blockAt + 50)); }},
        {"no version type", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.versionTypeEntryAt, 17); }},
        {"version type only as a name", [](Bytes& b, const Layout& at) { rsrc16(b, at, 12, 3); rsrc16(b, at, 14, 0); }},
        {"version type not a directory", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.versionTypeEntryAt + 4, std::uint32_t(at.typeDirAt)); }},
        {"type directory past the end", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.versionTypeEntryAt + 4, 0xFFFFFFF0); }},
        {"numbered entry count past the end", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.typeDirAt + 14, 0xFFFF); rsrc32(b, at, at.typeDirAt + 16, 5); }},
        {"no names", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.typeDirAt + 14, 0); }},
        {"name not a directory", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.typeDirAt + 20, std::uint32_t(at.dataEntryAt)); }},
        {"name pointing back at the root", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.typeDirAt + 20, 0x80000000); }},
        {"name pointing at its own directory", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.typeDirAt + 20, 0x80000000 | std::uint32_t(at.typeDirAt)); }},
        {"name directory overlapping the end", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.typeDirAt + 20, 0x80000000 | std::uint32_t(at.rsrcSize - 8)); }},
        {"no languages", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.nameDirAt + 14, 0); }},
        {"language pointing back at a directory", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.nameDirAt + 20, 0x80000000 | std::uint32_t(at.nameDirAt)); }},
        {"data entry past the end", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.nameDirAt + 20, 0x7FFFFFF8); }},
        {"block past the end", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.dataEntryAt, at.rsrcRva + std::uint32_t(at.rsrcSize - 40)); }},
        {"block RVA overflowing", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.dataEntryAt, 0xFFFFFFF0); }},
        {"block size too small", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.dataEntryAt + 4, kBlockSize - 1); }},
        {"block length too small", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.blockAt, kBlockSize - 1); }},
        {"block length over the resource size",
         [](Bytes& b, const Layout& at) {
             // The other block, followed by more of the section, so only the resource size stops it.
             rsrc32(b, at, at.dataEntryAt, at.rsrcRva + std::uint32_t(at.blockAt - kBlockSize));
             // The other block now claims 96 bytes while its data entry still says 92; the main
             // block follows it in the section, so the bytes exist and only the resource size
             // refuses them.
             rsrc16(b, at, at.blockAt - kBlockSize, kBlockSize + 4);
         }},
        {"block length past the end",
         [](Bytes& b, const Layout& at) {
             // Size 0xFFFFFFFF and length 0xFFFF both claim far more than the 344-byte resource
             // area.
             rsrc32(b, at, at.dataEntryAt + 4, 0xFFFFFFFF);
             rsrc16(b, at, at.blockAt, 0xFFFF);
         }},
        {"value too short for the record", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.blockAt + 2, 51); }},
        {"value longer than the block", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.blockAt + 2, 56); }},
        {"wrong key", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.blockAt + 6 + 2 * 3, 'v'); }},
        {"key without its terminator", [](Bytes& b, const Layout& at) { rsrc16(b, at, at.blockAt + 6 + 30, 'X'); }},
        {"wrong signature", [](Bytes& b, const Layout& at) { rsrc32(b, at, at.blockAt + 40, 0xFEEF04BE); }},
    };
    return all;
}

TEST(PeVersion, DamagedImagesHaveNoVersion)
{
    // Every damage is tried on a PE32 and a PE32+ image.
    for (const bool pe32Plus : {false, true}) {
        for (const Damage& damage : damages()) {
            Image image = buildPe(pe32Plus);
            damage.apply(image.bytes, image.at);
            EXPECT_FALSE(versionOf(image.bytes)) << damage.name << (pe32Plus ? " (PE32+)" : " (PE32)");
        }
    }
}

TEST(PeVersion, EveryTruncationHasNoVersion)
{
    for (const bool pe32Plus : {false, true}) {
        const Bytes whole = buildPe(pe32Plus).bytes;
        // Every prefix shorter than the image; the main block is last, so each cut removes at
        // least its final byte.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            EXPECT_FALSE(versionOf(cut)) << size;
        }
    }
}

TEST(PeVersion, SectionCountUpToTheLoadersLimit)
{
    // 96 sections are read and 97 give no version.
    for (const auto& [count, versioned] : {std::pair{96, true}, std::pair{97, false}}) {
        Image image = buildPe(false);
        // Room for the longer table; the sections after the resource one are never looked at.
        image.bytes.resize(image.bytes.size() + 100 * 40);
        put16(image.bytes, image.at.fileHeaderAt + 2, std::uint16_t(count));
        EXPECT_EQ(versionOf(image.bytes).has_value(), versioned) << count;
    }
}

TEST(PeVersion, AFileSizeSmallerThanTheSourceLimitsTheReads)
{
    const Bytes whole = buildPe(false).bytes;
    MemorySource source(whole);
    // One byte less than the image takes the block's last byte from what the reader may use,
    // although the source still has it.
    EXPECT_FALSE(format::readPeFileVersion(source, whole.size() - 1));
    EXPECT_TRUE(format::readPeFileVersion(source, whole.size()));
}

TEST(PeVersion, AFailingSourceGivesNoVersion)
{
    // A source whose every read fails, as a file that shrank after its size was taken.
    class FailingSource : public format::ByteSource {
    public:
        bool readAt(std::uint64_t, std::span<std::uint8_t>) override { return false; }
    } source;
    // A megabyte is claimed, yet every read fails.
    EXPECT_FALSE(format::readPeFileVersion(source, 1 << 20));
}

} // namespace

namespace {

// A version block node: its header, key and value, then its children, each padded to 4 bytes.
Bytes versionNode(const std::u16string& key, const Bytes& value, bool text, std::initializer_list<Bytes> children)
{
    // The six header bytes, length, value length and type, are filled in once the node is
    // complete.
    Bytes node(6, 0);
    // The key in UTF-16LE with its NUL, then padding to a multiple of 4: a 5-character key gives 6
    // + 12 = 18, padded to 20.
    for (const char16_t unit : key + u'\0') {
        node.push_back(std::uint8_t(unit));
        node.push_back(std::uint8_t(unit >> 8));
    }
    node.resize((node.size() + 3) / 4 * 4, 0);
    node.insert(node.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        node.resize((node.size() + 3) / 4 * 4, 0);
        node.insert(node.end(), child.begin(), child.end());
    }
    // The length covers value and children; the value length counts 16-bit units for text and
    // bytes otherwise; the type is 1 for text.
    put16(node, 0, std::uint16_t(node.size()));
    put16(node, 2, std::uint16_t(text ? value.size() / 2 : value.size()));
    put16(node, 4, text ? 1 : 0);
    return node;
}

Bytes textValue(const std::u16string& text)
{
    Bytes value;
    // An empty string gives two zero bytes, a value length of 1.
    for (const char16_t unit : text + u'\0') {
        value.push_back(std::uint8_t(unit));
        value.push_back(std::uint8_t(unit >> 8));
    }
    return value;
}

// VS_VERSION_INFO with its fixed record, a VarFileInfo first (as some tools order them) and one
// string table with the given strings.
Bytes versionResource(std::initializer_list<std::pair<std::u16string, std::u16string>> strings)
{
    // Only the signature is set; the rest of the fixed record stays zero.
    Bytes fixed(52, 0);
    put32(fixed, 0, 0xFEEF04BD);
    // A string table with key "040904E4" and no value; its strings are appended below.
    Bytes table = versionNode(u"040904E4", {}, true, {});
    for (const auto& [key, text] : strings) {
        const Bytes entry = versionNode(key, textValue(text), true, {});
        table.resize((table.size() + 3) / 4 * 4, 0);
        table.insert(table.end(), entry.begin(), entry.end());
    }
    // The table's length is rewritten because its children were appended after versionNode
    // measured it.
    put16(table, 0, std::uint16_t(table.size()));
    // Two little-endian 16-bit words, 0x0409 and 0x04E4.
    const Bytes translation = versionNode(u"Translation", {0x09, 0x04, 0xE4, 0x04}, false, {});
    return versionNode(u"VS_VERSION_INFO", fixed, false,
                       {versionNode(u"VarFileInfo", {}, true, {translation}),
                        versionNode(u"StringFileInfo", {}, true, {table})});
}

// The string's UTF-16LE bytes as text, for comparison; "<none>" when there is none.
std::u16string stringOf(const Bytes& block, std::string_view key)
{
    const auto bytes = format::versionString(block, key);
    if (!bytes) return u"<none>";
    // The returned bytes must lie within block itself.
    EXPECT_TRUE(bytes->data() >= block.data() && bytes->data() + bytes->size() <= block.data() + block.size());
    std::u16string text;
    // Pairs are read little-endian and an odd final byte is dropped; "Harbor Works" comparing
    // equal shows the returned bytes stop before the NUL.
    for (std::size_t at = 0; at + 1 < bytes->size(); at += 2) text += char16_t((*bytes)[at] | (*bytes)[at + 1] << 8);
    return text;
}

TEST(PeVersion, ReadsStringsOfTheFirstStringTable)
{
    const Bytes block = versionResource({{u"CompanyName", u"Harbor Works"}, {u"FileVersion", u"2.3.0.1"}, {u"Empty", u""}});
    EXPECT_EQ(stringOf(block, "CompanyName"), u"Harbor Works");
    EXPECT_EQ(stringOf(block, "FileVersion"), u"2.3.0.1");
    EXPECT_EQ(stringOf(block, "Empty"), u"");
    EXPECT_EQ(stringOf(block, "ProductName"), u"<none>");
    EXPECT_EQ(stringOf(block, "Company"), u"<none>") << "a key must match whole";
    // A table with no strings gives none.
    EXPECT_EQ(stringOf(versionResource({}), "CompanyName"), u"<none>");
}

// Every cut of the block, and lengths that claim more than there is, end in nothing or in the
// right text, never in a read outside the bytes (the address sanitiser's build would see one).
TEST(PeVersion, DamagedVersionStringsAreRefused)
{
    const Bytes block = versionResource({{u"CompanyName", u"Harbor Works"}});
    // Each prefix either loses the string or still gives all of it.
    for (std::size_t size = 0; size < block.size(); ++size) {
        const Bytes cut(block.begin(), block.begin() + std::ptrdiff_t(size));
        const std::u16string value = stringOf(cut, "CompanyName");
        EXPECT_TRUE(value == u"<none>" || value == u"Harbor Works") << size;
    }
    // 0xFFFF at every even offset, results ignored: only the containment check and the sanitizer
    // judge these.
    for (std::size_t at = 0; at + 1 < block.size(); at += 2) {
        Bytes changed = block;
        put16(changed, at, 0xFFFF);
        stringOf(changed, "CompanyName");
    }
    Bytes notVersion = block;
    // Offset 6 is the first unit of the root key, so the block no longer starts with
    // VS_VERSION_INFO.
    put16(notVersion, 6, u'X');
    EXPECT_EQ(stringOf(notVersion, "CompanyName"), u"<none>");
}

TEST(PeVersion, ReadsTheWholeBlockOfAFile)
{
    const Image image = buildPe(false);
    MemorySource source(image.bytes);
    const auto block = format::readPeVersionBlock(source, image.bytes.size());
    ASSERT_TRUE(block);
    // Exactly the 92 bytes of the main block, at file offset rsrcAt + 252.
    EXPECT_EQ(*block, Bytes(image.bytes.begin() + std::ptrdiff_t(image.at.rsrcAt + image.at.blockAt),
                            image.bytes.begin() + std::ptrdiff_t(image.at.rsrcAt + image.at.blockAt + kBlockSize)));
    Bytes noVersion = image.bytes;
    // Changing type 16 to 17 leaves the image with no version type.
    put32(noVersion, image.at.rsrcAt + image.at.versionTypeEntryAt, 17);
    MemorySource other(noVersion);
    EXPECT_FALSE(format::readPeVersionBlock(other, noVersion.size()));
}

} // namespace
