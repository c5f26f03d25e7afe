// Copying the installer while computing the CRC-32 of everything before its last 16 bytes.
#include "package/installer_copy.h"

#include "base/result_codes.h"
#include "package/file_io.h"

#include <algorithm>
#include <array>
#include <vector>

namespace package {

format::Integrity copyCheckingIntegrity(const std::string& from, const std::string& to)
{
    InputFile in(from);
    OutputFile out(to);
    const std::uint64_t size = static_cast<std::uint64_t>(in.size());
    const std::uint64_t covered = size >= format::kTrailerSize ? size - format::kTrailerSize : 0;
    format::Crc32 crc;
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::uint64_t position = 0;
    while (const std::size_t got = in.readSome(buffer.data(), buffer.size())) {
        out.write(buffer.data(), got);
        const std::uint64_t checked = position < covered ? std::min<std::uint64_t>(got, covered - position) : 0;
        crc.update({buffer.data(), static_cast<std::size_t>(checked)});
        position += got;
    }
    out.close();
    // A file that changed size while it was copied is no copy of it.
    if (position != size)
        throw FileError{result::shortRead};
    if (size < format::kTrailerSize)
        return format::Integrity::unchecked;
    std::array<std::uint8_t, format::kTrailerSize> last{};
    in.seek(static_cast<std::int64_t>(covered));
    in.read(last.data(), last.size());
    return format::judgeIntegrity(last, size, crc.value());
}

} // namespace package
