// Reading the build and data manifests.
#include "manifest.h"

#include "file_io.h"
#include "flash_requirement.h"
#include "native_text.h"
#include "picture_size.h"
#include "slideshow_files.h"
#include "suggest.h"
#include "tool_error.h"

#include <datafile_check.h>
#include <datafile_format.h>
#include <findings.h>
#include <name_safety.h>
#include <package_offset_marker.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// Links a role name used in manifests and in --slot to the slot index it fills.
struct Role {
    std::string_view name;
    std::size_t slot;
};

// Eleven names fill ten slots, because "licence" and "license" both mean slot 4. No role maps to
// slot 0, so neither a manifest nor --slot can name a file for it.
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

// The range given to reader.integer for values stored as signed 32-bit fields, such as kind and
// installer_mode.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Leaves out "license" so that suggestions and the list of roles name slot 4 only once, as
// "licence".
std::vector<std::string_view> roleNames()
{
    std::vector<std::string_view> names;
    for (const Role& r : kRoles)
        if (r.name != "license") // the other spelling of "licence"
            names.push_back(r.name);
    return names;
}

// The first match wins, so slot 4 gives "licence". A slot with no role gives an empty name.
std::string_view roleName(std::size_t slot)
{
    for (const Role& r : kRoles)
        if (r.slot == slot)
            return r.name;
    return "";
}

// A slot's file with where it was named, for messages.
struct SlotSource {
    fs::path file;
    const toml::table* table = nullptr; // the manifest's [slot.ROLE], if it has one
    std::string option;                 // "--slot ROLE=FILE" when the command line named the file
};

// An integer mode is taken as it is if it lies in 0 to 255. A text mode must be one of the five
// names. Anything else fails with the list of choices. Both the dereference after the missing-node
// check and the end with no return rely on reader.fail not returning.
std::uint8_t parseMode(const ManifestReader& reader)
{
    const toml::node* node = reader.root().get("mode");
    const std::string choices = "\"jpeg\", \"bitmap\", \"movie\", \"movie-reused\", \"quiet\" or a number 0-255";
    if (!node)
        reader.fail(nullptr, "mode is missing: add mode = ... (" + choices + ")");
    if (node->is_integer())
        return static_cast<std::uint8_t>(*reader.integer(reader.root(), "mode", 0, 255, "0 to 255"));
    // names and values are paired by position: "bitmap" gives 1, "movie-reused" gives 3 and "jpeg"
    // gives 8.
    static const std::vector<std::string_view> names = {"bitmap", "movie", "movie-reused", "quiet", "jpeg"};
    static const std::array<std::uint8_t, 5> values = {1, 2, 3, 4, 8};
    if (node->is_string()) {
        const std::string text = *node->value<std::string>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text)
                return values[i];
        reader.fail(node, "mode \"" + format::printable(text) + "\" is unknown" + didYouMean(text, names) +
                              "; write " + choices);
    }
    reader.fail(node, "mode must be " + choices);
}

// An explicit true with no slot file fails. A missing key follows whether the slot was given: no
// readme key but a [slot.readme] gives 1. An explicit false gives 0 even when the slot has a file.
// In the message, carries_flash names the flash_installer role; the other keys are role names
// themselves.
std::uint8_t headerFlag(const ManifestReader& reader, std::string_view key, bool slotGiven)
{
    const std::optional<bool> value = reader.flag(reader.root(), key);
    if (value && *value && !slotGiven)
        reader.fail(reader.root().get(key), std::string(key) + " is true but no [slot." +
                                                 std::string(key == "carries_flash" ? "flash_installer" : key) +
                                                 "] names its file");
    return value.value_or(slotGiven) ? 1 : 0;
}

// The node that says which player the saver needs, for messages about it.
const toml::node* flashNode(const ManifestReader& reader)
{
    if (const toml::node* node = reader.root().get("flash"))
        return node;
    return reader.root().get("flash_version_index");
}

