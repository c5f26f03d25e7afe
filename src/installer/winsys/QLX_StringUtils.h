// Text helpers shared by the installer: path pieces, ASCII case folding and the two names
// derived from a saver's title (window caption and installed-program name).
#pragma once

#include <string>
#include <string_view>

// The two string-table texts that the naming rules use ("Install", "Screen Saver"); passed in
// so a translated table can be tried.
struct NamingTexts {
    std::string install;
    std::string screenSaver;
};
NamingTexts namingTextsFromTable();

// The string-table text appended to the saver's name for its data directory (" dir\").
std::string saverDataDirSuffix();

// Appends one backslash unless the text already ends with one; never removes anything.
std::string withTrailingBackslash(std::string_view dir);

// Drops one final backslash, as the system's calls on a directory itself want it.
std::string withoutTrailingBackslash(std::string_view dir);

// Directory part of a path: everything up to and including the last '\' or ':' ("" when none).
std::string extractFilePath(std::string_view path);

// Extension of the last path component, from its last '.' on ("" when it has none).
std::string extractFileExt(std::string_view path);

// Lower-cases the letters A to Z only; every other byte (accented capitals too) stays.
std::string lowerAscii(std::string_view text);

// True when part occurs in text, ignoring the case of A to Z. An empty part never occurs.
bool containsText(std::string_view text, std::string_view part);

// The installer window's caption for a saver title.
std::string installerCaption(std::string_view title);
std::string installerCaption(std::string_view title, const NamingTexts& texts);

// The name under which the saver is listed as an installed program.
std::string saverDisplayName(std::string_view title);
std::string saverDisplayName(std::string_view title, const NamingTexts& texts);
