// Copying the installer while computing the CRC-32 of the bytes its checksum trailer covers.
#include "package/installer_copy.h"

#include "base/result_codes.h"
#include "package/file_io.h"

#include <utility>
#include <vector>

namespace package {

namespace {

// The file the trailer is looked for in, read through the installer's own file layer.
class FileSource final : public format::ByteSource {
public:
    explicit FileSource(InputFile& file)
        : file_(file)
    {
    }

    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        return file_.seek(static_cast<std::int64_t>(offset)) == 0 && file_.read(out.data(), out.size()) == 0;
    }

private:
    InputFile& file_;
};

// Copies everything in to out, each chunk fed to the CRC; 0 or the failure.
std::int32_t copyAll(InputFile& in, OutputFile& out, format::CoveredCrc& crc, std::uint64_t& position)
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
        crc.update({buffer.data(), got});
        position += got;
    }
}

} // namespace

CopyVerdict copyCheckingIntegrity(const std::string& from, const std::string& to)
{
    InputFile in(from);
    if (in.error())
        return {in.error()};
    OutputFile out(to, true);
    if (out.error())
        return {out.error()};
    std::int64_t fileSize = 0;
    if (const std::int32_t r = in.size(fileSize))
        return {r};
    const std::uint64_t size = static_cast<std::uint64_t>(fileSize);
    // A few small reads of the header and of where the trailer can be, before the one pass.
    FileSource source(in);
    const format::TrailerPlacement placement = format::locateTrailer(source, size);
    if (const std::int32_t r = in.seek(0))
        return {r};
    format::CoveredCrc crc(placement);
    std::uint64_t position = 0;
    if (const std::int32_t r = copyAll(in, out, crc, position))
        return {r};
    ui::FileHandle copy(out.release());
    // A file that changed size while it was copied is no copy of it.
    if (position != size)
        return {result::shortRead};
    return {0, format::judgeIntegrity(placement, crc.value()), std::move(copy)};
}

} // namespace package
