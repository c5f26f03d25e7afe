// The show's settings, kept per user under HKCU\Software\Slideshow Saver\<title>.
#pragma once

#include <string>

namespace engine {

struct Settings {
    static constexpr unsigned kMinSeconds = 1;
    static constexpr unsigned kMaxSeconds = 3600;

    unsigned secondsPerPicture = 6;
    bool shuffled = false;
    bool fill = false; // fill the screen and crop, rather than fit the whole picture
};

std::string settingsKeyPath(const std::string& title);
Settings loadSettings(const std::string& title);
bool saveSettings(const std::string& title, const Settings& settings);

} // namespace engine