// The player the saver needs: flash = "none", "7" or "8", or the header's index itself. Without
// either, the first player version, as packages have always had.
std::uint8_t parseFlashIndex(const ManifestReader& reader)
{
    // An unquoted number is refused with a quoted form to copy: flash = 8 suggests flash = "8".
    if (const toml::node* node = reader.root().get("flash"); node && node->is_integer())
        reader.fail(node, "flash = " + std::to_string(*node->value<std::int64_t>()) + " needs quotes: write flash = \"" +
                              std::to_string(*node->value<std::int64_t>()) + "\" (the choices are \"none\", \"7\" and \"8\")");
    const std::optional<std::string> flash = reader.text(reader.root(), "flash");
    const std::optional<std::int64_t> index =
        reader.integer(reader.root(), "flash_version_index", 0, format::kFlashIndexNotNeeded,
                       "0, 1 or 2 (0: player 7, 1: player 8, 2: no Flash Player needed)");
    // Naming the player through both keys is refused, pointing at flash_version_index.
    if (flash && index)
        reader.fail(reader.root().get("flash_version_index"),
                    "flash and flash_version_index both name the player; keep only flash");
    if (flash) {
        if (*flash == "none")
            return format::kFlashIndexNotNeeded;
        if (*flash == "7")
            return format::kFlashIndexVersion7;
        if (*flash == "8")
            return format::kFlashIndexVersion8;
        reader.fail(reader.root().get("flash"),
                    "flash must be \"none\" (no Flash Player needed), \"7\" (7.0 r19) or \"8\" (8.0 r22)");
    }
    // With neither key given, the index is kFlashIndexVersion7.
    return static_cast<std::uint8_t>(index.value_or(format::kFlashIndexVersion7));
}

