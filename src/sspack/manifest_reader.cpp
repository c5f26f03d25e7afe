// Manifest values with their lines, read through toml++.
#include "manifest_reader.h"

#include "file_io.h"
#include "native_text.h"
#include "suggest.h"
#include "tool_error.h"

#include <findings.h>

#include <algorithm>
#include <sstream>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// What the author most likely did, for the parser's messages about strings.
std::string parseHint(std::string_view description)
{
    // The hints are tried in order, so a description that mentions both an open string and an
    // escape gets the open-quote hint; a description that matches neither gets an empty hint, and
    // the message ends with the parser's own words.
    const auto mentions = [&](std::string_view part) { return description.find(part) != std::string_view::npos; };
    if (mentions("control char") || mentions("unterminated") || mentions("end of file"))
        return " (is a quote left open on this line?)";
    if (mentions("escape") || mentions("unicode"))
        return " (in double quotes \"\\\" starts an escape: write paths with \"/\" or in single quotes)";
    return "";
}

// Only the five characters TOML has short escapes for are named with that escape; any other
// control byte is shown through format::printable.
std::string controlName(char c)
{
    switch (c) {
    case '\b':
        return "a backspace (\\b)";
    case '\t':
        return "a tab (\\t)";
    case '\n':
        return "a line break (\\n)";
    case '\f':
        return "a form feed (\\f)";
    case '\r':
        return "a carriage return (\\r)";
    default:
        return "a control character (" + format::printable(std::string(1, c)) + ")";
    }
}

// The text as the author typed it, with each escape TOML took put back.
std::string asTyped(const std::string& text)
{
    // Reverses what the parser did to a double-quoted path: "C:\temp\b.bin" arrives as C:, a tab,
    // emp, a backspace and .bin, and comes back as C:\temp\b.bin; every other character is copied
    // unchanged.
    std::string typed;
    for (char c : text) {
        switch (c) {
        case '\b': typed += "\\b"; break;
        case '\t': typed += "\\t"; break;
        case '\n': typed += "\\n"; break;
        case '\f': typed += "\\f"; break;
        case '\r': typed += "\\r"; break;
        default: typed += c;
        }
    }
    return typed;
}

std::string withSlashes(std::string text)
{
    // Each backslash becomes a forward slash, so the example above turns into "C:/temp/b.bin",
    // which needs no escapes inside double quotes.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

} // namespace

std::vector<std::pair<const toml::key*, const toml::node*>> inFileOrder(const toml::table& table)
{
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (const auto& [key, value] : table)
        entries.emplace_back(&key, &value);
    // Sorting by where each key starts in the source puts entries in the order they were written,
    // so the first bad key reported is the first one in the manifest; stable_sort keeps the
    // table's order for equal positions.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first->source().begin < b.first->source().begin;
    });
    return entries;
}

ManifestReader::ManifestReader(const fs::path& manifest)
    : manifestName_(nativeText(manifest)), base_(manifest.parent_path())
{
    const std::vector<std::uint8_t> bytes = readFile(manifest);
    const std::string_view document(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        // The manifest's name is passed as the source path, so positions and parse errors carry
        // it.
        root_ = toml::parse(document, manifestName_);
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        // Parse errors become ToolError in the same "name:line: " form that place builds, so
        // callers catch a single error type.
        message << manifestName_ << ":" << e.source().begin.line << ": " << e.description()
                << parseHint(e.description());
        throw ToolError(message.str());
    }
}

std::string ManifestReader::place(const toml::node* node) const
{
    const std::uint32_t line = node ? node->source().begin.line : 0;
    return manifestName_ + ":" + std::to_string(line == 0 ? 1 : line) + ": ";
}

std::string ManifestReader::place(const toml::key& key) const
{
    const std::uint32_t line = key.source().begin.line;
    return manifestName_ + ":" + std::to_string(line == 0 ? 1 : line) + ": ";
}

void ManifestReader::fail(const toml::node* node, const std::string& what) const
{
    throw ToolError(place(node) + what);
}

void ManifestReader::fail(const toml::key& key, const std::string& what) const
{
    throw ToolError(place(key) + what);
}

void ManifestReader::warn(Warnings& warnings, const toml::node* node, const std::string& what) const
{
    warnings.push_back(place(node) + "warning: " + what);
}

