// Finding, reading and patching the package offset field of an installer stub.
#include "package_offset_marker.h"

#include "byte_order.h"

#include <algorithm>
#include <functional>

namespace format {

OffsetField findPackageOffsetField(std::span<const std::uint8_t> stub)
{
    const std::boyer_moore_horspool_searcher searcher(kPackageOffsetMarker.begin(), kPackageOffsetMarker.end());
    OffsetField result;
    std::size_t hits = 0;
    auto from = stub.begin();
    while (true) {
        // Restarting one byte past each hit, rather than past its end, also counts occurrences
        // that overlap an earlier one.
        const auto [at, atEnd] = searcher(from, stub.end());
        if (at == stub.end())
            break;
        ++hits;
        // The offset field starts right after the marker, so the position is the marker's end;
        // only the last hit is kept, which is enough because any count but one is rejected below.
        result.position = static_cast<std::size_t>(atEnd - stub.begin());
        from = at + 1;
    }
    if (hits == 0)
        result.status = MarkerSearch::missing;
    else if (hits > 1)
        result.status = MarkerSearch::ambiguous;
    else if (result.position + kOffsetFieldSize > stub.size())
        result.status = MarkerSearch::truncated;
    else
        result.status = MarkerSearch::found;
    // Zeroing keeps callers from using a position left over from a rejected search.
    if (result.status != MarkerSearch::found)
        result.position = 0;
    return result;
}

std::optional<std::uint32_t> readPackageOffset(std::span<const std::uint8_t> stub)
{
    const OffsetField field = findPackageOffsetField(stub);
    if (field.status != MarkerSearch::found)
        return std::nullopt;
    // The found status guarantees the four bytes at this position lie inside the stub.
    return readU32(stub, field.position);
}

MarkerSearch patchPackageOffset(std::span<std::uint8_t> stub, std::uint32_t offset)
{
    const OffsetField field = findPackageOffsetField(stub);
    if (field.status == MarkerSearch::found)
        writeU32(stub, field.position, offset);
    return field.status;
}

std::string_view describe(MarkerSearch status)
{
    switch (status) {
    case MarkerSearch::found:
        return "package offset marker found";
    case MarkerSearch::missing:
        return "no package offset marker (not an installer stub)";
    case MarkerSearch::ambiguous:
        return "package offset marker occurs more than once";
    case MarkerSearch::truncated:
        return "package offset marker at the very end, no room for the offset";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return "unknown marker search result";
}

} // namespace format
