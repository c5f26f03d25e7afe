// Path pieces, ASCII case folding and the saver naming rules.
#include <gtest/gtest.h>

#include "winsys/QLX_StringUtils.h"

namespace {

// withTrailingBackslash appends a backslash only when the last character is not one, so a double
// backslash stays as it is and an empty string becomes a single backslash.
TEST(WithTrailingBackslash, AddsExactlyOneAndNeverRemoves)
{
    EXPECT_EQ(withTrailingBackslash("C:\\TEMP"), "C:\\TEMP\\");
    EXPECT_EQ(withTrailingBackslash("C:\\TEMP\\"), "C:\\TEMP\\");
    EXPECT_EQ(withTrailingBackslash("C:\\TEMP\\\\"), "C:\\TEMP\\\\");
    EXPECT_EQ(withTrailingBackslash(""), "\\");
}

// Both a backslash and a colon count as separators, as "C:setup.exe" giving "C:" shows; a name
// with no separator gives an empty path.
TEST(ExtractFilePath, KeepsEverythingUpToTheLastSeparator)
{
    EXPECT_EQ(extractFilePath("C:\\Program Files\\setup.exe"), "C:\\Program Files\\");
    EXPECT_EQ(extractFilePath("C:setup.exe"), "C:");
    EXPECT_EQ(extractFilePath("setup.exe"), "");
    EXPECT_EQ(extractFilePath("C:\\dir\\"), "C:\\dir\\");
}

struct ExtCase {
    const char* path;
    const char* ext;
};

class ExtractFileExt : public ::testing::TestWithParam<ExtCase> { };

// The extension starts at the last dot after the last separator. A dot that appears only in a
// directory name gives no extension, and a leading dot makes the whole name the extension, as with
// ".hidden".
TEST_P(ExtractFileExt, TakesTheLastDotOfTheLastComponent)
{
    EXPECT_EQ(extractFileExt(GetParam().path), GetParam().ext) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractFileExt,
    ::testing::Values(ExtCase { "setup.exe", ".exe" }, ExtCase { "archive.tar.gz", ".gz" },
        ExtCase { "README", "" }, ExtCase { "name.", "." }, ExtCase { ".hidden", ".hidden" },
        ExtCase { "C:\\dir.d\\file", "" }, ExtCase { "C:\\dir\\SAVER.SCR", ".SCR" },
        ExtCase { "C:x.scr", ".scr" }, ExtCase { "C:.d", ".d" }));

TEST(LowerAscii, ChangesOnlyTheLettersAToZ)
{
    // Only bytes 'A' to 'Z' change; digits, punctuation and bytes above 0x7F pass through
    // unchanged.
    EXPECT_EQ(lowerAscii("AbC xYz 09 [@]"), "abc xyz 09 [@]");
    // 0xC4 is A with diaeresis in the Western code page; it must stay a capital.
    EXPECT_EQ(lowerAscii("\xC4RGER"), "\xC4rger");
}

struct ContainsCase {
    const char* text;
    const char* part;
    bool found;
};

class ContainsText : public ::testing::TestWithParam<ContainsCase> { };

// An empty part is never found, even in empty text. Because only ASCII letters fold, 0xC4 and 0xE4
// do not match each other, while "\xC4RGER" matches "\xC4rger".
TEST_P(ContainsText, IgnoresTheCaseOfAsciiLettersOnly)
{
    EXPECT_EQ(containsText(GetParam().text, GetParam().part), GetParam().found)
        << "text '" << GetParam().text << "' part '" << GetParam().part << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, ContainsText,
    ::testing::Values(ContainsCase { "Aquarium Screensaver", "screensaver", true },
        ContainsCase { "LIFESAVERS", "saver", true }, ContainsCase { "saver", "SAVER", true },
        ContainsCase { "Aquarium", "saver", false }, ContainsCase { "anything", "", false },
        ContainsCase { "", "", false }, ContainsCase { "\xC4rger", "\xE4rger", false },
        ContainsCase { "\xC4RGER", "\xC4rger", true }, ContainsCase { "sav", "saver", false }));

struct NamingCase {
    const char* title;
    const char* caption;
    const char* displayName;
};

class SaverNaming : public ::testing::TestWithParam<NamingCase> { };

// In these cases, a title that contains "saver" in any ASCII case is used as it is, with caption
// "Install: title". Any other title gets "Screen Saver" added to both texts. "Screen Sav" gets the
// words added because "sav" is too short to match.
TEST_P(SaverNaming, CaptionAndDisplayNameFollowTheTitle)
{
    EXPECT_EQ(installerCaption(GetParam().title), GetParam().caption);
    EXPECT_EQ(saverDisplayName(GetParam().title), GetParam().displayName);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaverNaming,
    ::testing::Values(NamingCase { "Aquarium", "Install Screen Saver: Aquarium", "Aquarium Screen Saver" },
        NamingCase { "Aquarium Screensaver", "Install: Aquarium Screensaver", "Aquarium Screensaver" },
        NamingCase { "LIFESAVERS", "Install: LIFESAVERS", "LIFESAVERS" },
        NamingCase { "Fish SCREEN SAVER", "Install: Fish SCREEN SAVER", "Fish SCREEN SAVER" },
        NamingCase { "Screen Sav", "Install Screen Saver: Screen Sav", "Screen Sav Screen Saver" },
        NamingCase { "", "Install Screen Saver: ", " Screen Saver" }));

// This program carries the installer's string table, so these are the texts users read.
TEST(SaverNaming, TheTextsComeFromTheStringTable)
{
    // namingTextsFromTable reads the texts from this program's own string table, so these values
    // are the ones users see.
    const NamingTexts texts = namingTextsFromTable();
    EXPECT_EQ(texts.install, "Install");
    EXPECT_EQ(texts.screenSaver, "Screen Saver");
    EXPECT_EQ(saverDataDirSuffix(), " dir\\");
}

TEST(SaverNaming, ATranslatedTableChangesTheCaptionTestButNotTheDisplayNameTest)
{
    // With German texts, the caption leaves out the word when the title already holds the
    // translated term or "saver", but the display name still appends "Bildschirmschoner" after a
    // title that already ends with it.
    const NamingTexts german { "Installieren", "Bildschirmschoner" };
    EXPECT_EQ(
        installerCaption("Aquarium Bildschirmschoner", german), "Installieren: Aquarium Bildschirmschoner");
    EXPECT_EQ(saverDisplayName("Aquarium Bildschirmschoner", german),
        "Aquarium Bildschirmschoner Bildschirmschoner");
    EXPECT_EQ(installerCaption("Aquarium", german), "Installieren Bildschirmschoner: Aquarium");
    EXPECT_EQ(installerCaption("Aquarium Screensaver", german), "Installieren: Aquarium Screensaver");
    EXPECT_EQ(saverDisplayName("Aquarium", german), "Aquarium Bildschirmschoner");
}

} // namespace