// The installer refuses a saver that needs no player yet plays a movie or carries a player.
void checkFlashContradictions(const ManifestReader& reader, const format::PackageHeader& header)
{
    // Each case relies on reader.fail not returning; otherwise it would run into the next case.
    switch (format::checkFlashSetting(header)) {
    case format::FlashSettingProblem::movieWithoutPlayer:
        reader.fail(flashNode(reader),
                    "the saver needs no Flash Player, but its splash is a movie, which the player plays: "
                    "use a picture splash (mode = \"jpeg\" or \"bitmap\") or name the player the movie needs "
                    "(flash = \"7\" or \"8\")");
    case format::FlashSettingProblem::unneededPlayer:
        reader.fail(flashNode(reader), "the saver needs no Flash Player, but the installer carries one: remove "
                                       "[slot.flash_installer] and carries_flash, or name the player the saver "
                                       "needs (flash = \"7\" or \"8\")");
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

// Without [compression], options keep the values they had. Each key present overrides only its own
// setting.
void applyCompression(const ManifestReader& reader, ImplodeSettings& options)
{
    const toml::node* node = reader.root().get("compression");
    if (!node)
        return;
    const toml::table* table = node->as_table();
    if (!table)
        reader.fail(node, "compression must be a table ([compression])");
    reader.allowOnly(*table, "[compression]", {"dictionary_size", "literals"});
    // The integer is first limited to 0 to the largest int32, so the cast to unsigned below stays
    // in range. It must then be exactly 1024, 2048 or 4096.
    if (auto size = reader.integer(*table, "dictionary_size", 0, kInt32Max, "1024, 2048 or 4096")) {
        if (*size != 1024 && *size != 2048 && *size != 4096)
            reader.fail(table->get("dictionary_size"),
                        "dictionary_size = " + std::to_string(*size) + " is not 1024, 2048 or 4096");
        options.dictionarySize = static_cast<unsigned>(*size);
    }
    if (auto text = reader.text(*table, "literals")) {
        const auto mode = parseLiterals(*text);
        if (!mode)
            reader.fail(table->get("literals"), "literals must be \"binary\" or \"ascii\"");
        options.literals = *mode;
    }
}

// A name the installer writes a file under: checked here so that the message has its line.
void checkEntryName(const ManifestReader& reader, const toml::table& table, const std::string& name, bool folders)
{
    // The length is checked before checkName. folders is passed on as given: false for slot names,
    // true for data file members.
    const toml::node* node = table.get("name");
    if (name.size() > format::kMaxNameLength)
        reader.fail(node, "name is " + std::to_string(name.size()) + " characters long; at most 255 fit");
    if (const auto p = format::checkName(name, folders); p != format::NameProblem::none)
        reader.fail(node, "name \"" + format::printable(name) + "\": " + std::string(format::describe(p)));
}

// Manifest slots are read in file order. Each must name a known role, be a table with only the
// four allowed keys, and give a file, which reader.path resolves. When both licence and license
// are given, the later one replaces the earlier for slot 4. --slot files are applied after the
// manifest and replace its file. A slot named only on the command line has no table.
std::map<std::size_t, SlotSource> slotSources(const ManifestReader& reader, const toml::table* slots,
                                              const BuildOverrides& overrides)
{
    std::map<std::size_t, SlotSource> sources;
    if (slots)
        for (const auto& [key, value] : inFileOrder(*slots)) {
            const std::string role(key->str());
            const auto slot = slotForRole(role);
            if (!slot)
                reader.fail(*key, unknownRoleMessage(role));
            const toml::table* table = value->as_table();
            if (!table)
                reader.fail(value, "slot." + role + " must be a table ([slot." + role + "] with file = \"...\")");
            reader.allowOnly(*table, "[slot." + role + "]", {"file", "name", "compress", "kind"});
            const auto file = reader.pathText(*table, "file");
            if (!file)
                reader.fail(table, "[slot." + role + "] has no file: add file = \"...\"");
            sources[*slot] = {reader.path(*file), table, ""};
        }
    for (const auto& [role, file] : overrides.slotFiles) {
        const auto slot = slotForRole(role);
        if (!slot)
            throw ToolError("--slot " + role + "=" + nativeText(file) + ": " + unknownRoleMessage(role));
        // The manifest's name, compress and kind for the slot still apply.
        SlotSource& source = sources[*slot];
        // A non-empty option marks the file as coming from the command line, which makes readSlot
        // and warnAboutSlot report it by option rather than by manifest line.
        source.file = file;
        source.option = "--slot " + role + "=" + nativeText(file);
    }
    return sources;
}

// Slots 7, 9 and 10 are the support slots that fillSupportSlots may fill for slideshow.scr.
bool isSupportSlot(std::size_t slot)
{
    return slot == format::index(format::Slot::support7) || slot == 9 || slot == 10;
}

std::string missingSlotMessage(std::size_t slot)
{
    const std::string role(roleName(slot));
    return "no file for slot \"" + role + "\" (" + std::string(format::slotRole(slot)) + "): add [slot." + role +
           "] with file = \"...\" or give --slot " + role +
           "=FILE; the installer reads compression_library, engine, support7, data_file, support9 and support10 in "
           "every package (for slideshow.scr sspack makes the support files itself)";
}

// The required slots the manifest leaves out: the support slots may be, when the engine turns out
// to be slideshow.scr (see fillSupportSlots); any other is a mistake.
std::vector<std::size_t> checkRequiredSlots(const ManifestReader& reader, const std::map<std::size_t, SlotSource>& sources,
                                            std::uint8_t mode)
{
    const toml::node* slots = reader.root().get("slot");
    std::vector<std::size_t> missingSupport;
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        if (sources.contains(slot))
            continue;
        if (slot == format::index(format::Slot::splash) && mode != static_cast<std::uint8_t>(format::SplashMode::quiet))
            reader.fail(reader.root().get("mode"), "this mode shows a splash, but no [slot.splash] names its "
                                                   "picture or movie: add it, or write mode = \"quiet\"");
        if (isSupportSlot(slot))
            missingSupport.push_back(slot);
        else if (format::slotRequired(slot))
            reader.fail(slots, missingSlotMessage(slot));
    }
    return missingSupport;
}

// slideshow.scr reads only slideshow.ini of its support files: sspack makes the three itself,
// the same files `sspack pictures` makes, under names no member of the data file may take.
void fillSupportSlots(const ManifestReader& reader, PackageInput& input, const std::vector<std::size_t>& missing,
                      const std::string& title)
{
    if (missing.empty())
        return;
    const toml::node* slots = reader.root().get("slot");
    // When the engine is not slideshow.scr, the first missing support slot is reported as missing,
    // just as any other required slot would be.
    if (!isSlideshowEngine(input.slots[format::index(format::Slot::engine)]->content))
        reader.fail(slots, missingSlotMessage(missing.front()));
    // The data file's member names are collected so that a generated support file never shares a
    // name with a member.
    std::vector<std::string> memberNames;
    if (const auto& data = input.slots[format::index(format::Slot::dataFile)])
        for (const format::MemberView& m : format::inspectDataFile(data->content).members)
            memberNames.push_back(format::printable(m.name));
    for (const std::size_t slot : missing) {
        // Slot 9 gets the about file, slot 10 the removal file, and slot 7 the show defaults with
        // default settings.
        const SupportFile file = slot == 9    ? aboutFile(title)
                                 : slot == 10 ? removalFile(title)
                                              : showDefaultsFile(ShowDefaults{});
        // The comparison covers the whole name, with ASCII letters compared regardless of case, so
        // two names that differ only in capitals count as the same name.
        for (const std::string& member : memberNames)
            if (std::equal(member.begin(), member.end(), file.name.begin(), file.name.end(),
                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                       std::tolower(static_cast<unsigned char>(b)); }))
                reader.fail(slots, "the data file has a member \"" + member + "\", the name of the file sspack "
                                   "makes for slot \"" + std::string(roleName(slot)) + "\": rename the member, or add [slot." +
                                   std::string(roleName(slot)) + "] with a file of your own");
        input.slots[slot] = SlotInput{file.name, file.content, CompressChoice::automatic, format::kSlotKinds[slot]};
    }
}

