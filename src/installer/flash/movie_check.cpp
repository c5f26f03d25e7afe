// Reads at most four bytes of a movie, never past its end, with other writers shut out meanwhile.
#include "flash/movie_check.h"

#include "base/result_codes.h"
#include "swf_header.h"
#include "ui/win_handle.h"
#include "winsys/QLX_FileUtils.h"

#include <windows.h>

namespace {

struct HeadRead {
    std::int32_t error = 0; // a system error number
    std::string bytes;      // what could be read, up to the count asked for
};

HeadRead readHead(const std::string& path, DWORD count)
{
    HeadRead head;
    const ui::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        head.error = static_cast<std::int32_t>(GetLastError());
        return head;
    }
    head.bytes.resize(count);
    DWORD got = 0;
    if (!ReadFile(file.get(), head.bytes.data(), count, &got, nullptr)) {
        head.error = static_cast<std::int32_t>(GetLastError());
        got = 0;
    }
    head.bytes.resize(got);
    return head;
}

} // namespace

std::int32_t readSWFFileFormatType(MovieInfo& movie, const std::string& swfFilename)
{
    if (!fileExists(swfFilename)) return result::ok;
    const HeadRead head = readHead(swfFilename, format::kSwfSignatureSize);
    if (head.error != 0) return head.error;
    movie.movieFormat = head.bytes;
    return format::isSwfSignature(movie.movieFormat) ? result::ok : result::notSwf;
}

std::int32_t readSWFFile_FWS_Format(MovieInfo& movie, const std::string& path)
{
    movie.movieVersion = 0;
    if (!fileExists(path)) return result::ok;
    const HeadRead head = readHead(path, format::kSwfSignatureSize + 1);
    if (head.error != 0) return head.error;
    // A file that ends inside the header is no movie.
    if (head.bytes.size() < format::kSwfSignatureSize + 1
        || !format::isSwfSignature(std::string_view(head.bytes).substr(0, format::kSwfSignatureSize))) {
        return result::notSwf;
    }
    movie.movieVersion = static_cast<std::uint8_t>(head.bytes[format::kSwfSignatureSize]);
    switch (format::checkSwfVersion(movie.movieVersion)) {
    case format::SwfVersionCheck::tooNew: return result::swfTooNew;
    case format::SwfVersionCheck::tooOld: return result::swfTooOld;
    case format::SwfVersionCheck::accepted: break;
    }
    return result::ok;
}
