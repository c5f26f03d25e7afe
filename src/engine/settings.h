// The show's settings, kept per user under HKCU\Software\Slideshow Saver\<title>, with the path
// of the engine that saved them last.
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

inline constexpr char kSettingsBase[] = "Software\\Slideshow Saver";
inline constexpr char kEngineValue[] = "Engine";

// A title names a key of its own only when it is not empty (an engine named ".scr" has none) and
// has no backslash: else it would name the key of every saver's settings, or another's.
bool isUsableTitle(const std::string& title);
std::string settingsKeyPath(const std::string& title);
// Each value the user saved, else the one from the defaults given (the author's).
Settings loadSettings(const std::string& title, const Settings& defaults);
bool saveSettings(const std::string& title, const std::string& enginePath, const Settings& settings);

} // namespace engine
