// Picture formats by their signatures, and the few header fields that decide whether a picture can
// be kept as it is.
#include "picture_kind.h"

#include <byte_order.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace sspack {

namespace {

using namespace std::string_view_literals;

bool startsWith(std::span<const std::uint8_t> file, std::string_view prefix, std::size_t at = 0)
{
    return file.size() >= at + prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

struct Signature {
    std::string_view bytes;
    std::size_t at;
    PictureFormat format;
    std::string_view name;
};

// Formats a phone, a camera or an editor writes that old Windows cannot show are named, so that the
// author is told to convert them rather than that they are damaged.
constexpr std::array<Signature, 16> kSignatures = {{
    {"\xFF\xD8\xFF"sv, 0, PictureFormat::jpeg, "JPEG"},
    {"\x89PNG\r\n\x1A\n"sv, 0, PictureFormat::png, "PNG"},
    {"GIF87a"sv, 0, PictureFormat::gif, "GIF"},
    {"GIF89a"sv, 0, PictureFormat::gif, "GIF"},
    {"BM"sv, 0, PictureFormat::bmp, "BMP"},
    {"WEBP"sv, 8, PictureFormat::unsupported, "WebP"},
    {"II*\0"sv, 0, PictureFormat::unsupported, "TIFF (or a camera's raw picture)"},
    {"MM\0*"sv, 0, PictureFormat::unsupported, "TIFF (or a camera's raw picture)"},
    {"IIRO"sv, 0, PictureFormat::unsupported, "camera raw (ORF)"},
    {"IIU\0"sv, 0, PictureFormat::unsupported, "camera raw (RW2)"},
    {"FUJIFILMCCD-RAW"sv, 0, PictureFormat::unsupported, "camera raw (RAF)"},
    {"\0\0\0\x0CJXL \r\n\x87\n"sv, 0, PictureFormat::unsupported, "JPEG XL"},
    {"\xFF\x0A"sv, 0, PictureFormat::unsupported, "JPEG XL"},
    {"\0\0\0\x0CjP  \r\n\x87\n"sv, 0, PictureFormat::unsupported, "JPEG 2000"},
    {"II\xBC"sv, 0, PictureFormat::unsupported, "JPEG XR"},
    {"8BPS"sv, 0, PictureFormat::unsupported, "Photoshop (PSD)"},
}};

// ISO media files ("ftyp" box) carry HEIC, HEIF, AVIF and raw CR3 pictures; the major brand says which.
std::optional<std::string_view> isoMediaPicture(std::span<const std::uint8_t> file)
{
    if (!startsWith(file, "ftyp", 4) || file.size() < 12)
        return std::nullopt;
    const std::string_view brand(reinterpret_cast<const char*>(file.data()) + 8, 4);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> brands = {{
        {"heic", "HEIC"},
        {"heix", "HEIC"},
        {"heim", "HEIC"},
        {"heis", "HEIC"},
        {"hevc", "HEIC"},
        {"hevx", "HEIC"},
        {"mif1", "HEIF"},
        {"msf1", "HEIF"},
        {"avif", "AVIF"},
        {"crx ", "camera raw (CR3)"},
    }};
    for (const auto& [code, name] : brands)
        if (brand == code)
            return name;
    if (brand == "avis")
        return "AVIF";
    return std::nullopt;
}

std::string lowerExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "";
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

PictureKind recognisePicture(std::span<const std::uint8_t> file)
{
    for (const Signature& s : kSignatures)
        if (startsWith(file, s.bytes, s.at) && (s.at == 0 || startsWith(file, "RIFF")))
            return {s.format, std::string(s.name)};
    if (const auto name = isoMediaPicture(file))
        return {PictureFormat::unsupported, std::string(*name)};
    return {PictureFormat::none, ""};
}

bool hasPictureExtension(std::string_view fileName)
{
    static constexpr std::array<std::string_view, 34> extensions = {
        "jpg", "jpeg", "jpe",  "jfif", "png", "gif", "bmp", "dib", "heic", "heif", "hif", "avif",
        "webp", "tif", "tiff", "jxl",  "jp2", "j2k", "jpf", "jxr", "wdp",  "psd",  "cr2", "cr3",
        "nef", "arw",  "dng",  "orf",  "rw2", "raf", "svg", "ico", "tga",  "pcx"};
    const std::string extension = lowerExtension(fileName);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

/* GIF: "GIF8?a", the logical screen descriptor (7 bytes; a global colour table of 3 * 2^(n+1)
   bytes when bit 7 of its flags is set), then blocks: 0x2C an image (a 9-byte descriptor, a local
   colour table likewise, the LZW code size, then data sub-blocks), 0x21 an extension (a label,
   then sub-blocks), 0x3B the end. Sub-blocks are a length byte and that many bytes; 0 ends them. */
unsigned gifImageCount(std::span<const std::uint8_t> file, unsigned stopAt)
{
    if (file.size() < 13 || !startsWith(file, "GIF8"))
        return 0;
    const auto colourTable = [](std::uint8_t flags) -> std::size_t {
        return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0;
    };
    std::size_t at = 13 + colourTable(file[10]);
    const auto skipSubBlocks = [&]() {
        while (at < file.size() && file[at] != 0)
            at += 1 + std::size_t(file[at]);
        ++at; // the terminating zero
        return at <= file.size();
    };
    unsigned images = 0;
    while (at < file.size() && images < stopAt) {
        const std::uint8_t block = file[at];
        if (block == 0x3B)
            return images;
        if (block == 0x21) {
            at += 2;
            if (!skipSubBlocks())
                return images;
        } else if (block == 0x2C) {
            if (at + 10 > file.size())
                return images;
            ++images;
            at += 10 + colourTable(file[at + 9]) + 1;
            if (!skipSubBlocks())
                return images;
        } else {
            return images;
        }
    }
    return images;
}

std::uint32_t bmpInfoHeaderSize(std::span<const std::uint8_t> file)
{
    if (file.size() < 18 || !startsWith(file, "BM"))
        return 0;
    return format::readU32(file, 14);
}

std::string_view extensionOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::png:
        return ".png";
    case PictureFormat::gif:
        return ".gif";
    case PictureFormat::bmp:
        return ".bmp";
    default:
        return ".jpg";
    }
}

} // namespace sspack
