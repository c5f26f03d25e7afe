// Reading the build and data manifests with toml++.
#include "manifest.h"

#include "file_io.h"
#include "flash_requirement.h"
#include "native_text.h"
#include "tool_error.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>

namespace sspack {

namespace fs = std::filesystem;

namespace {

struct Role {
    std::string_view name;
    std::size_t slot;
};

constexpr std::array<Role, 11> kRoles = {{{"compression_library", 1},
                                          {"flash_installer", 2},
                                          {"splash", 3},
                                          {"licence", 4},
                                          {"license", 4},
                                          {"readme", 5},
                                          {"engine", 6},
                                          {"support7", 7},
                                          {"data_file", 8},
                                          {"support9", 9},
                                          {"support10", 10}}};

class Reader {
public:
    explicit Reader(const fs::path& manifest) : manifest_(manifest), base_(manifest.parent_path())
    {
        try {
            root_ = toml::parse_file(nativeText(manifest));
        } catch (const toml::parse_error& e) {
            std::ostringstream message;
            message << nativeText(manifest) << ":" << e.source().begin.line << ": " << e.description();
            throw ToolError(message.str());
        }
    }

    const toml::table& root() const { return root_; }

    [[noreturn]] void fail(const std::string& where, const std::string& what) const
    {
        throw ToolError(nativeText(manifest_) + ": " + where + (where.empty() ? "" : ": ") + what);
    }

    void allowOnly(const toml::table& table, const std::string& where, std::set<std::string_view> keys) const
    {
        for (const auto& [key, value] : table)
            if (!keys.contains(key.str()))
                fail(where, "unknown key \"" + std::string(key.str()) + "\"");
    }

    std::optional<std::string> text(const toml::table& table, std::string_view key, const std::string& where) const
    {
        const toml::node* node = table.get(key);
        if (!node)
            return std::nullopt;
        if (!node->is_string())
            fail(where, std::string(key) + " must be a text");
        return node->value<std::string>();
    }

    std::optional<std::int64_t> integer(const toml::table& table, std::string_view key, const std::string& where) const
    {
        const toml::node* node = table.get(key);
        if (!node)
            return std::nullopt;
        if (!node->is_integer())
            fail(where, std::string(key) + " must be a whole number");
        return node->value<std::int64_t>();
    }

    std::optional<bool> flag(const toml::table& table, std::string_view key, const std::string& where) const
    {
        const toml::node* node = table.get(key);
        if (!node)
            return std::nullopt;
        if (!node->is_boolean())
            fail(where, std::string(key) + " must be true or false");
        return node->value<bool>();
    }

    CompressChoice compress(const toml::table& table, const std::string& where) const
    {
        const toml::node* node = table.get("compress");
        if (!node)
            return CompressChoice::automatic;
        if (node->is_boolean())
            return *node->value<bool>() ? CompressChoice::always : CompressChoice::never;
        if (node->is_string())
            if (auto choice = parseCompressChoice(*node->value<std::string>()))
                return *choice;
        fail(where, "compress must be true, false or \"auto\"");
    }

