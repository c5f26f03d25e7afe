// The author's slideshow.ini: each valid value replaces the built-in default, anything else keeps
// it, and each user's own saved settings still win over it, value by value.
#include "author_defaults.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class AuthorDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = {};
        ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
        // The directory name contains spaces, so the paths given to authorDefaults are not single
        // words.
        dir_ = std::string(temp) + "Author Defaults Test dir\\";
        CreateDirectoryA(dir_.c_str(), nullptr);
        DeleteFileA(ini().c_str());
        // Deleting the settings key leaves loadSettings with no user values, so only the author's
        // file and the built-in values count.
        RegDeleteKeyA(HKEY_CURRENT_USER, engine::settingsKeyPath(kTitle).c_str());
    }
    void TearDown() override
    {
        DeleteFileA(ini().c_str());
        RemoveDirectoryA(dir_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, engine::settingsKeyPath(kTitle).c_str());
    }

    std::string ini() const { return dir_ + "slideshow.ini"; }

    void writeIni(const std::string& text) const
    {
        // CREATE_ALWAYS truncates the file, so each case in the loop fully replaces the previous
        // text. An empty text leaves an empty file.
        const HANDLE file = CreateFileA(ini().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }

    static void setUserNumber(const char* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, engine::settingsKeyPath(kTitle).c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The values are stored as REG_DWORD under the same key that loadSettings and saveSettings
        // use for kTitle.
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }

    static constexpr char kTitle[] = "Author Defaults Test";
    std::string dir_;
};

struct Expected {
    unsigned seconds;
    bool shuffled;
    bool fill;
};

void expectSettings(const engine::Settings& got, const Expected& expected, const std::string& what)
{
    EXPECT_EQ(got.secondsPerPicture, expected.seconds) << what;
    EXPECT_EQ(got.shuffled, expected.shuffled) << what;
    EXPECT_EQ(got.fill, expected.fill) << what;
}

TEST_F(AuthorDefaults, ValidValuesReplaceTheBuiltInDefaultsAndOthersKeepThem)
{
    const engine::Settings builtIn;
    // The asserts pin the built-in values, so that the partial cases below, such as {6, true,
    // false}, hold.
    const Expected plain{builtIn.secondsPerPicture, builtIn.shuffled, builtIn.fill};
    ASSERT_EQ(plain.seconds, 6u);
    ASSERT_FALSE(plain.shuffled);
    ASSERT_FALSE(plain.fill);
    const struct {
        const char* text;
        Expected expected;
    } cases[] = {
        {"[Slideshow]\r\nSeconds=8\r\nOrder=shuffle\r\nFit=fill\r\n", {8, true, true}},
        {"[Slideshow]\r\nSeconds=8\r\nOrder=name\r\nFit=fit\r\n", {8, false, false}},
        {"[slideshow]\nseconds = 12\norder = SHUFFLE\nfit = Fill\n", {12, true, true}},
        {"[Slideshow]\r\nSeconds=1\r\n", {1, false, false}},
        {"[Slideshow]\r\nSeconds=3600\r\n", {3600, false, false}},
        {"[Slideshow]\r\nOrder=shuffle\r\n", {6, true, false}},
        {"[Slideshow]\r\nFit=fill\r\n", {6, false, true}},
        {"[Slideshow]\r\nSeconds=0\r\nOrder=random\r\nFit=stretch\r\n", plain},
        {"[Slideshow]\r\nSeconds=3601\r\n", plain},
        {"[Slideshow]\r\nSeconds=-5\r\n", plain},
        {"[Slideshow]\r\nSeconds=8x\r\n", plain},
        {"[Slideshow]\r\nSeconds=4294967304\r\n", plain},
        {"[Slideshow]\r\nSeconds=00000000000000000000000000000000000000000000000000000000000000000008\r\n", plain},
        {"[Slideshow]\r\nSeconds=\r\nOrder=\r\nFit=\r\n", plain},
        {"[Slideshow]\r\nOrder=names\r\nFit=fitted\r\n", plain},
        {"[Other]\r\nSeconds=8\r\nOrder=shuffle\r\nFit=fill\r\n", plain},
        {"", plain},
    };
    // Each kind of problem is rejected per value. Seconds is valid only from 1 to 3600. 4294967304
    // is 2^32 + 8 and must not wrap to 8, and a zero-padded 8 or "8x" is rejected too. Section and
    // key names are matched case-insensitively, spaces around = and LF line endings are accepted,
    // and keys in another section are ignored.
    for (const auto& c : cases) {
        writeIni(c.text);
        expectSettings(engine::authorDefaults(dir_), c.expected, c.text);
    }
    // This assert proves the file existed, so the next check really covers a missing
    // slideshow.ini.
    ASSERT_TRUE(DeleteFileA(ini().c_str()));
    expectSettings(engine::authorDefaults(dir_), plain, "no slideshow.ini");
}

TEST_F(AuthorDefaults, TheUsersOwnSettingsWinValueByValue)
{
    writeIni("[Slideshow]\r\nSeconds=8\r\nOrder=shuffle\r\nFit=fill\r\n");
    const engine::Settings defaults = engine::authorDefaults(dir_);
    expectSettings(engine::loadSettings(kTitle, defaults), {8, true, true}, "no user settings");

    setUserNumber("SecondsPerPicture", 20);
    // The user's seconds replace only the author's seconds; order and fill still come from the
    // file.
    expectSettings(engine::loadSettings(kTitle, defaults), {20, true, true}, "the user's seconds only");

    setUserNumber("Shuffled", 0);
    setUserNumber("Fill", 0);
    setUserNumber("SecondsPerPicture", 0); // out of range: the author's stays
    expectSettings(engine::loadSettings(kTitle, defaults), {8, false, false}, "the user's order and size");

    engine::Settings saved;
    saved.secondsPerPicture = 30;
    // The built-in shuffled and fill of saved match the user values already set, so this step
    // checks that the saved 30 is read back over the author's 8.
    ASSERT_TRUE(engine::saveSettings(kTitle, "C:\\windows\\system32\\Author Defaults Test.scr", saved));
    expectSettings(engine::loadSettings(kTitle, defaults), {30, false, false}, "saved by the dialog");
}

} // namespace
