// One picture's preparation: recognised, checked against the limits, decoded, turned upright,
// scaled, and kept or stored as a baseline JPEG, whichever is right and smaller.
#include "picture_prepare.h"

#include "picture_kind.h"
#include "picture_size.h"
#include "tool_error.h"

#include <exif_orientation.h>

namespace sspack {

namespace {

// "WxH" for notes, such as "4000x3000".
std::string sizeText(PictureDimensions size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Only the reason and the note are set; every other field keeps its default.
PreparedPicture skipped(SkipReason reason, std::string why)
{
    PreparedPicture result;
    result.skip = reason;
    result.note = std::move(why);
    return result;
}

// Over a limit gives tooLarge; anything else is unreadable and names the format, as in
// "unreadable: a damaged PNG picture: its header gives no size".
PreparedPicture skippedFor(const DecodeProblem& problem, const PictureKind& kind)
{
    if (problem.overLimit)
        return skipped(SkipReason::tooLarge, "too large: " + problem.what);
    return skipped(SkipReason::unreadable, "unreadable: a damaged " + kind.name + " picture: " + problem.what);
}

bool isBaselineJpeg(std::span<const std::uint8_t> file)
{
    // Marker 0xC0 is the baseline DCT frame. One or three components means grey or colour, so
    // four-component JPEGs fail here.
    const auto frame = jpegFrame(file);
    return frame && frame->marker == 0xC0 && (frame->components == 1 || frame->components == 3);
}

// Formats that OleLoadPicture and LoadImage read on every Windows from 95 on: baseline JPEG in
// grey or colour, GIF, and BMP with the core or the first information header (later headers came
// with Windows 98 and 2000).
bool everyWindowsReads(const PictureKind& kind, std::span<const std::uint8_t> file)
{
    switch (kind.format) {
    case PictureFormat::jpeg:
        return isBaselineJpeg(file);
    case PictureFormat::gif:
        return true;
    case PictureFormat::bmp: {
        // Only the core header (12) and the first information header (40) pass.
        const std::uint32_t header = bmpInfoHeaderSize(file);
        return header == 12 || header == 40;
    }
    default:
        return false;
    }
}

// Why a picture that needed no turning, scaling or flattening is stored anew.
std::string reencodedBecause(const PictureKind& kind, std::span<const std::uint8_t> file, bool readable,
                             std::size_t stored)
{
    // Reached when a readable picture was re-encoded only because the result was smaller. A
    // 1,000,000-byte file stored in 400,000 bytes gives "60% smaller"; the integer division floors
    // the stored share.
    if (readable)
        return "stored as JPEG, " + std::to_string(100 - stored * 100 / file.size()) + "% smaller";
    if (kind.format == PictureFormat::jpeg) {
        const auto frame = jpegFrame(file);
        // 0xC2 is the progressive DCT frame.
        if (frame && frame->marker == 0xC2)
            return "progressive JPEG stored as baseline";
        return "JPEG of a kind old Windows may not show stored as baseline";
    }
    return kind.name + " stored as JPEG";
}

void addNote(std::string& notes, const std::string& note)
{
    // Notes are joined with ", ".
    notes += (notes.empty() ? "" : ", ") + note;
}

} // namespace

PreparedPicture preparePicture(std::span<const std::uint8_t> file, std::string_view fileName,
                               const PrepareSettings& settings)
{
    // Content decides first; the name is consulted only when no signature matches.
    const PictureKind kind = recognisePicture(file);
    if (kind.format == PictureFormat::none) {
        if (hasPictureExtension(fileName))
            return skipped(SkipReason::unreadable, "unreadable: its name says picture, but its content is none "
                                                   "(not JPEG, PNG, GIF or BMP)");
        return skipped(SkipReason::notPicture, "not a picture");
    }
    if (kind.format == PictureFormat::unsupported)
        return skipped(SkipReason::unsupported, "a " + kind.name +
                                                    " picture, which Windows cannot show: convert it to JPEG (an "
                                                    "image editor or viewer can save it as JPEG)");

    PreparedPicture result;
    // Any supported format is kept byte for byte, with no limits checked and no size set.
    if (settings.keepOriginals) {
        result.outcome = PreparedAs::kept;
        result.bytes.assign(file.begin(), file.end());
        result.extension = std::string(extensionOf(kind.format));
        return result;
    }

    // The header is checked before the full decode, so an oversized picture is refused without
    // allocating its pixels. stored is the size as the file holds it, before turning.
    const auto dimensions = readDimensions(file, settings.limits);
    if (const auto* problem = std::get_if<DecodeProblem>(&dimensions))
        return skippedFor(*problem, kind);
    const PictureDimensions stored = std::get<PictureDimensions>(dimensions);

    Decoded decoded = decodePicture(file, settings.limits);
    if (const auto* problem = std::get_if<DecodeProblem>(&decoded))
        return skippedFor(*problem, kind);

    // Checked after decoding, so a damaged animation is still skipped as unreadable.
    if (kind.format == PictureFormat::gif && gifImageCount(file) >= 2) {
        // Scaling an animation would take its frames apart; old Windows show its first image.
        result.outcome = PreparedAs::kept;
        result.note = "animated: kept as it is";
        result.bytes.assign(file.begin(), file.end());
        result.extension = ".gif";
        result.size = stored;
        return result;
    }

    // Only JPEG's EXIF orientation is read; every other format counts as 1.
    const std::uint16_t orientation = kind.format == PictureFormat::jpeg ? format::jpegExifOrientation(file) : 1;
    const bool turns = orientation >= 5;
    const PictureDimensions upright = turns ? PictureDimensions{stored.height, stored.width} : stored;
    // The fit is computed on the upright picture. With a 4000x3000 source, orientation 6 and a
    // 1920x1080 box: upright is 3000x4000, and target is 810x1080.
    const PictureDimensions target = fitWithin(upright, settings.maxSize);
    const bool scales = target.width != upright.width || target.height != upright.height;

    Image image = std::move(std::get<Image>(decoded));
    // Recorded before flattening, which drops the alpha channel.
    const bool flattens = image.channels == 2 || image.channels == 4;
    image = flattenOnBlack(std::move(image));
    // Scaled before turning, to the transposed target when the sides swap (1080x810 above), so the
    // turning loop works on the smaller picture.
    image = scaled(image, turns ? PictureDimensions{target.height, target.width} : target);
    image = orientUpright(image, orientation);
    // Always encoded, because the keep decision below compares sizes against it.
    std::vector<std::uint8_t> jpeg = encodeJpeg(image, settings.quality);

    const bool readable = everyWindowsReads(kind, file);
    // Kept only if it is upright, unscaled, readable by every Windows and no larger than its JPEG.
    // A 300 KB baseline JPEG whose re-encode is 350 KB is kept.
    if (orientation == 1 && !scales && readable && file.size() <= jpeg.size()) {
        result.outcome = PreparedAs::kept;
        result.bytes.assign(file.begin(), file.end());
        result.extension = std::string(extensionOf(kind.format));
        result.size = stored;
        return result;
    }
    result.outcome = PreparedAs::converted;
    if (orientation != 1)
        addNote(result.note, "turned upright (EXIF orientation " + std::to_string(orientation) + ")");
    if (scales)
        addNote(result.note, "scaled from " + sizeText(upright) + " to " + sizeText(target));
    if (flattens)
        addNote(result.note, "transparency flattened on black");
    // Nothing was changed, so the note says why the picture was stored anew.
    if (result.note.empty())
        addNote(result.note, reencodedBecause(kind, file, readable, jpeg.size()));
    result.bytes = std::move(jpeg);
    result.extension = ".jpg";
    // The upright, scaled size.
    result.size = target;
    return result;
}

std::vector<std::uint8_t> makeSplash(std::span<const std::uint8_t> file, PictureDimensions box,
                                     const PrepareSettings& settings)
{
    // Failures throw rather than being reported as skipped, using the same wording as the skip
    // notes.
    const PictureKind kind = recognisePicture(file);
    if (kind.format == PictureFormat::none)
        throw ToolError("not a picture (JPEG, PNG, GIF or BMP)");
    if (kind.format == PictureFormat::unsupported)
        throw ToolError("a " + kind.name + " picture, which sspack cannot read: convert it to JPEG");
    const Decoded decoded = decodePicture(file, settings.limits);
    if (const auto* problem = std::get_if<DecodeProblem>(&decoded))
        throw ToolError((problem->overLimit ? "too large: " : "a damaged " + kind.name + " picture: ") + problem->what);
    const Image& image = std::get<Image>(decoded);
    const std::uint16_t orientation = kind.format == PictureFormat::jpeg ? format::jpegExifOrientation(file) : 1;
    // Returned unchanged only when it is an upright baseline JPEG of exactly the box's size.
    if (orientation == 1 && image.width == box.width && image.height == box.height && isBaselineJpeg(file))
        return {file.begin(), file.end()};
    // Turned before cropping, so the box's proportions apply to the upright picture.
    return encodeJpeg(filledAndCropped(orientUpright(flattenOnBlack(image), orientation), box), settings.quality);
}

} // namespace sspack
