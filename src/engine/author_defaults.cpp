// Reads slideshow.ini through the system's profile functions, which Windows 95 has too.
#include "author_defaults.h"

#include <windows.h>

namespace engine {
namespace {

constexpr char kSection[] = "Slideshow";
constexpr DWORD kValueSize = 64;

// The value as written, empty when missing; a value too long for the buffer counts as missing, so
// that a cut-off number is never taken for another.
std::string profileValue(const std::string& file, const char* key)
{
    char buffer[kValueSize] = {};
    const DWORD length = GetPrivateProfileStringA(kSection, key, "", buffer, kValueSize, file.c_str());
    if (length >= kValueSize - 1) {
        return {};
    }
    return std::string(buffer, length);
}

// A whole number from 1 to 3600 in plain digits, else none (0).
unsigned secondsFrom(const std::string& value)
{
    if (value.empty() || value.size() > 8) {
        return 0;
    }
    unsigned seconds = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return 0;
        }
        seconds = seconds * 10 + static_cast<unsigned>(c - '0');
    }
    return seconds >= Settings::kMinSeconds && seconds <= Settings::kMaxSeconds ? seconds : 0;
}

bool sameWord(const std::string& value, const char* word)
{
    return lstrcmpiA(value.c_str(), word) == 0;
}

} // namespace

Settings authorDefaults(const std::string& dataDir)
{
    Settings settings;
    const std::string file = dataDir + kAuthorDefaultsFile;
    if (const unsigned seconds = secondsFrom(profileValue(file, "Seconds"))) {
        settings.secondsPerPicture = seconds;
    }
    const std::string order = profileValue(file, "Order");
    if (sameWord(order, "name") || sameWord(order, "shuffle")) {
        settings.shuffled = sameWord(order, "shuffle");
    }
    const std::string fit = profileValue(file, "Fit");
    if (sameWord(fit, "fit") || sameWord(fit, "fill")) {
        settings.fill = sameWord(fit, "fill");
    }
    return settings;
}

} // namespace engine
