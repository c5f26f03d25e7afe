// Copying the installer while computing the CRC-32 of everything before its last 16 bytes.
#include "package/installer_copy.h"

#include "base/result_codes.h"
#include "package/file_io.h"

#include <algorithm>
#include <array>
#include <vector>

namespace package {

namespace {

// Copies everything in to out, the CRC taken over the first covered bytes; 0 or the failure.
std::int32_t copyAll(InputFile& in, OutputFile& out, std::uint64_t covered, format::Crc32& crc, std::uint64_t& position)
{
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        std::size_t got = 0;
        if (const std::int32_t r = in.readSome(buffer.data(), buffer.size(), got))
            return r;
        if (got == 0)
            return 0;
        if (const std::int32_t r = out.write(buffer.data(), got))
            return r;
        const std::uint64_t checked = position < covered ? std::min<std::uint64_t>(got, covered - position) : 0;
        crc.update({buffer.data(), static_cast<std::size_t>(checked)});
        position += got;
    }
}

} // namespace

CopyVerdict copyCheckingIntegrity(const std::string& from, const std::string& to)
{
    InputFile in(from);
    if (in.error())
        return {in.error()};
    OutputFile out(to);
    if (out.error())
        return {out.error()};
    std::int64_t fileSize = 0;
    if (const std::int32_t r = in.size(fileSize))
        return {r};
    const std::uint64_t size = static_cast<std::uint64_t>(fileSize);
    const std::uint64_t covered = size >= format::kTrailerSize ? size - format::kTrailerSize : 0;
    format::Crc32 crc;
    std::uint64_t position = 0;
    if (const std::int32_t r = copyAll(in, out, covered, crc, position))
        return {r};
    if (const std::int32_t r = out.close())
        return {r};
    // A file that changed size while it was copied is no copy of it.
    if (position != size)
        return {result::shortRead};
    if (size < format::kTrailerSize)
        return {0, format::Integrity::unchecked};
    std::array<std::uint8_t, format::kTrailerSize> last{};
    if (const std::int32_t r = in.seek(static_cast<std::int64_t>(covered)))
        return {r};
    if (const std::int32_t r = in.read(last.data(), last.size()))
        return {r};
    return {0, format::judgeIntegrity(last, size, crc.value())};
}

} // namespace package
