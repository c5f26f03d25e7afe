// Recognising installers and data files by their structure; other files by their signatures.
#include "file_kind.h"

#include "package_locate.h"

#include <byte_order.h>
#include <datafile_format.h>
#include <package_offset_marker.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace sspack {

namespace {

struct Signature {
    std::string_view bytes;
    std::string_view what;
};

// Files authors keep beside their savers, which a data file's header never starts with.
constexpr std::array<Signature, 14> kSignatures = {{
    {"\xFF\xD8\xFF", "a JPEG picture"},
    {"\x89PNG", "a PNG picture"},
    {"GIF8", "a GIF picture"},
    {"BM", "a BMP picture"},
    {"FWS", "a Flash movie"},
    {"CWS", "a Flash movie"},
    {"ZWS", "a Flash movie"},
    {"PK\x03\x04", "a ZIP archive"},
    {"%PDF", "a PDF document"},
    {"RIFF", "a RIFF file (sound or video)"},
    {"\x1F\x8B", "a gzip archive"},
    {"7z\xBC\xAF", "a 7-Zip archive"},
    {"Rar!", "a RAR archive"},
    {"\xEF\xBB\xBF", "a text file"},
}};

// Each prefix character is compared as an unsigned byte, so prefix bytes above 127 still match.
bool startsWith(std::span<const std::uint8_t> file, std::string_view prefix)
{
    return file.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), file.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Each header text field holds its terminating NUL, as every data file's does.
bool textFieldsTerminated(std::span<const std::uint8_t> file)
{
    using H = format::DataFileHeader;
    const std::array<std::pair<std::size_t, std::size_t>, 4> fields = {
        {{H::titleAt, H::titleSize}, {H::movieNameAt, H::movieNameSize}, {H::webAddressAt, H::webAddressSize},
         {H::captionAt, H::captionSize}}};
    return std::all_of(fields.begin(), fields.end(), [&](const auto& field) {
        // Reads inside the header; callers reach this only after the size test in recogniseFile
        // guarantees the whole header is present.
        const auto begin = file.begin() + static_cast<std::ptrdiff_t>(field.first);
        return std::find(begin, begin + static_cast<std::ptrdiff_t>(field.second), 0) !=
               begin + static_cast<std::ptrdiff_t>(field.second);
    });
}

// A member header's tag after the header: a data file whose count was damaged still has them.
bool holdsMemberTag(std::span<const std::uint8_t> file)
{
    static constexpr std::string_view tag = "CHUN";
    // subspan needs at least a full header; recogniseFile checks the size before calling this.
    const auto rest = file.subspan(format::kDataHeaderSize);
    return std::search(rest.begin(), rest.end(), tag.begin(), tag.end(),
                       [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }) != rest.end();
}

bool isTextLike(std::span<const std::uint8_t> file)
{
    // Only the first 512 bytes are examined, and an empty file is never treated as text.
    const auto head = file.first(std::min<std::size_t>(file.size(), 512));
    return !head.empty() && std::all_of(head.begin(), head.end(), [](std::uint8_t b) {
        return b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b != 127);
    });
}

} // namespace

Recognised recogniseFile(std::span<const std::uint8_t> file)
{
    // Installers are tested first; a program without an offset marker and without a self-described
    // table is reported as "other", not as an installer.
    if (looksLikeInstaller(file)) {
        if (format::findPackageOffsetField(file).status == format::MarkerSearch::missing &&
            !findSelfDescribedTable(file))
            return {FileKind::other, "a Windows program that carries no saver package"};
        return {FileKind::installer, ""};
    }
    // Signatures are checked before the size test, so a short picture is named as a picture and
    // not reported as a short file.
    for (const Signature& s : kSignatures)
        if (startsWith(file, s.bytes))
            return {FileKind::other, std::string(s.what)};
    if (file.size() < format::kDataHeaderSize)
        return {FileKind::other, isTextLike(file) ? "a text file"
                                                  : std::to_string(file.size()) +
                                                        " bytes, fewer than a data file's 1240-byte header"};
    const std::int32_t count = format::readI32(file, format::DataFileHeader::memberCountAt);
    // Either check is enough: a count of -5 still passes when a "CHUN" tag follows the header, and
    // a count in range needs all four text fields to be terminated.
    if ((count >= 0 && count <= format::kMaxMembers && textFieldsTerminated(file)) || holdsMemberTag(file))
        return {FileKind::dataFile, ""};
    return {FileKind::other, isTextLike(file) ? "a text file" : "no data file header and no member in it"};
}

} // namespace sspack
