// Walks a PE file's headers and resource tree to the fixed version record, checking every offset.
#include "pe_version.h"

#include "byte_order.h"

#include <array>
#include <cstring>
#include <algorithm>
#include <limits>

namespace format {

namespace {

// Format notes (all fields little-endian):
//   DOS header: "MZ" at 0, the offset of the PE header (e_lfanew, u32) at 0x3C.
//   PE header: "PE\0\0", then the 20-byte file header (section count u16 at +2, optional header
//   size u16 at +16), then the optional header: magic 0x10b (PE32) or 0x20b (PE32+), the data
//   directory count (u32) at 92 / 108, the directories (RVA u32, size u32) from 96 / 112; the
//   third one is the resources. The section table (40 bytes a section: virtual size at 8, RVA
//   at 12, raw size at 16, raw offset at 20) follows the optional header.
//   Resource directory: 16 bytes (named entry count u16 at 12, numbered entry count u16 at 14),
//   then 8-byte entries, named ones first: name or id (u32, top bit = named), offset from the
//   resource start (u32, top bit = subdirectory). Three levels: type, name, language. A leaf is
//   a 16-byte data entry: RVA u32, size u32.
//   Version block: wLength u16, wValueLength u16, wType u16, the key "VS_VERSION_INFO\0" in
//   UTF-16, padding to a multiple of 4, then the fixed record: signature 0xFEEF04BD, structure
//   version, file version MS, file version LS, ...
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kPeHeaderOffsetAt = 0x3C;
constexpr std::size_t kPeHeadersSize = 24; // signature and file header
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::size_t kPe32DirectoryCountAt = 92;
constexpr std::size_t kPe32PlusDirectoryCountAt = 108;
constexpr std::size_t kResourceDirectory = 2;
constexpr std::size_t kDataDirectorySize = 8;
// The optional header up to and with the resource directory entry, the longer (PE32+) kind.
constexpr std::size_t kLongestOptionalHead = kPe32PlusDirectoryCountAt + 4 + (kResourceDirectory + 1) * kDataDirectorySize;
constexpr std::size_t kSectionHeaderSize = 40;
// The most sections the loader of the target systems (up to Windows XP) accepts; it refuses to
// load a file with more, and so do their version functions.
constexpr std::size_t kMaxSections = 96;
// Enough for the headers of usual files, and for their resource directories.
constexpr std::size_t kWindowSize = 4096;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr std::uint32_t kTopBit = 0x80000000;
constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kVersionName = 1;

constexpr char16_t kVersionKey[] = u"VS_VERSION_INFO";
constexpr std::size_t kKeyAt = 6;
constexpr std::size_t kKeySize = sizeof(kVersionKey); // with its terminator
constexpr std::size_t kFixedInfoAt = (kKeyAt + kKeySize + 3) / 4 * 4;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::size_t kVersionHeadSize = kFixedInfoAt + kFixedInfoSize;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;

// What the walk looks for in a resource directory.
enum class Pick {
    versionType,   // the numbered entry 16
    versionName,   // the numbered entry 1, or else the first numbered one (as the system does)
    firstLanguage, // the first entry
};

class PeWalker {
public:
    PeWalker(ByteSource& source, std::uint64_t fileSize)
        : source_(source)
        , fileSize_(fileSize)
    {
    }

