// What an author's file is as a picture, told from its first bytes (and its name where the bytes
// say nothing): a format sspack can prepare, one that Windows' own decoders cannot show, or none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sspack {

enum class PictureFormat {
    jpeg,
    png,
    gif,
    bmp,
    unsupported, // a picture format that neither sspack nor old Windows decodes (HEIC, WebP, TIFF...)
    none,        // not a picture by its content
};

struct PictureKind {
    PictureFormat format = PictureFormat::none;
    std::string name; // "HEIC", "WebP"... for an unsupported one; "JPEG"... otherwise
};

PictureKind recognisePicture(std::span<const std::uint8_t> file);

// Whether a file name's extension is one that pictures carry (".jpg", ".heic", ".webp"...): such a
// file whose content is no picture is a damaged picture rather than some other document.
bool hasPictureExtension(std::string_view fileName);

// How many images a GIF holds (stops counting at 2); 0 when its blocks cannot be walked.
unsigned gifImageCount(std::span<const std::uint8_t> file, unsigned stopAt = 2);

// The size of a BMP's information header (12, 40, 108, 124), 0 when it is no BMP.
std::uint32_t bmpInfoHeaderSize(std::span<const std::uint8_t> file);

// The extension sspack gives a picture of that format (".jpg", ".png", ".gif", ".bmp").
std::string_view extensionOf(PictureFormat format);

} // namespace sspack
