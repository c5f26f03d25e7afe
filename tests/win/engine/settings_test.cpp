// The settings' key: never the parent of every saver's settings, nor another saver's.
#include "settings.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Opens for reading only, so checking never creates the key.
bool keyExists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Counts the values held directly in the key, 0 when it cannot be opened, to see whether anything
// was written into the shared base key.
DWORD valueCount(const std::string& path)
{
    HKEY key = nullptr;
    DWORD values = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // Only the value count is asked for; every other output is passed as null.
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(key);
    }
    return values;
}

// An engine named ".scr" has an empty title; a title with a backslash would name another's key.
TEST(Settings, ATitleWithoutAKeyOfItsOwnIsNeitherSavedNorRead)
{
    // An empty title, a nested path and a lone backslash: none of them names a key of its own
    // beneath the base key.
    for (const char* title : {"", "Tide Test\\Other", "\\"}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(engine::isUsableTitle(title));
        // Counted before the save so any value written straight into the base key shows up as a
        // change.
        const DWORD before = valueCount(engine::kSettingsBase);
        engine::Settings changed;
        changed.secondsPerPicture = 99;
        EXPECT_FALSE(engine::saveSettings(title, "C:\\windows\\system32\\.scr", changed));
        EXPECT_EQ(valueCount(engine::kSettingsBase), before) << "written into the key of every saver's settings";
        // The backslash title must not have created a nested subkey.
        EXPECT_FALSE(keyExists(std::string(engine::kSettingsBase) + "\\Tide Test\\Other"));
        // Loading with an unusable title must give back the defaults passed in.
        EXPECT_EQ(engine::loadSettings(title, engine::Settings{}).secondsPerPicture, engine::Settings{}.secondsPerPicture);
    }
}

TEST(Settings, SavedWithTheEngineThatSavedThem)
{
    const std::string title = "Settings Unit Test";
    engine::Settings changed;
    changed.secondsPerPicture = 17;
    changed.fill = true;
    // The engine path is saved beside the settings under kEngineValue and read back from the
    // registry below.
    ASSERT_TRUE(engine::saveSettings(title, "C:\\windows\\system32\\Settings Unit Test.scr", changed));
    const engine::Settings read = engine::loadSettings(title, engine::Settings{});
    EXPECT_EQ(read.secondsPerPicture, 17u);
    EXPECT_TRUE(read.fill);
    char engine[MAX_PATH] = {};
    // size is in bytes and is both input and output for RegGetValueA.
    DWORD size = sizeof engine;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, engine::settingsKeyPath(title).c_str(), engine::kEngineValue,
                           RRF_RT_REG_SZ, nullptr, engine, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(engine, "C:\\windows\\system32\\Settings Unit Test.scr");
    // RegDeleteKeyA removes only a key without subkeys, so the test key must stay flat.
    RegDeleteKeyA(HKEY_CURRENT_USER, engine::settingsKeyPath(title).c_str());
}

} // namespace
