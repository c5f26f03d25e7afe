/*
 * Keeps the show's settings per user as REG_DWORD values in a registry key named after the title.
 * loadSettings starts from the defaults and replaces each value it finds stored and valid, while
 * saveSettings creates the key and writes every value together with the engine path. Both give up
 * when isUsableTitle rejects the title.
 */
#include "settings.h"

#include <windows.h>

namespace engine {
namespace {

DWORD readNumber(HKEY key, const char* name, DWORD fallback)
{
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    // A value that is missing, of another type or of another size leaves the fallback in place.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return fallback;
    }
    return value;
}

bool writeNumber(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

} // namespace

bool isUsableTitle(const std::string& title)
{
    return !title.empty() && title.find('\\') == std::string::npos;
}

std::string settingsKeyPath(const std::string& title)
{
    return std::string(kSettingsBase) + "\\" + title;
}

Settings loadSettings(const std::string& title, const Settings& defaults)
{
    Settings settings = defaults;
    HKEY key = nullptr;
    if (!isUsableTitle(title) || RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath(title).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return settings;
    }
    const DWORD seconds = readNumber(key, "SecondsPerPicture", settings.secondsPerPicture);
    // A stored number outside 1..3600, such as 0, is ignored and the default is kept.
    if (seconds >= Settings::kMinSeconds && seconds <= Settings::kMaxSeconds) {
        settings.secondsPerPicture = seconds;
    }
    // Any nonzero number counts as true, and when the value is missing the default's 0 or 1
    // decides.
    settings.shuffled = readNumber(key, "Shuffled", settings.shuffled ? 1 : 0) != 0;
    settings.fill = readNumber(key, "Fill", settings.fill ? 1 : 0) != 0;
    RegCloseKey(key);
    return settings;
}

bool saveSettings(const std::string& title, const std::string& enginePath, const Settings& settings)
{
    HKEY key = nullptr;
    if (!isUsableTitle(title) || RegCreateKeyExA(HKEY_CURRENT_USER, settingsKeyPath(title).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The && chain stops at the first failed write, so later values are skipped and false is
    // returned.
    const bool written = writeNumber(key, "SecondsPerPicture", settings.secondsPerPicture) &&
                         writeNumber(key, "Shuffled", settings.shuffled ? 1 : 0) &&
                         writeNumber(key, "Fill", settings.fill ? 1 : 0) &&
                         RegSetValueExA(key, kEngineValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(enginePath.c_str()),
                                        static_cast<DWORD>(enginePath.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

} // namespace engine
