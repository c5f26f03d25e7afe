// The picture saver's own small files, with Windows line ends.
#include "slideshow_files.h"

#include <algorithm>
#include <cctype>

namespace sspack {

namespace {

// Copies the characters byte for byte; the text is used as written, with the \r\n line ends it
// holds.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// UTF-16LE for ASCII text only: each char is followed by a zero byte, so "ab" becomes 61 00 62 00.
std::vector<std::uint8_t> utf16(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

} // namespace

// With the defaults 8, false, false it gives
// "[Slideshow]\r\nSeconds=8\r\nOrder=name\r\nFit=fit\r\n".
SupportFile showDefaultsFile(const ShowDefaults& defaults)
{
    return {"slideshow.ini", bytesOf("[Slideshow]\r\nSeconds=" + std::to_string(defaults.seconds) +
                                     "\r\nOrder=" + (defaults.shuffle ? "shuffle" : "name") +
                                     "\r\nFit=" + (defaults.fill ? "fill" : "fit") + "\r\n")};
}

SupportFile aboutFile(std::string_view title)
{
    const std::string name(title);
    return {"about.txt",
            bytesOf(name + "\r\n\r\nA picture screen saver: it shows the pictures of this folder one after another."
                           "\r\nIts settings are in Display Properties (Screen Saver Settings on newer Windows):"
                           "\r\nseconds per picture, in name order or shuffled, fitted to the screen or filling it."
                           "\r\nslideshow.ini holds the defaults its author chose.\r\n")};
}

SupportFile removalFile(std::string_view title)
{
    const std::string name(title);
    return {"uninstall.txt",
            bytesOf("To remove " + name + ", uninstall it in Add or Remove Programs (Programs and Features, or\r\n"
                    "Apps on newer Windows), where it is listed as \"" + name + "\". That removes the screen\r\n"
                    "saver, this folder and its settings.\r\n")};
}

/* A version resource's string table holds each value as a String record: its lengths and type
   (three 16-bit words), the key in UTF-16 with its NUL, zero padding to 32 bits, then the value
   in UTF-16 with its NUL. */
bool isSlideshowEngine(std::span<const std::uint8_t> program)
{
    // The key's NUL is appended here because utf16 adds none; 16 characters plus NUL give 34
    // bytes.
    std::vector<std::uint8_t> key = utf16("OriginalFilename");
    key.insert(key.end(), {0, 0});
    const std::vector<std::uint8_t> value = utf16("slideshow.scr");
    auto at = program.begin();
    while ((at = std::search(at, program.end(), key.begin(), key.end())) != program.end()) {
        auto start = at + static_cast<std::ptrdiff_t>(key.size());
        // Skips up to two zero 16-bit words, the 32-bit padding before the value, whichever amount
        // the record's position needs.
        for (int padding = 0; padding < 2 && program.end() - start >= 2 && start[0] == 0 && start[1] == 0; ++padding)
            start += 2;
        // The value matches case-insensitively (its zero high bytes compare equal), must fit in
        // what remains with its two-byte NUL, and must end there, so "slideshow.scr.bak" does not
        // match.
        if (program.end() - start >= static_cast<std::ptrdiff_t>(value.size() + 2) &&
            std::equal(value.begin(), value.end(), start, [](std::uint8_t a, std::uint8_t b) {
                return std::tolower(a) == std::tolower(b);
            }) &&
            start[static_cast<std::ptrdiff_t>(value.size())] == 0 &&
            start[static_cast<std::ptrdiff_t>(value.size()) + 1] == 0)
            return true;
        // The search resumes one byte on, so a later occurrence of the key is still tried after a
        // failed match.
        ++at;
    }
    return false;
}

} // namespace sspack
