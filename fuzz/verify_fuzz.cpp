// Fuzz target: sspack verify on a whole installer and on a data file (the same bytes read both
// ways), expanding every compressed entry and member the checks let through; and the checksum
// trailer on the same bytes: what it reads lies inside them, and once sealed they check as intact
// and with a changed covered byte as not intact.
#include "fuzz_oracles.h"
#include "verifier.h"

#include <checksum_trailer.h>

#include <span>
#include <vector>

namespace {

bool leftOut(const format::TrailerPlacement& placement, std::uint64_t at)
{
    for (const format::ByteRange& r : placement.leftOut)
        if (at >= r.offset && at - r.offset < r.size)
            return true;
    return false;
}

void checkTrailer(const std::uint8_t* data, std::size_t size)
{
    format::MemorySource source({data, size});
    const format::TrailerPlacement placement = format::locateTrailer(source, size);
    if (placement.trailer)
        fuzz::touch(data, size, placement.at, format::kTrailerSize);
    for (const format::ByteRange& r : placement.leftOut)
        fuzz::touch(data, size, r.offset, r.size);
    if (placement.certificates)
        fuzz::touch(data, size, placement.certificates->offset, placement.certificates->size);

    std::vector<std::uint8_t> sealed(data, data + size);
    format::sealInstaller(sealed);
    format::MemorySource sealedSource(sealed);
    const format::TrailerPlacement resealed = format::locateTrailer(sealedSource, sealed.size());
    // A header whose certificate entry names the sealed file's end makes it read as signed.
    if (resealed.certificates)
        return;
    fuzz::require(format::checkIntegrity(sealed) == format::Integrity::intact);
    if (resealed.at == 0)
        return;
    const std::uint64_t at = (size * 2654435761u) % resealed.at;
    if (leftOut(resealed, at))
        return;
    sealed[at] ^= 0x01;
    // Damaged; or unchecked, when the change made the header name a certificate table at the end.
    fuzz::require(format::checkIntegrity(sealed) != format::Integrity::intact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    sspack::verifyInstaller(file, std::nullopt);
    sspack::verifyDataFile(file);
    checkTrailer(data, size);
    return 0;
}
