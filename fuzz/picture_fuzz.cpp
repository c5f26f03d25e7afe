// Fuzz target: preparing a picture from untrusted bytes (recognise, decode within the limits, turn
// upright, scale, flatten, encode) and making a splash of it. What comes out must hold: a kept
// picture is the input itself, a converted one is a baseline JPEG that decodes to the size reported,
// inside the box and upright; a skipped one says why; a splash is 350x150.
#include "fuzz_oracles.h"

#include "picture_kind.h"
#include "picture_size.h"
#include "picture_prepare.h"
#include "tool_error.h"

#include <exif_orientation.h>

#include <span>
#include <variant>

namespace {

// Small limits keep each run short; the code paths are those of the real ones.
sspack::PrepareSettings settings()
{
    sspack::PrepareSettings s;
    s.maxSize = {96, 64};
    s.limits.maxPixels = 300'000;
    s.limits.maxFileBytes = 1 << 20;
    return s;
}

void checkPrepared(std::span<const std::uint8_t> input, const sspack::PreparedPicture& out)
{
    const sspack::PrepareSettings s = settings();
    switch (out.outcome) {
    case sspack::PreparedAs::skipped:
        fuzz::require(out.bytes.empty() && !out.note.empty());
        return;
    case sspack::PreparedAs::kept:
        fuzz::require(std::equal(input.begin(), input.end(), out.bytes.begin(), out.bytes.end()));
        return;
    case sspack::PreparedAs::converted: {
        const auto frame = sspack::jpegFrame(out.bytes);
        fuzz::require(frame && frame->marker == 0xC0 && out.extension == ".jpg");
        fuzz::require(format::jpegExifOrientation(out.bytes) == 1);
        const sspack::Decoded decoded = sspack::decodePicture(out.bytes, s.limits);
        const auto* image = std::get_if<sspack::Image>(&decoded);
        fuzz::require(image && image->width == out.size.width && image->height == out.size.height);
        fuzz::require(image->width >= 1 && image->height >= 1 && image->width <= s.maxSize.width &&
                      image->height <= s.maxSize.height);
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    checkPrepared(input, sspack::preparePicture(input, "fuzz.jpg", settings()));
    try {
        const std::vector<std::uint8_t> splash = sspack::makeSplash(input, {350, 150}, settings());
        const sspack::Decoded decoded = sspack::decodePicture(splash, settings().limits);
        const auto* image = std::get_if<sspack::Image>(&decoded);
        fuzz::require(image && image->width == 350 && image->height == 150);
    } catch (const sspack::ToolError&) {
        // a file that gives no splash says why
    }
    return 0;
}