// Starts from the slot's default kind and name. The manifest's name, compress and kind then
// replace them, and they apply even when --slot gave the file. The contents come through the
// manifest reader for a manifest file, or straight from the path for a --slot file, with the
// option text added to the front of any read error.
SlotInput readSlot(const ManifestReader& reader, std::size_t slot, const SlotSource& source, const std::string& title)
{
    SlotInput in;
    in.kind = format::kSlotKinds[slot];
    in.name = defaultSlotName(slot, source.file, title);
    if (source.table) {
        const toml::table& table = *source.table;
        if (auto name = reader.pathText(table, "name")) {
            checkEntryName(reader, table, *name, false);
            in.name = *name;
        }
        in.compress = reader.compress(table);
        if (auto kind = reader.integer(table, "kind", kInt32Min, kInt32Max, "a 32-bit number"))
            in.kind = static_cast<std::int32_t>(*kind);
    }
    if (source.option.empty()) {
        // An empty option means this entry came only from the manifest loop, which always sets
        // table and requires its file key.
        in.content = reader.readNamedFile(*source.table, "file", *source.table->get("file")->value<std::string>(),
                                          "[slot." + std::string(roleName(slot)) + "]");
    } else {
        try {
            in.content = readFile(source.file);
        } catch (const ToolError& e) {
            throw ToolError(source.option + ": " + e.what());
        }
    }
    return in;
}

// "FILE:LINE: warning: " for a slot named in the manifest, "--slot ...: warning: " otherwise.
void warnAboutSlot(const ManifestReader& reader, const SlotSource& source, Warnings& warnings, const std::string& what)
{
    if (source.option.empty())
        reader.warn(warnings, source.table->get("file"), what);
    else
        warnings.push_back(source.option + ": warning: " + what);
}

// Only the jpeg and bitmap modes are checked; movie and quiet splashes pass without a check. The
// size is read with the decoder that matches the mode. An unreadable picture, or one whose size is
// not exactly the splash area, gives a warning only, and the build continues.
void warnAboutSplash(const ManifestReader& reader, const PackageInput& input, const SlotSource& source,
                     Warnings& warnings)
{
    const bool jpeg = input.header.mode == static_cast<std::uint8_t>(format::SplashMode::jpeg);
    const bool bitmap = input.header.mode == static_cast<std::uint8_t>(format::SplashMode::bitmap);
    if (!jpeg && !bitmap)
        return;
    const std::vector<std::uint8_t>& content = input.slots[format::index(format::Slot::splash)]->content;
    const std::optional<PictureSize> size = jpeg ? jpegSize(content) : bmpSize(content);
    if (!size) {
        warnAboutSlot(reader, source, warnings,
                      std::string("the splash is not a readable ") + (jpeg ? "JPEG" : "BMP") +
                          " picture, which mode = \"" + (jpeg ? "jpeg" : "bitmap") + "\" shows");
        return;
    }
    const PictureSize area = kSplashPictureArea;
    if (size->width != area.width || size->height != area.height)
        warnAboutSlot(reader, source, warnings,
                      "the splash picture is " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                          "; the installer stretches it to its " + std::to_string(area.width) + "x" +
                          std::to_string(area.height) + " picture area: make it " + std::to_string(area.width) +
                          "x" + std::to_string(area.height) + " to show it undistorted");
}

