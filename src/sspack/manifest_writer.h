// Writing an installer manifest that `sspack build` reads back: the settings, the stub and a file
// per slot, with paths relative to the manifest where they can be.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sspack {

struct ManifestSlot {
    std::string role;
    std::filesystem::path file;
    std::optional<std::string> name; // as installed, when not the role's default
    std::optional<bool> compress;    // when not "auto"
};

struct BuildManifest {
    std::string comment; // the first line, without "# "
    std::string title;
    std::string mode;  // "jpeg", "bitmap"...
    std::string flash; // "none", "7" or "8"
    bool offerDisplayProperties = false;
    std::filesystem::path stub;
    std::vector<ManifestSlot> slots;
};

// Throws ToolError when the file cannot be written.
void writeBuildManifest(const std::filesystem::path& manifest, const BuildManifest& contents);

// A TOML string holding the text: literal ('...') where it can be, so that Windows paths read as
// written, otherwise basic with escapes.
std::string tomlString(const std::string& text);

} // namespace sspack