    std::optional<PeFileVersion> version()
    {
        if (!readHeaders()) return std::nullopt;
        // Exactly three levels are followed, so entries that point back up the tree end the walk.
        const auto type = pickEntry(0, Pick::versionType);
        if (!type || !(*type & kTopBit)) return std::nullopt;
        const auto name = pickEntry(*type & ~kTopBit, Pick::versionName);
        if (!name || !(*name & kTopBit)) return std::nullopt;
        const auto language = pickEntry(*name & ~kTopBit, Pick::firstLanguage);
        if (!language || (*language & kTopBit)) return std::nullopt;
        std::array<std::uint8_t, kDataEntrySize> entry{};
        if (!readResource(*language, entry)) return std::nullopt;
        return versionBlock(readU32(entry, 0), readU32(entry, 4));
    }

private:
    // A read that lies wholly inside the file. Reads go through a window of the file, so that the
    // headers, and then the resource directories, each take one read of the source (a system call
    // for a file) rather than one per field.
    bool read(std::uint64_t offset, std::span<std::uint8_t> out)
    {
        if (offset > fileSize_ || out.size() > fileSize_ - offset) return false;
        if (out.size() > window_.size()) return source_.readAt(offset, out);
        const bool inWindow = offset >= windowAt_ && offset - windowAt_ <= windowSize_ &&
                              out.size() <= windowSize_ - (offset - windowAt_);
        if (!inWindow) {
            const std::uint64_t rest = fileSize_ - offset;
            windowSize_ = rest < window_.size() ? std::size_t(rest) : window_.size();
            windowAt_ = offset;
            if (!source_.readAt(offset, std::span(window_).first(windowSize_))) {
                windowSize_ = 0;
                return false;
            }
        }
        std::memcpy(out.data(), window_.data() + (offset - windowAt_), out.size());
        return true;
    }