void warnAboutDataFile(const ManifestReader& reader, const PackageInput& input, const SlotSource& source,
                       Warnings& warnings)
{
    const std::vector<std::uint8_t>& content = input.slots[format::index(format::Slot::dataFile)]->content;
    if (content.size() < format::kDataHeaderSize)
        return; // the full check after building says what is wrong with it
    // Only the header's title is checked; an empty one gives a warning.
    const format::DataFileHeader header =
        format::decodeDataHeader(std::span<const std::uint8_t>(content).first<format::kDataHeaderSize>());
    if (header.title().empty())
        warnAboutSlot(reader, source, warnings,
                      "the data file has an empty title; build it with a title (sspack data --title, or title = "
                      "\"...\" in its manifest)");
}

// Warns only when a player is needed but none is carried. Index kFlashIndexVersion8 is reported as
// "8", and any other needed index as "7". "(the default)" is added when neither flash key was
// written.
void warnAboutPlayer(const ManifestReader& reader, const format::PackageHeader& header, Warnings& warnings)
{
    if (header.flashVersionIndex == format::kFlashIndexNotNeeded || header.carriesFlash != 0)
        return;
    const std::string version = header.flashVersionIndex == format::kFlashIndexVersion8 ? "8" : "7";
    reader.warn(warnings, flashNode(reader),
                "the saver needs Flash Player " + version + (flashNode(reader) ? "" : " (the default)") +
                    " but carries none, and no Windows has had one since 2021: the installer stops where "
                    "the player is missing; write flash = \"none\" if the saver shows no movie, or carry the "
                    "player's setup in [slot.flash_installer]");
}

} // namespace

// Matches whole names exactly, so case matters. Both spellings of the licence role give slot 4.
std::optional<std::size_t> slotForRole(const std::string& role)
{
    for (const Role& r : kRoles)
        if (r.name == role)
            return r.slot;
    return std::nullopt;
}

std::string unknownRoleMessage(const std::string& role)
{
    const std::vector<std::string_view> roles = roleNames();
    return "unknown slot role \"" + format::printable(role) + "\"" + didYouMean(role, roles) + "; the roles are " +
           listWords(roles, "and");
}

// Any other text gives nullopt; each caller turns that into its own error.
std::optional<dcl::LiteralMode> parseLiterals(const std::string& text)
{
    if (text == "binary")
        return dcl::LiteralMode::binary;
    if (text == "ascii")
        return dcl::LiteralMode::ascii;
    return std::nullopt;
}

// The same three sizes that applyCompression accepts; this check throws without a manifest line.
void checkDictionarySize(unsigned size)
{
    if (size != 1024 && size != 2048 && size != 4096)
        throw ToolError("dictionary size " + std::to_string(size) + " is not 1024, 2048 or 4096");
}

