// Text helpers shared by the installer: path pieces, case folding and saver naming.
#include "QLX_StringUtils.h"

#include <algorithm>
#include <array>

#include "base/resource_text.h"
#include "base/string_ids.h"

// Reads both texts from the string table on every call, so each one-argument caption or
// display-name call reads the table again.
NamingTexts namingTextsFromTable()
{
    return { resourceText(IDS_INSTALL), resourceText(IDS_SCREEN_SAVER) };
}

std::string saverDataDirSuffix()
{
    return resourceText(IDS_SAVER_DIR_SUFFIX);
}

std::string withTrailingBackslash(std::string_view dir)
{
    std::string result(dir);
    // An empty dir becomes "\" on its own; "C:\Saver" becomes "C:\Saver\", and "C:\Saver\" comes
    // back unchanged.
    if (result.empty() || result.back() != '\\') result += '\\';
    return result;
}

std::string withoutTrailingBackslash(std::string_view dir)
{
    // A lone "\" is kept, since the size must exceed 1; "C:\Saver\" gives "C:\Saver".
    if (dir.size() > 1 && dir.back() == '\\') dir.remove_suffix(1);
    return std::string(dir);
}

std::string extractFilePath(std::string_view path)
{
    const auto cut = path.find_last_of("\\:");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string extractFileExt(std::string_view path)
{
    // The search also covers '\' and ':' so that a dot in a directory name does not count:
    // "C:\a.b\file" finds '\' last and returns "", while "x.scr" gives ".scr".
    const auto cut = path.find_last_of(".\\:");
    if (cut == std::string_view::npos || path[cut] != '.') return {};
    return std::string(path.substr(cut));
}

std::string lowerAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool containsText(std::string_view text, std::string_view part)
{
    if (part.empty()) return false;
    return lowerAscii(text).find(lowerAscii(part)) != std::string::npos;
}

namespace {
// The fixed English parts that mark a title as already naming a saver, in the order tried.
constexpr std::array<std::string_view, 3> kSaverParts { "screen saver", "screensaver", "saver" };

bool namesSaver(std::string_view title)
{
    return std::any_of(kSaverParts.begin(), kSaverParts.end(),
        [&](std::string_view part) { return containsText(title, part); });
}
} // namespace

std::string installerCaption(std::string_view title)
{
    return installerCaption(title, namingTextsFromTable());
}

std::string installerCaption(std::string_view title, const NamingTexts& texts)
{
    // The caption also accepts the table's own (possibly translated) word for a saver.
    if (namesSaver(title) || containsText(title, texts.screenSaver)) {
        return texts.install + ": " + std::string(title);
    }
    // With the texts Install and Screen Saver, the title "Stars" gives "Install Screen Saver:
    // Stars", and "Star Saver" gives "Install: Star Saver".
    return texts.install + " " + texts.screenSaver + ": " + std::string(title);
}

std::string saverDisplayName(std::string_view title)
{
    return saverDisplayName(title, namingTextsFromTable());
}

std::string saverDisplayName(std::string_view title, const NamingTexts& texts)
{
    // Unlike installerCaption, only the fixed English parts are tried here, so a title holding
    // just the table's translated word still gets texts.screenSaver appended.
    if (namesSaver(title)) return std::string(title);
    return std::string(title) + " " + texts.screenSaver;
}
