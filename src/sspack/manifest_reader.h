// Reading a TOML manifest with every message placed as FILE:LINE: typed values, known keys with
// suggestions for slips, ranges, paths and the files they name.
#pragma once

#include "codec.h"

#include <toml++/toml.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sspack {

// Problems that leave a working result, each one line without the program's prefix.
using Warnings = std::vector<std::string>;

// A table's entries in the order the manifest writes them (toml++ keeps them sorted by name), so
// that of two mistakes the first in the file is reported.
std::vector<std::pair<const toml::key*, const toml::node*>> inFileOrder(const toml::table& table);

class ManifestReader {
public:
    explicit ManifestReader(const std::filesystem::path& manifest);

    const toml::table& root() const { return root_; }

    // "FILE:LINE: " for a node, or line 1 for what the whole manifest lacks.
    std::string place(const toml::node* node) const;
    std::string place(const toml::key& key) const;
    [[noreturn]] void fail(const toml::node* node, const std::string& what) const;
    [[noreturn]] void fail(const toml::key& key, const std::string& what) const;
    void warn(Warnings& warnings, const toml::node* node, const std::string& what) const;

    // Refuses keys not in the list, suggesting the closest; table names where for the message.
    void allowOnly(const toml::table& table, const std::string& where, const std::vector<std::string_view>& keys) const;

    std::optional<std::string> text(const toml::table& table, std::string_view key) const;
    std::optional<std::int64_t> integer(const toml::table& table, std::string_view key, std::int64_t min,
                                        std::int64_t max, const std::string& range) const;
    std::optional<bool> flag(const toml::table& table, std::string_view key) const;
    CompressChoice compress(const toml::table& table) const;

    // A text naming a file or an entry: refused when it holds a control character, which in double
    // quotes is what a Windows "\" before b, f, n, r or t becomes.
    std::optional<std::string> pathText(const toml::table& table, std::string_view key) const;
    // The file a key names, relative to the manifest; read errors name the key's line, and the
    // table (for example "[slot.engine]") when where is not empty.
    std::vector<std::uint8_t> readNamedFile(const toml::table& table, std::string_view key, const std::string& text,
                                            const std::string& where = "") const;
    std::filesystem::path path(const std::string& text) const { return base_ / std::filesystem::path(text); }

private:
    std::string manifestName_;
    std::filesystem::path base_;
    toml::table root_;
};

} // namespace sspack