// Settings are read and checked before any file. The order is: title, mode, slot sources, header
// flags, player, then compression, first from the manifest and then from command-line overrides,
// then the required slots. The stub, the slot files and the generated support slots are read after
// that, and warnings come last. The first failure throws, so no PackageInput is given back.
PackageInput loadBuildManifest(const fs::path& manifest, const BuildOverrides& overrides, Warnings& warnings)
{
    const ManifestReader reader(manifest);
    const toml::table& root = reader.root();
    reader.allowOnly(root, "",
                     {"stub", "installer_name", "title", "mode", "licence", "license", "readme", "carries_flash",
                      "flash", "flash_version_index", "offer_display_properties", "compression", "slot"});
    PackageInput input;

    const std::optional<std::string> stubText = reader.pathText(root, "stub");
    // The stub may come from either place; when both give one, --stub is the one read.
    if (!overrides.stub && !stubText)
        reader.fail(nullptr, "stub is missing: add stub = \"...\" (the installer program, installer.exe) or give --stub");
    if (auto name = reader.pathText(root, "installer_name")) {
        if (name->size() > format::kMaxNameLength)
            reader.fail(root.get("installer_name"), "installer_name is longer than 255 characters");
        input.installerName = *name;
    }

    const std::optional<std::string> title = reader.text(root, "title");
    if (!title)
        reader.fail(nullptr, "title is missing: add title = \"...\" (the saver's name, at most 64 characters)");
    if (title->empty())
        reader.fail(root.get("title"), "title is empty: the saver needs a name (at most 64 characters)");
    // setTitle returns false when the title does not fit the header's field.
    if (!format::setTitle(input.header, *title))
        reader.fail(root.get("title"), "title is " + std::to_string(title->size()) +
                                           " characters long; at most 64 fit");
    if (const auto p = format::checkSaverName(*title); p != format::NameProblem::none)
        reader.fail(root.get("title"), "title \"" + format::printable(*title) +
                                           "\" cannot name the saver's files: " + std::string(format::describe(p)));
    input.header.mode = parseMode(reader);

    const toml::table* slots = nullptr;
    if (const toml::node* node = root.get("slot")) {
        slots = node->as_table();
        if (!slots)
            reader.fail(node, "slot must be a table of slot roles ([slot.ROLE] with file = \"...\")");
    }
    const std::map<std::size_t, SlotSource> sources = slotSources(reader, slots, overrides);
    // When the license key is present it names the flag; otherwise the licence key does.
    input.header.licenseFlag =
        headerFlag(reader, root.contains("license") ? "license" : "licence", sources.contains(4));
    input.header.readmeFlag = headerFlag(reader, "readme", sources.contains(5));
    input.header.carriesFlash = headerFlag(reader, "carries_flash", sources.contains(2));
    input.header.flashVersionIndex = parseFlashIndex(reader);
    checkFlashContradictions(reader, input.header);
    input.header.offerDisplayProperties = reader.flag(root, "offer_display_properties").value_or(false);

    applyCompression(reader, input.implode);
    // Command-line compression settings replace the manifest's after it has been read.
    if (overrides.dictionarySize) {
        checkDictionarySize(*overrides.dictionarySize);
        input.implode.dictionarySize = *overrides.dictionarySize;
    }
    if (overrides.literals)
        input.implode.literals = *overrides.literals;

    const std::vector<std::size_t> missingSupport = checkRequiredSlots(reader, sources, input.header.mode);
    // Files last, so that a slip in the settings is found before the reading.
    if (overrides.stub) {
        try {
            input.stub = readFile(*overrides.stub);
        } catch (const ToolError& e) {
            throw ToolError("--stub: " + std::string(e.what()));
        }
    } else {
        input.stub = reader.readNamedFile(root, "stub", *stubText);
    }
    // A stub without its package offset marker is refused before any slot file is read, with the
    // message tied to --stub or to the manifest's stub line.
    if (const auto marker = format::findPackageOffsetField(input.stub).status; marker != format::MarkerSearch::found) {
        const std::string problem = "cannot take a package: " + std::string(format::describe(marker)) +
                                    "; name installer.exe, the installer program";
        if (overrides.stub)
            throw ToolError("--stub " + nativeText(*overrides.stub) + ": " + problem);
        reader.fail(root.get("stub"), "stub = \"" + format::printable(*stubText) + "\": " + problem);
    }
    // The map keeps its keys in order, so slots are read in index order.
    for (const auto& [slot, source] : sources)
        input.slots[slot] = readSlot(reader, slot, source, *title);
    // Runs after every slot is read, since it looks at the engine's and the data file's contents.
    fillSupportSlots(reader, input, missingSupport, *title);

    if (const auto splash = sources.find(format::index(format::Slot::splash)); splash != sources.end())
        warnAboutSplash(reader, input, splash->second, warnings);
    if (const auto data = sources.find(format::index(format::Slot::dataFile)); data != sources.end())
        warnAboutDataFile(reader, input, data->second, warnings);
    warnAboutPlayer(reader, input.header, warnings);
    return input;
}

