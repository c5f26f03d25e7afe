// The files a picture saver built on slideshow.scr carries besides its pictures, which sspack makes
// itself: the author's defaults for the show (slideshow.ini, slot 7) and two short texts for the
// support slots 9 and 10 the installer requires. None has a picture's extension, so the engine
// never shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sspack {

struct ShowDefaults {
    unsigned seconds = 8; // per picture, 1 to 3600
    bool shuffle = false; // else in name order
    bool fill = false;    // fill the screen and crop, else fit the whole picture
};

inline constexpr unsigned kMinSeconds = 1;
inline constexpr unsigned kMaxSeconds = 3600;

struct SupportFile {
    std::string name; // as installed in the data directory
    std::vector<std::uint8_t> content;
};

// slideshow.ini: [Slideshow] with Seconds, Order (name or shuffle) and Fit (fit or fill).
SupportFile showDefaultsFile(const ShowDefaults& defaults);
// Slot 9: what the saver is; slot 10: how to remove it. Both name the saver by its title.
SupportFile aboutFile(std::string_view title);
SupportFile removalFile(std::string_view title);

// Whether a program is slideshow.scr, by the original file name its version resource records, so
// that a copy renamed for a sample ("Tide Pool.scr") is recognised too.
bool isSlideshowEngine(std::span<const std::uint8_t> program);

} // namespace sspack