    // The DOS and PE headers, the resource directory's RVA and the section table.
    bool readHeaders()
    {
        std::array<std::uint8_t, kDosHeaderSize> dos{};
        if (!read(0, dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
        const std::uint64_t peAt = readU32(dos, kPeHeaderOffsetAt);
        std::array<std::uint8_t, kPeHeadersSize> pe{};
        if (!read(peAt, pe) || readU32(pe, 0) != kPeSignature) return false;
        const std::uint16_t sectionCount = readU16(pe, 6);
        const std::uint16_t optionalSize = readU16(pe, 20);
        const std::uint64_t optionalAt = peAt + kPeHeadersSize;
        if (!readResourceRva(optionalAt, optionalSize)) return false;
        const std::uint64_t tableAt = optionalAt + optionalSize;
        if (sectionCount == 0 || sectionCount > kMaxSections) return false;
        sections_ = std::span(sectionTable_).first(sectionCount * kSectionHeaderSize);
        return read(tableAt, sections_);
    }

    bool readResourceRva(std::uint64_t optionalAt, std::uint16_t optionalSize)
    {
        std::array<std::uint8_t, 2> magic{};
        if (optionalSize < magic.size() || !read(optionalAt, magic)) return false;
        const std::uint16_t kind = readU16(magic, 0);
        if (kind != kPe32Magic && kind != kPe32PlusMagic) return false;
        const std::size_t countAt = kind == kPe32Magic ? kPe32DirectoryCountAt : kPe32PlusDirectoryCountAt;
        const std::size_t directoryAt = countAt + 4 + kResourceDirectory * kDataDirectorySize;
        std::array<std::uint8_t, kLongestOptionalHead> optional{};
        const std::size_t needed = directoryAt + kDataDirectorySize;
        if (optionalSize < needed) return false;
        const auto head = std::span(optional).first(needed);
        if (!read(optionalAt, head) || readU32(head, countAt) <= kResourceDirectory) return false;
        resourceRva_ = readU32(head, directoryAt);
        return resourceRva_ != 0 && readU32(head, directoryAt + 4) != 0;
    }

    // The file offset of size bytes at an RVA, when one section holds all of them in the file.
    std::optional<std::uint64_t> fileOffset(std::uint32_t rva, std::uint32_t size) const
    {
        for (std::size_t at = 0; at < sections_.size(); at += kSectionHeaderSize) {
            const auto section = std::span<const std::uint8_t>(sections_).subspan(at, kSectionHeaderSize);
            const std::uint32_t virtualSize = readU32(section, 8);
            const std::uint32_t start = readU32(section, 12);
            const std::uint32_t rawSize = readU32(section, 16);
            // Bytes past the virtual size are not part of the loaded image.
            const std::uint32_t length = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
            if (rva < start || rva - start > length || size > length - (rva - start)) continue;
            const std::uint64_t offset = std::uint64_t(readU32(section, 20)) + (rva - start);
            if (offset > fileSize_ || size > fileSize_ - offset) return std::nullopt;
            return offset;
        }
        return std::nullopt;
    }

    bool readRva(std::uint32_t rva, std::span<std::uint8_t> out)
    {
        const auto offset = fileOffset(rva, static_cast<std::uint32_t>(out.size()));
        return offset && read(*offset, out);
    }

    // A read at an offset from the start of the resources.
    bool readResource(std::uint64_t offset, std::span<std::uint8_t> out)
    {
        const std::uint64_t rva = resourceRva_ + offset;
        return rva <= std::numeric_limits<std::uint32_t>::max() && readRva(static_cast<std::uint32_t>(rva), out);
    }

    // The offset field of the entry of the directory at dirOffset that pick chooses.
    std::optional<std::uint32_t> pickEntry(std::uint32_t dirOffset, Pick pick)
    {
        std::array<std::uint8_t, kDirectoryHeaderSize> header{};
        if (!readResource(dirOffset, header)) return std::nullopt;
        const std::uint32_t named = readU16(header, 12);
        const std::uint32_t numbered = readU16(header, 14);
        const std::uint64_t entriesAt = std::uint64_t(dirOffset) + kDirectoryHeaderSize;
        std::array<std::uint8_t, kDirectoryEntrySize> entry{};
        if (pick == Pick::firstLanguage) {
            if (named + numbered == 0 || !readResource(entriesAt, entry)) return std::nullopt;
            return readU32(entry, 4);
        }
        const std::uint32_t wanted = pick == Pick::versionType ? kVersionType : kVersionName;
        std::optional<std::uint32_t> first;
        for (std::uint32_t i = named; i < named + numbered; ++i) {
            if (!readResource(entriesAt + std::uint64_t(i) * kDirectoryEntrySize, entry)) return std::nullopt;
            const std::uint32_t id = readU32(entry, 0);
            if (id == wanted) return readU32(entry, 4);
            if (!first && !(id & kTopBit)) first = readU32(entry, 4);
        }
        return pick == Pick::versionName ? first : std::nullopt;
    }

    // The file version from the version block of size bytes at rva.
    std::optional<PeFileVersion> versionBlock(std::uint32_t rva, std::uint32_t size)
    {
        std::array<std::uint8_t, kVersionHeadSize> head{};
        if (size < head.size() || !readRva(rva, head)) return std::nullopt;
        const std::uint16_t length = readU16(head, 0);
        const std::uint16_t valueLength = readU16(head, 2);
        if (length < head.size() || length > size || valueLength < kFixedInfoSize ||
            valueLength > length - kFixedInfoAt)
            return std::nullopt;
        // The whole block as its header gives it must lie in the file, as the system reads it all.
        if (!fileOffset(rva, length)) return std::nullopt;
        for (std::size_t i = 0; i < kKeySize / 2; ++i)
            if (readU16(head, kKeyAt + 2 * i) != kVersionKey[i]) return std::nullopt;
        if (readU32(head, kFixedInfoAt) != kFixedInfoSignature) return std::nullopt;
        blockRva_ = rva;
        blockLength_ = length;
        return PeFileVersion{readU32(head, kFixedInfoAt + 8), readU32(head, kFixedInfoAt + 12)};
    }

public:
    // The block version() found, read whole.
    std::optional<std::vector<std::uint8_t>> block()
    {
        if (!version()) return std::nullopt;
        std::vector<std::uint8_t> bytes(blockLength_);
        if (!readRva(blockRva_, bytes)) return std::nullopt;
        return bytes;
    }

private:

    ByteSource& source_;
    std::uint64_t fileSize_;
    std::uint32_t resourceRva_ = 0;
    std::uint32_t blockRva_ = 0;
    std::uint16_t blockLength_ = 0;
    std::array<std::uint8_t, kWindowSize> window_;
    std::uint64_t windowAt_ = 0;
    std::size_t windowSize_ = 0;
    std::array<std::uint8_t, kMaxSections * kSectionHeaderSize> sectionTable_{};
    std::span<std::uint8_t> sections_;
};

// One block of a version resource: wLength u16, wValueLength u16, wType u16, the key in UTF-16
// with its terminator, padding to a multiple of 4, the value, padding, then the child blocks.
struct VersionNode {
    std::span<const std::uint8_t> bytes; // the whole block, wLength bytes
    std::span<const std::uint8_t> key;   // UTF-16LE, without its terminator
    std::span<const std::uint8_t> value; // as the block gives it, padding excluded
    std::size_t childrenAt = 0;
};

constexpr std::size_t alignedTo4(std::size_t at) { return (at + 3) / 4 * 4; }

// The block at the start of bytes; nothing when it does not fit or has no terminated key.
std::optional<VersionNode> readNode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kKeyAt) return std::nullopt;
    const std::size_t length = readU16(bytes, 0);
    if (length < kKeyAt || length > bytes.size()) return std::nullopt;
    VersionNode node;
    node.bytes = bytes.first(length);
    std::size_t at = kKeyAt;
    while (at + 2 <= length && readU16(node.bytes, at) != 0) at += 2;
    if (at + 2 > length) return std::nullopt;
    node.key = node.bytes.subspan(kKeyAt, at - kKeyAt);
    // A text value's length counts UTF-16 units, any other value's bytes.
    const bool text = readU16(bytes, 4) == 1;
    const std::size_t valueBytes = std::size_t(readU16(bytes, 2)) * (text ? 2 : 1);
    const std::size_t valueAt = std::min(alignedTo4(at + 2), length);
    if (valueBytes > length - valueAt) return std::nullopt;
    node.value = node.bytes.subspan(valueAt, valueBytes);
    node.childrenAt = std::min(alignedTo4(valueAt + valueBytes), length);
    return node;
}

bool keyIs(std::span<const std::uint8_t> key, std::string_view name)
{
    if (key.size() != name.size() * 2) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (readU16(key, 2 * i) != static_cast<unsigned char>(name[i])) return false;
    return true;
}

// The child of parent whose key is name (when name is empty, the first child).
std::optional<VersionNode> findChild(const VersionNode& parent, std::string_view name)
{
    std::size_t at = parent.childrenAt;
    while (at + kKeyAt <= parent.bytes.size()) {
        const auto child = readNode(parent.bytes.subspan(at));
        if (!child) return std::nullopt;
        if (name.empty() || keyIs(child->key, name)) return child;
        at = alignedTo4(at + child->bytes.size());
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> readPeVersionBlock(ByteSource& source, std::uint64_t fileSize)
{
    return PeWalker(source, fileSize).block();
}

std::optional<std::span<const std::uint8_t>> versionString(std::span<const std::uint8_t> block, std::string_view key)
{
    const auto root = readNode(block);
    if (!root || !keyIs(root->key, "VS_VERSION_INFO")) return std::nullopt;
    const auto info = findChild(*root, "StringFileInfo");
    const auto table = info ? findChild(*info, {}) : std::nullopt;
    const auto entry = table ? findChild(*table, key) : std::nullopt;
    if (!entry) return std::nullopt;
    std::size_t units = 0;
    while (2 * units + 2 <= entry->value.size() && readU16(entry->value, 2 * units) != 0) ++units;
    return entry->value.first(2 * units);
}

std::optional<PeFileVersion> readPeFileVersion(ByteSource& source, std::uint64_t fileSize)
{
    return PeWalker(source, fileSize).version();
}

} // namespace format
