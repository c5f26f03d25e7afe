// File names as the system spells them in bytes: on Windows in the ANSI code page, the encoding of
// the command line and of the names packages store; elsewhere the bytes as they are.
#pragma once

#include <filesystem>
#include <string>

namespace sspack {

// Makes narrow texts convert to file names through the ANSI code page on Windows (the C library's
// locale, which the standard library's path conversions use); does nothing elsewhere.
void useSystemCodePage();

// The path in that encoding (std::filesystem::path::string gives UTF-8 on Windows).
std::string nativeText(const std::filesystem::path& path);

} // namespace sspack
