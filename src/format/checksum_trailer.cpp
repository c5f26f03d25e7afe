// CRC-32 and the installer's checksum trailer.
#include "checksum_trailer.h"

#include "byte_order.h"

#include <algorithm>

namespace format {

namespace {

using CrcTable = std::array<std::uint32_t, 256>;

// Builds the 256-entry lookup table for the byte-at-a-time CRC: entry i is i put through eight
// shift-and-xor rounds of the reflected polynomial, so update handles one whole byte per table
// lookup.
CrcTable makeTable()
{
    CrcTable table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

// Made when the program starts rather than stored: a few instructions instead of 1 KB of the
// installer's file.
const CrcTable kTable = makeTable();

// Decodes the 16 bytes at offset at, or gives nothing when they do not fit before fileSize, the
// read fails or neither magic is there. fileSize - at is computed only after at <= fileSize, so it
// cannot wrap; e.g. fileSize 20, at 10 leaves 10 < 16 and gives nothing.
std::optional<Trailer> trailerAt(ByteSource& source, std::uint64_t fileSize, std::uint64_t at)
{
    std::array<std::uint8_t, kTrailerSize> bytes{};
    if (at > fileSize || fileSize - at < kTrailerSize || !source.readAt(at, bytes))
        return std::nullopt;
    return decodeTrailer(bytes);
}

// The fields a signature changes, as the header within the covered bytes places them: the
// packer reads them from the same bytes when it seals the file.
std::array<ByteRange, 2> signingFieldsBefore(ByteSource& source, std::uint64_t end)
{
    const SigningFields fields = readSigningFields(source, end);
    std::array<ByteRange, 2> ranges{};
    if (fields.checksumAt)
        ranges[0] = {*fields.checksumAt, kPeChecksumSize};
    if (fields.certificateEntryAt)
        ranges[1] = {*fields.certificateEntryAt, kCertificateEntrySize};
    return ranges;
}

// A trailer of the signable kind ending at the certificate table or in the padding before it.
TrailerPlacement beforeCertificates(ByteSource& source, std::uint64_t fileSize, ByteRange table)
{
    TrailerPlacement placement;
    placement.certificates = table;
    // Tries the places where a trailer ends 0 to 7 bytes before the table, nearest first; e.g. a
    // table at 4096 tries offsets 4080, 4079, down to 4073, and the first signable trailer found
    // wins.
    for (std::uint64_t padding = 0; padding <= kMostSigningPadding; ++padding) {
        // Stops before table.offset - 16 - padding would wrap below zero, for a table that starts
        // too near the file's start.
        if (table.offset < kTrailerSize + padding)
            break;
        const std::uint64_t at = table.offset - kTrailerSize - padding;
        const std::optional<Trailer> trailer = trailerAt(source, fileSize, at);
        if (trailer && trailer->kind == TrailerKind::signable) {
            placement.trailer = trailer;
            placement.at = at;
            placement.leftOut = signingFieldsBefore(source, at);
            return placement;
        }
    }
    // No signable trailer in any of those places: trailer stays empty, so the file is judged
    // unchecked, but certificates still records the table.
    return placement;
}

} // namespace

void Crc32::update(std::span<const std::uint8_t> bytes)
{
    // state_ starts at all ones and value() inverts it, so feeding the bytes in chunks of any
    // split gives the same CRC as a single call.
    std::uint32_t c = state_;
    for (std::uint8_t b : bytes)
        c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    state_ = c;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes)
{
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

std::array<std::uint8_t, kTrailerSize> encodeTrailer(const Trailer& trailer)
{
    std::array<std::uint8_t, kTrailerSize> bytes{};
    const auto& magic = trailer.kind == TrailerKind::whole ? kTrailerMagic : kSignableTrailerMagic;
    std::copy(magic.begin(), magic.end(), bytes.begin());
    writeU32(bytes, 8, trailer.coveredLength);
    writeU32(bytes, 12, trailer.crc);
    return bytes;
}

std::optional<Trailer> decodeTrailer(std::span<const std::uint8_t, kTrailerSize> bytes)
{
    TrailerKind kind;
    if (std::equal(kTrailerMagic.begin(), kTrailerMagic.end(), bytes.begin()))
        kind = TrailerKind::whole;
    else if (std::equal(kSignableTrailerMagic.begin(), kSignableTrailerMagic.end(), bytes.begin()))
        kind = TrailerKind::signable;
    else
        return std::nullopt;
    return Trailer{kind, readU32(bytes, 8), readU32(bytes, 12)};
}

TrailerPlacement locateTrailer(ByteSource& source, std::uint64_t fileSize)
{
    // A certificate entry that names no table at the end is no signature: read as unsigned.
    if (const std::optional<ByteRange> table = certificateTable(readSigningFields(source, fileSize), fileSize))
        return beforeCertificates(source, fileSize, *table);
    // Unsigned: a trailer can only be the last 16 bytes, and a file shorter than that has none.
    TrailerPlacement placement;
    if (fileSize < kTrailerSize)
        return placement;
    placement.at = fileSize - kTrailerSize;
    placement.trailer = trailerAt(source, fileSize, placement.at);
    // A trailer of the whole kind keeps leftOut empty, so its CRC covers every byte before it.
    if (placement.trailer && placement.trailer->kind == TrailerKind::signable)
        placement.leftOut = signingFieldsBefore(source, placement.at);
    return placement;
}

// With no trailer covered_ is 0, so update feeds nothing and value() is the CRC of no bytes.
CoveredCrc::CoveredCrc(const TrailerPlacement& placement)
    : covered_(placement.trailer ? placement.at : 0)
    , leftOut_(placement.leftOut)
{
}

void CoveredCrc::update(std::span<const std::uint8_t> bytes)
{
    // position_ counts every byte fed so far, giving each chunk its file offsets; bytes at or past
    // covered_ are not fed.
    const std::uint64_t start = position_;
    position_ += bytes.size();
    const std::uint64_t end = std::min(position_, covered_);
    std::uint64_t p = start;
    while (p < end) {
        std::uint64_t next = end;
        bool skipped = false;
        // Jumps p past a left-out range it lies in, or else shortens this run to stop at the
        // nearest range ahead; a range of size 0 is an empty slot and is passed over. Example:
        // covered 100, range {40, 4}, one 100-byte chunk: feeds 0..40, jumps to 44, feeds 44..100.
        for (const ByteRange& r : leftOut_) {
            if (r.size != 0 && p >= r.offset && p - r.offset < r.size) {
                p = std::min(end, r.offset + r.size);
                skipped = true;
            } else if (r.size != 0 && r.offset > p) {
                next = std::min(next, r.offset);
            }
        }
        // After a jump the scan starts again, so the new p is tested against both ranges.
        if (skipped)
            continue;
        crc_.update(bytes.subspan(static_cast<std::size_t>(p - start), static_cast<std::size_t>(next - p)));
        p = next;
    }
}

Integrity judgeIntegrity(const TrailerPlacement& placement, std::uint32_t crcOfCovered)
{
    if (!placement.trailer)
        return Integrity::unchecked;
    // The magic where a trailer belongs says one was written: bytes added or lost before it are damage.
    if (placement.trailer->coveredLength != placement.at || placement.trailer->crc != crcOfCovered)
        return Integrity::damaged;
    return Integrity::intact;
}

std::uint32_t coveredCrc(const TrailerPlacement& placement, std::span<const std::uint8_t> file)
{
    CoveredCrc crc(placement);
    crc.update(file);
    return crc.value();
}

Integrity checkIntegrity(std::span<const std::uint8_t> file)
{
    MemorySource source(file);
    const TrailerPlacement placement = locateTrailer(source, file.size());
    return judgeIntegrity(placement, coveredCrc(placement, file));
}

void sealInstaller(std::vector<std::uint8_t>& file)
{
    // Strips a trailer of either kind already at the end, so sealing twice leaves one trailer
    // rather than one covering another.
    if (file.size() >= kTrailerSize && decodeTrailer(std::span(file).last<kTrailerSize>()))
        file.resize(file.size() - kTrailerSize);
    MemorySource source(file);
    TrailerPlacement placement;
    // crc is 0 only to fill the struct: CoveredCrc uses just at, leftOut and whether a trailer is
    // present, and the computed CRC replaces the 0 before encoding.
    placement.trailer = Trailer{TrailerKind::signable, static_cast<std::uint32_t>(file.size()), 0};
    placement.at = file.size();
    // The left-out fields are found from the bytes before the trailer, the same way locateTrailer
    // finds them when it reads the file back.
    placement.leftOut = signingFieldsBefore(source, file.size());
    placement.trailer->crc = coveredCrc(placement, file);
    const auto bytes = encodeTrailer(*placement.trailer);
    file.insert(file.end(), bytes.begin(), bytes.end());
}

} // namespace format
