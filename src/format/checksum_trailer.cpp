// CRC-32 and the installer's checksum trailer.
#include "checksum_trailer.h"

#include "byte_order.h"

#include <algorithm>

namespace format {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

bool endsWithTrailer(std::span<const std::uint8_t> file)
{
    return file.size() >= kTrailerSize && decodeTrailer(file.last<kTrailerSize>()).has_value();
}

} // namespace

void Crc32::update(std::span<const std::uint8_t> bytes)
{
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
    std::copy(kTrailerMagic.begin(), kTrailerMagic.end(), bytes.begin());
    writeU32(bytes, 8, trailer.coveredLength);
    writeU32(bytes, 12, trailer.crc);
    return bytes;
}

std::optional<Trailer> decodeTrailer(std::span<const std::uint8_t, kTrailerSize> last)
{
    if (!std::equal(kTrailerMagic.begin(), kTrailerMagic.end(), last.begin()))
        return std::nullopt;
    return Trailer{readU32(last, 8), readU32(last, 12)};
}

Integrity judgeIntegrity(std::span<const std::uint8_t, kTrailerSize> last, std::uint64_t fileSize,
                         std::uint32_t crcOfCovered)
{
    const std::optional<Trailer> trailer = decodeTrailer(last);
    if (!trailer)
        return Integrity::unchecked;
    // The magic at the very end says a trailer was written: bytes added or lost before it are damage.
    if (fileSize < kTrailerSize || trailer->coveredLength != fileSize - kTrailerSize || trailer->crc != crcOfCovered)
        return Integrity::damaged;
    return Integrity::intact;
}

Integrity checkIntegrity(std::span<const std::uint8_t> file)
{
    if (file.size() < kTrailerSize)
        return Integrity::unchecked;
    const std::span<const std::uint8_t> covered = file.first(file.size() - kTrailerSize);
    return judgeIntegrity(file.last<kTrailerSize>(), file.size(), crc32(covered));
}

void sealInstaller(std::vector<std::uint8_t>& file)
{
    if (endsWithTrailer(file))
        file.resize(file.size() - kTrailerSize);
    const Trailer trailer{static_cast<std::uint32_t>(file.size()), crc32(file)};
    const auto bytes = encodeTrailer(trailer);
    file.insert(file.end(), bytes.begin(), bytes.end());
}

} // namespace format