void ManifestReader::allowOnly(const toml::table& table, const std::string& where,
                               const std::vector<std::string_view>& keys) const
{
    // The first key not in keys throws. didYouMean's suggestion is used when it has one; otherwise
    // the message lists every allowed key. An empty where leaves out the " in ..." part.
    for (const auto& [key, value] : inFileOrder(table)) {
        const std::string_view name = key->str();
        if (std::find(keys.begin(), keys.end(), name) != keys.end())
            continue;
        const std::string suggestion = didYouMean(name, keys);
        fail(*key, "unknown key \"" + format::printable(name) + "\"" + (where.empty() ? "" : " in " + where) +
                      (suggestion.empty() ? "; the keys are " + listWords(keys, "and") : suggestion));
    }
}

std::optional<std::string> ManifestReader::text(const toml::table& table, std::string_view key) const
{
    const toml::node* node = table.get(key);
    if (!node)
        return std::nullopt;
    // A missing key gives nullopt so the caller can choose a default. A value of the wrong type
    // fails and is not converted.
    if (!node->is_string())
        fail(node, std::string(key) + " must be a text in quotes");
    return node->value<std::string>();
}

std::optional<std::int64_t> ManifestReader::integer(const toml::table& table, std::string_view key, std::int64_t min,
                                                    std::int64_t max, const std::string& range) const
{
    const toml::node* node = table.get(key);
    if (!node)
        return std::nullopt;
    if (!node->is_integer())
        fail(node, std::string(key) + " must be a whole number: " + range);
    const std::int64_t value = *node->value<std::int64_t>();
    // Both bounds are inclusive. range is only message text; the check itself uses min and max.
    if (value < min || value > max)
        fail(node, std::string(key) + " must be " + range + ", not " + std::to_string(value));
    return value;
}

std::optional<bool> ManifestReader::flag(const toml::table& table, std::string_view key) const
{
    const toml::node* node = table.get(key);
    if (!node)
        return std::nullopt;
    if (!node->is_boolean())
        fail(node, std::string(key) + " must be true or false");
    return node->value<bool>();
}

CompressChoice ManifestReader::compress(const toml::table& table) const
{
    const toml::node* node = table.get("compress");
    // No key means automatic, and true or false map to always or never. A string counts only if
    // parseCompressChoice accepts it, and anything else fails. fail throws, so the end of the
    // function is never reached.
    if (!node)
        return CompressChoice::automatic;
    if (node->is_boolean())
        return *node->value<bool>() ? CompressChoice::always : CompressChoice::never;
    if (node->is_string())
        if (auto choice = parseCompressChoice(*node->value<std::string>()))
            return *choice;
    fail(node, "compress must be true, false or \"auto\"");
}

std::optional<std::string> ManifestReader::pathText(const toml::table& table, std::string_view key) const
{
    std::optional<std::string> value = text(table, key);
    if (!value)
        return value;
    const toml::node* node = table.get(key);
    // An empty path fails here, before any file is looked up.
    if (value->empty())
        fail(node, std::string(key) + " is empty");
    for (char c : *value)
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            const std::string typed = asTyped(*value);
            fail(node, std::string(key) + " \"" + format::printable(*value) + "\" holds " + controlName(c) +
                           ": in double quotes \"\\\" starts an escape; write " + std::string(key) + " = \"" +
                           withSlashes(typed) + "\" or " + std::string(key) + " = '" + typed + "'");
        }
    return value;
}

std::vector<std::uint8_t> ManifestReader::readNamedFile(const toml::table& table, std::string_view key,
                                                        const std::string& text, const std::string& where) const
{
    const fs::path file = path(text);
    try {
        return readFile(file);
    } catch (const ToolError& e) {
        // readFile names the file as found from the manifest's folder: said once, after the problem.
        const std::string found = nativeText(file);
        std::string problem = e.what();
        // rfind at position 0 tests for a prefix. The leading "found: " is cut away, and " (as
        // found)" is added only when the resolved name differs from what the author typed, so the
        // name appears once, after the problem.
        if (problem.rfind(found + ": ", 0) == 0)
            problem = problem.substr(found.size() + 2) + (found == text ? "" : " (as " + found + ")");
        // The message is rebuilt around the manifest's key, for example: where key = "text":
        // problem.
        fail(table.get(key), (where.empty() ? "" : where + " ") + std::string(key) + " = \"" +
                                 format::printable(text) + "\": " + problem);
    }
}

} // namespace sspack
