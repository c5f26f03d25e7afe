// Preparing one of an author's pictures for every Windows the saver runs on: turned upright as its
// EXIF orientation says, scaled down to a screen's size, and stored as a baseline JPEG unless the
// original is smaller and already right; or the reason it cannot be taken.
#pragma once

#include "picture_image.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sspack {

struct PrepareSettings {
    PictureDimensions maxSize{3840, 2160};
    int quality = 90;
    PictureLimits limits;
    bool keepOriginals = false; // pictures taken as they are, only recognised
};

enum class PreparedAs { kept, converted, skipped };

enum class SkipReason {
    notPicture,  // some other file
    unsupported, // a picture format old Windows cannot show: the author converts it
    unreadable,  // damaged, or not what its name says
    tooLarge,    // over the file or pixel limit
};

struct PreparedPicture {
    PreparedAs outcome = PreparedAs::skipped;
    SkipReason skip = SkipReason::notPicture;
    // Skipped: why, in words. Kept or converted: what was done, or nothing.
    std::string note;
    std::vector<std::uint8_t> bytes; // the picture to store
    std::string extension;           // of the stored format: ".jpg", ".gif" or ".bmp"
    PictureDimensions size;          // of the stored picture (an animation's first image); 0x0 if not decoded
};

PreparedPicture preparePicture(std::span<const std::uint8_t> file, std::string_view fileName,
                               const PrepareSettings& settings);

// The installer's splash: a baseline JPEG of exactly the box's size, made from the picture filled
// and cut around its centre (upright first). A baseline JPEG of that size is taken as it is.
// Throws ToolError saying why the file cannot give one.
std::vector<std::uint8_t> makeSplash(std::span<const std::uint8_t> file, PictureDimensions box,
                                     const PrepareSettings& settings);

} // namespace sspack
