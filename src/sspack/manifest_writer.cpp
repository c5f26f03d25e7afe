// The manifest's text.
#include "manifest_writer.h"

#include "file_io.h"
#include "native_text.h"

#include <cstdio>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// Relative to the manifest's folder when both are on one drive, with "/" between folders.
std::string manifestPath(const fs::path& file, const fs::path& manifestFolder)
{
    // Normalising both sides removes "." and ".." segments, so that, for example, the file
    // C:\a\x\..\b\stub.exe against the folder C:\a gives b\stub.exe.
    const fs::path absolute = fs::absolute(file).lexically_normal();
    const fs::path relative = absolute.lexically_relative(fs::absolute(manifestFolder).lexically_normal());
    // lexically_relative gives an empty path when the two roots differ, as for another drive, and
    // then the absolute path is written instead.
    const fs::path chosen = relative.empty() ? absolute : relative;
    std::string text = nativeText(chosen);
    // Every "\" becomes "/", so b\stub.exe is written as b/stub.exe.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

} // namespace

std::string tomlString(const std::string& text)
{
    // A TOML literal string has no escapes, so it cannot hold a single quote or a control
    // character; either one forces the basic form below.
    bool literal = text.find('\'') == std::string::npos;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            literal = false;
    if (literal)
        return "'" + text + "'";
    std::string quoted = "\"";
    for (char c : text) {
        // In a basic string the quote and the backslash are escaped: the text a'b\c becomes
        // "a'b\\c".
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

void writeBuildManifest(const fs::path& manifest, const BuildManifest& contents)
{
    // A manifest named without a folder gets ".", so that absolute() resolves the relative paths
    // against the current directory.
    const fs::path folder = manifest.parent_path().empty() ? fs::path(".") : manifest.parent_path();
    // Only the stub and the slot files go through manifestPath; title, mode and flash are quoted
    // as they are.
    std::string text = "# " + contents.comment + "\n";
    text += "stub = " + tomlString(manifestPath(contents.stub, folder)) + "\n";
    text += "title = " + tomlString(contents.title) + "\n";
    text += "mode = " + tomlString(contents.mode) + "\n";
    text += "flash = " + tomlString(contents.flash) + "\n";
    text += std::string("offer_display_properties = ") + (contents.offerDisplayProperties ? "true" : "false") + "\n";
    for (const ManifestSlot& slot : contents.slots) {
        // Each slot becomes its own [slot.ROLE] table, in the order of contents.slots; name and
        // compress follow only when they are set.
        text += "\n[slot." + slot.role + "]\nfile = " + tomlString(manifestPath(slot.file, folder)) + "\n";
        if (slot.name)
            text += "name = " + tomlString(*slot.name) + "\n";
        if (slot.compress)
            text += std::string("compress = ") + (*slot.compress ? "true" : "false") + "\n";
    }
    // Nothing is written until the whole text is built.
    writeFileAtomically(manifest, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace sspack
