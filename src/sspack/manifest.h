// The TOML manifests: one describes an installer (stub, header settings, a file per slot), the
// other a data file (header texts and the members in order). Paths are relative to the manifest.
// Every error names the manifest's line; warnings are collected for the caller to print.
#pragma once

#include "datafile_writer.h"
#include "manifest_reader.h"
#include "package_writer.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sspack {

struct BuildOverrides {
    std::optional<std::filesystem::path> stub;
    std::map<std::string, std::filesystem::path> slotFiles; // role name -> file
    std::optional<unsigned> dictionarySize;
    std::optional<dcl::LiteralMode> literals;
};

PackageInput loadBuildManifest(const std::filesystem::path& manifest, const BuildOverrides& overrides,
                               Warnings& warnings);
DataFileInput loadDataManifest(const std::filesystem::path& manifest);

// Slot roles as manifests name them ("engine", "data_file", ...); nothing for an unknown role.
std::optional<std::size_t> slotForRole(const std::string& role);
// "unknown slot role ..." with a suggestion and the list of roles.
std::string unknownRoleMessage(const std::string& role);

std::optional<dcl::LiteralMode> parseLiterals(const std::string& text);
// Throws ToolError for a size the codec does not offer.
void checkDictionarySize(unsigned size);

} // namespace sspack