// A header template, when given, is copied in first, so the texts and installer_mode then
// overwrite their fields in it. Members are kept in array order, and each member's file is read as
// soon as that member is taken.
DataFileInput loadDataManifest(const fs::path& manifest)
{
    const ManifestReader reader(manifest);
    const toml::table& root = reader.root();
    reader.allowOnly(root, "",
                     {"title", "movie_name", "web_address", "caption", "installer_mode", "header_template",
                      "compression", "member"});
    DataFileInput input;
    if (auto templ = reader.pathText(root, "header_template")) {
        const std::vector<std::uint8_t> bytes = reader.readNamedFile(root, "header_template", *templ);
        if (bytes.size() < format::kDataHeaderSize)
            reader.fail(root.get("header_template"), "header_template is " + std::to_string(bytes.size()) +
                                                         " bytes long; it needs the 1240 bytes of a header");
        // Only the header's bytes are taken; anything after them in the template is ignored.
        std::copy_n(bytes.begin(), format::kDataHeaderSize, input.header.bytes.begin());
    }
    // Pointers to the header's setters let one loop write every text field. A setter returns false
    // when the text is too long, and the message gives the field's size minus one as the limit: a
    // 64-byte field reports at most 63.
    struct Text {
        std::string_view key;
        bool (format::DataFileHeader::*set)(std::string_view);
        std::size_t field;
    };
    const Text texts[] = {{"title", &format::DataFileHeader::setTitle, format::DataFileHeader::titleSize},
                          {"movie_name", &format::DataFileHeader::setMovieName, format::DataFileHeader::movieNameSize},
                          {"web_address", &format::DataFileHeader::setWebAddress, format::DataFileHeader::webAddressSize},
                          {"caption", &format::DataFileHeader::setCaption, format::DataFileHeader::captionSize}};
    for (const Text& t : texts)
        if (auto value = reader.text(root, t.key))
            if (!(input.header.*t.set)(*value))
                reader.fail(root.get(t.key), std::string(t.key) + " is " + std::to_string(value->size()) +
                                                 " bytes long; its field holds at most " +
                                                 std::to_string(t.field - 1));
    if (auto mode = reader.integer(root, "installer_mode", kInt32Min, kInt32Max, "a 32-bit number (3: member 1 is the splash movie)"))
        input.header.setInstallerMode(static_cast<std::int32_t>(*mode));
    applyCompression(reader, input.implode);

    if (const toml::node* node = root.get("member")) {
        const toml::array* members = node->as_array();
        if (!members)
            reader.fail(node, "member must be an array of tables ([[member]])");
        // The member count is checked before any member file is read.
        if (members->size() > std::size_t(format::kMaxMembers))
            reader.fail(node, std::to_string(members->size()) + " members: a data file holds at most " +
                                  std::to_string(format::kMaxMembers));
        for (const toml::node& item : *members) {
            const toml::table* table = item.as_table();
            if (!table)
                reader.fail(&item, "each member must be a table ([[member]])");
            reader.allowOnly(*table, "[[member]]", {"file", "name", "compress", "movie_copy", "unused_byte"});
            DataMemberInput member;
            member.movieCopy = reader.flag(*table, "movie_copy").value_or(false);
            const auto file = reader.pathText(*table, "file");
            const auto name = reader.pathText(*table, "name");
            // A movie copy must have a name and no file; any other member must have a file.
            if (member.movieCopy) {
                if (file)
                    reader.fail(table->get("file"), "a movie copy (movie_copy = true) has no file of its own");
                if (!name)
                    reader.fail(table, "a movie copy (movie_copy = true) needs name = \"...\"");
            } else if (!file) {
                reader.fail(table, "[[member]] has no file: add file = \"...\" (or movie_copy = true with a name)");
            }
            // Without a name, the member takes its file's name. Only a name written in the
            // manifest goes through checkEntryName, with folders allowed.
            member.name = name ? *name : nativeText(fs::path(*file).filename());
            if (name)
                checkEntryName(reader, *table, *name, true);
            member.compress = reader.compress(*table);
            // unused_byte defaults to 0 when it is not given.
            member.unusedByte = static_cast<std::uint8_t>(
                reader.integer(*table, "unused_byte", 0, 255, "0 to 255").value_or(0));
            // A movie copy gets no contents of its own.
            if (file)
                member.content = reader.readNamedFile(*table, "file", *file, "[[member]]");
            input.members.push_back(std::move(member));
        }
    }
    return input;
}

} // namespace sspack