    fs::path path(const std::string& text) const { return base_ / fs::path(text); }

private:
    fs::path manifest_;
    fs::path base_;
    toml::table root_;
};

std::uint8_t parseMode(const Reader& reader)
{
    const toml::node* node = reader.root().get("mode");
    if (!node)
        reader.fail("", "mode is missing (bitmap, movie, movie-reused, quiet, jpeg or a number)");
    if (node->is_integer()) {
        const std::int64_t value = *node->value<std::int64_t>();
        if (value < 0 || value > 255)
            reader.fail("", "mode must be between 0 and 255");
        return static_cast<std::uint8_t>(value);
    }
    const std::map<std::string, std::uint8_t, std::less<>> names = {
        {"bitmap", 1}, {"movie", 2}, {"movie-reused", 3}, {"quiet", 4}, {"jpeg", 8}};
    if (node->is_string())
        if (auto it = names.find(*node->value<std::string>()); it != names.end())
            return it->second;
    reader.fail("", "mode must be bitmap, movie, movie-reused, quiet, jpeg or a number");
}

std::uint8_t headerFlag(const Reader& reader, std::string_view key, bool slotGiven)
{
    const std::optional<bool> value = reader.flag(reader.root(), key, "");
    if (value && *value && !slotGiven)
        reader.fail("", std::string(key) + " is true but its slot names no file");
    return value.value_or(slotGiven) ? 1 : 0;
}

// The player the saver needs: flash = "none", "7" or "8", or the header's index itself. Without
// either, the first player version, as packages have always had.
std::uint8_t parseFlashIndex(const Reader& reader)
{
    const std::optional<std::string> flash = reader.text(reader.root(), "flash", "");
    const std::optional<std::int64_t> index = reader.integer(reader.root(), "flash_version_index", "");
    if (flash && index)
        reader.fail("", "flash and flash_version_index both name the player; keep only flash");
    if (flash) {
        if (*flash == "none")
            return format::kFlashIndexNotNeeded;
        if (*flash == "7")
            return format::kFlashIndexVersion7;
        if (*flash == "8")
            return format::kFlashIndexVersion8;
        reader.fail("", "flash must be \"none\" (no Flash Player needed), \"7\" (7.0 r19) or \"8\" (8.0 r22)");
    }
    const std::int64_t value = index.value_or(format::kFlashIndexVersion7);
    if (value < 0 || value > format::kFlashIndexNotNeeded)
        reader.fail("", "flash_version_index must be 0, 1 or 2 (2: no Flash Player needed)");
    return static_cast<std::uint8_t>(value);
}

// The installer refuses a saver that needs no player yet plays a movie or carries a player.
void checkFlashContradictions(const Reader& reader, const format::PackageHeader& header)
{
    switch (format::checkFlashSetting(header)) {
    case format::FlashSettingProblem::movieWithoutPlayer:
        reader.fail("", "the saver needs no Flash Player, but its splash is a movie, which the player plays: "
                        "use a picture splash (mode = \"jpeg\" or \"bitmap\") or name the player the movie needs "
                        "(flash = \"7\" or \"8\")");
    case format::FlashSettingProblem::unneededPlayer:
        reader.fail("", "the saver needs no Flash Player, but the installer carries one: remove "
                        "[slot.flash_installer] and carries_flash, or name the player the saver needs "
                        "(flash = \"7\" or \"8\")");
    default:
        return;
    }
}

std::string defaultSlotName(std::size_t slot, const fs::path& file, const std::string& title)
{
    switch (static_cast<format::Slot>(slot)) {
    case format::Slot::compressionLibrary:
        return "impborl.dat";
    case format::Slot::splash:
        return "installer" + nativeText(file.extension());
    case format::Slot::engine:
        return title + ".scr";
    default:
        return nativeText(file.filename());
    }
}

void applyCompression(const Reader& reader, ImplodeSettings& options)
{
    const toml::node* node = reader.root().get("compression");
    if (!node)
        return;
    const toml::table* table = node->as_table();
    if (!table)
        reader.fail("compression", "must be a table");
    reader.allowOnly(*table, "compression", {"dictionary_size", "literals"});
    if (auto size = reader.integer(*table, "dictionary_size", "compression")) {
        checkDictionarySize(static_cast<unsigned>(*size));
        options.dictionarySize = static_cast<unsigned>(*size);
    }
    if (auto text = reader.text(*table, "literals", "compression")) {
        const auto mode = parseLiterals(*text);
        if (!mode)
            reader.fail("compression", "literals must be \"binary\" or \"ascii\"");
        options.literals = *mode;
    }
}

} // namespace

std::optional<std::size_t> slotForRole(const std::string& role)
{
    for (const Role& r : kRoles)
        if (r.name == role)
            return r.slot;
    return std::nullopt;
}

std::optional<dcl::LiteralMode> parseLiterals(const std::string& text)
{
    if (text == "binary")
        return dcl::LiteralMode::binary;
    if (text == "ascii")
        return dcl::LiteralMode::ascii;
    return std::nullopt;
}

void checkDictionarySize(unsigned size)
{
    if (size != 1024 && size != 2048 && size != 4096)
        throw ToolError("dictionary size " + std::to_string(size) + " is not 1024, 2048 or 4096");
}

PackageInput loadBuildManifest(const fs::path& manifest, const BuildOverrides& overrides)
{
    const Reader reader(manifest);
    reader.allowOnly(reader.root(), "",
                     {"stub", "installer_name", "title", "mode", "licence", "license", "readme", "carries_flash",
                      "flash", "flash_version_index", "offer_display_properties", "compression", "slot"});
    PackageInput input;

    const std::optional<std::string> stubText = reader.text(reader.root(), "stub", "");
    if (!overrides.stub && !stubText)
        reader.fail("", "stub is missing (the installer program)");
    input.stub = readFile(overrides.stub ? *overrides.stub : reader.path(*stubText));
    if (auto name = reader.text(reader.root(), "installer_name", ""))
        input.installerName = *name;

    const std::optional<std::string> title = reader.text(reader.root(), "title", "");
    if (!title || title->empty())
        reader.fail("", "title is missing");
    if (!format::setTitle(input.header, *title))
        reader.fail("", "title must be at most 64 characters");
    input.header.mode = parseMode(reader);

    std::map<std::size_t, fs::path> files;
    const toml::table* slots = nullptr;
    if (const toml::node* node = reader.root().get("slot")) {
        slots = node->as_table();
        if (!slots)
            reader.fail("slot", "must be a table of slot roles");
    }
    if (slots)
        for (const auto& [key, value] : *slots) {
            const std::string role(key.str());
            const auto slot = slotForRole(role);
            if (!slot)
                reader.fail("slot", "unknown role \"" + role + "\"");
            const toml::table* table = value.as_table();
            if (!table)
                reader.fail("slot." + role, "must be a table");
            reader.allowOnly(*table, "slot." + role, {"file", "name", "compress", "kind"});
            const auto file = reader.text(*table, "file", "slot." + role);
            if (!file)
                reader.fail("slot." + role, "file is missing");
            files[*slot] = reader.path(*file);
        }
    for (const auto& [role, file] : overrides.slotFiles) {
        const auto slot = slotForRole(role);
        if (!slot)
            throw ToolError("--slot: unknown role \"" + role + "\"");
        files[*slot] = file;
    }

    for (const auto& [slot, file] : files) {
        SlotInput in;
        in.kind = format::kSlotKinds[slot];
        in.name = defaultSlotName(slot, file, *title);
        const toml::table* table = nullptr;
        if (slots)
            for (const Role& r : kRoles)
                if (r.slot == slot)
                    if (const toml::node* node = slots->get(r.name))
                        table = node->as_table();
        if (table) {
            const std::string where = "slot for " + std::string(format::slotRole(slot));
            if (auto name = reader.text(*table, "name", where))
                in.name = *name;
            in.compress = reader.compress(*table, where);
            if (auto kind = reader.integer(*table, "kind", where))
                in.kind = static_cast<std::int32_t>(*kind);
        }
        in.content = readFile(file);
        input.slots[slot] = std::move(in);
    }

    input.header.licenseFlag = headerFlag(reader, reader.root().contains("license") ? "license" : "licence",
                                          files.contains(4));
    input.header.readmeFlag = headerFlag(reader, "readme", files.contains(5));
    input.header.carriesFlash = headerFlag(reader, "carries_flash", files.contains(2));
    input.header.flashVersionIndex = parseFlashIndex(reader);
    checkFlashContradictions(reader, input.header);
    input.header.offerDisplayProperties = reader.flag(reader.root(), "offer_display_properties", "").value_or(false);

    applyCompression(reader, input.implode);
    if (overrides.dictionarySize) {
        checkDictionarySize(*overrides.dictionarySize);
        input.implode.dictionarySize = *overrides.dictionarySize;
    }
    if (overrides.literals)
        input.implode.literals = *overrides.literals;
    return input;
}

DataFileInput loadDataManifest(const fs::path& manifest)
{
    const Reader reader(manifest);
    reader.allowOnly(reader.root(), "",
                     {"title", "movie_name", "web_address", "caption", "installer_mode", "header_template",
                      "compression", "member"});
    DataFileInput input;
    if (auto templ = reader.text(reader.root(), "header_template", "")) {
        const std::vector<std::uint8_t> bytes = readFile(reader.path(*templ));
        if (bytes.size() < format::kDataHeaderSize)
            reader.fail("header_template", "shorter than 1240 bytes");
        std::copy_n(bytes.begin(), format::kDataHeaderSize, input.header.bytes.begin());
    }
    struct Text {
        std::string_view key;
        bool (format::DataFileHeader::*set)(std::string_view);
    };
    const Text texts[] = {{"title", &format::DataFileHeader::setTitle},
                          {"movie_name", &format::DataFileHeader::setMovieName},
                          {"web_address", &format::DataFileHeader::setWebAddress},
                          {"caption", &format::DataFileHeader::setCaption}};
    for (const Text& t : texts)
        if (auto value = reader.text(reader.root(), t.key, ""))
            if (!(input.header.*t.set)(*value))
                reader.fail("", std::string(t.key) + " is too long for its field");
    if (auto mode = reader.integer(reader.root(), "installer_mode", ""))
        input.header.setInstallerMode(static_cast<std::int32_t>(*mode));
    applyCompression(reader, input.implode);

    if (const toml::node* node = reader.root().get("member")) {
        const toml::array* members = node->as_array();
        if (!members)
            reader.fail("member", "must be an array of tables ([[member]])");
        std::size_t number = 0;
        for (const toml::node& item : *members) {
            const std::string where = "member " + std::to_string(++number);
            const toml::table* table = item.as_table();
            if (!table)
                reader.fail(where, "must be a table");
            reader.allowOnly(*table, where, {"file", "name", "compress", "movie_copy", "unused_byte"});
            DataMemberInput member;
            member.movieCopy = reader.flag(*table, "movie_copy", where).value_or(false);
            const auto file = reader.text(*table, "file", where);
            const auto name = reader.text(*table, "name", where);
            if (member.movieCopy) {
                if (file)
                    reader.fail(where, "a movie copy has no file of its own");
                if (!name)
                    reader.fail(where, "a movie copy needs a name");
            } else if (!file) {
                reader.fail(where, "file is missing");
            }
            member.name = name ? *name : nativeText(fs::path(*file).filename());
            member.compress = reader.compress(*table, where);
            member.unusedByte = static_cast<std::uint8_t>(reader.integer(*table, "unused_byte", where).value_or(0));
            if (file)
                member.content = readFile(reader.path(*file));
            input.members.push_back(std::move(member));
        }
    }
    return input;
}

} // namespace sspack
