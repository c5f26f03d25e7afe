// Extraction of installer entries and data file members.
#include "extractor.h"

#include "codec.h"
#include "file_io.h"
#include "package_locate.h"
#include "native_text.h"
#include "tool_error.h"

#include <datafile_check.h>
#include <findings.h>
#include <name_safety.h>
#include <package_check.h>

#include <set>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// dir joined with the name's "\"- or "/"-separated components; refuses names that leave dir, and
// symbolic links on the way (which could lead outside it).
fs::path safeTarget(const fs::path& dir, const std::string& name, bool allowSubdirectories)
{
    // The name is checked before any folder is made; separators pass only when allowSubdirectories
    // is set.
    if (const auto p = format::checkName(name, allowSubdirectories); p != format::NameProblem::none)
        throw ToolError(format::quoted(name) + ": " + std::string(format::describe(p)) + "; not written");
    fs::path target = dir;
    std::string component;
    // Both "\" and "/" split components, so "pics\a.jpg" and "pics/a.jpg" lead to the same target.
    for (char c : name) {
        if (c != '\\' && c != '/') {
            component += c;
            continue;
        }
        target /= component;
        component.clear();
        // Each intermediate folder is tested for a symbolic link before it is created or entered;
        // create_directory leaves an existing folder as it is.
        if (fs::is_symlink(fs::symlink_status(target)))
            throw ToolError(format::quoted(name) + ": a symbolic link is in the way; not written");
        fs::create_directory(target);
    }
    target /= component;
    // The last component gets the same test, so an existing link at the target is never written
    // through.
    if (fs::is_symlink(fs::symlink_status(target)))
        throw ToolError(format::quoted(name) + ": a symbolic link is in the way; not written");
    return target;
}

void writeOne(const fs::path& dir, const std::string& name, bool allowSubdirectories,
              std::span<const std::uint8_t> bytes, std::set<std::string>& written, ExtractResult& result,
              std::ostream& log)
{
    // Errors are collected instead of thrown, so one bad entry does not stop the others from being
    // written.
    try {
        const fs::path target = safeTarget(dir, name, allowSubdirectories);
        // The normalized target path is the key, so two entries that resolve to the same file
        // produce one file and one error rather than silently overwriting each other.
        if (!written.insert(target.lexically_normal().string()).second)
            throw ToolError(format::quoted(name) + ": a second file with this name; not written");
        writeFileAtomically(target, bytes);
        ++result.written;
        log << "  " << format::printable(name) << " (" << bytes.size() << " bytes)\n";
    } catch (const ToolError& e) {
        result.errors.push_back(e.what());
    } catch (const fs::filesystem_error& e) {
        result.errors.push_back(format::quoted(name) + ": " + e.what());
    }
}

void prepare(const fs::path& dir)
{
    // The error code is only used for the message; success is judged by whether the folder exists
    // afterwards, so an existing folder passes.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir))
        throw ToolError(nativeText(dir) + ": cannot create the folder" + (ec ? ": " + ec.message() : std::string()));
}

} // namespace

ExtractResult extractInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset,
                               const fs::path& dir, std::ostream& log)
{
    ExtractResult result;
    const PackageLocation location = locatePackage(file, offset);
    if (!location.problem.empty())
        throw ToolError(location.problem);
    const format::PackageView view = format::inspectPackage(file, location.offset);
    if (!view.tableRead)
        throw ToolError("no package table at offset " + std::to_string(location.offset));
    // The folder is created only after the table has been read, so a file that is not an installer
    // leaves nothing behind.
    prepare(dir);
    std::set<std::string> written;
    for (std::size_t slot = 0; slot < format::kSlotCount; ++slot) {
        const format::EntryView& e = view.entries[slot];
        const std::string where = "slot " + std::to_string(slot) + ": ";
        if (format::isEmpty(e.entry))
            continue;
        if (!e.extentValid) {
            result.errors.push_back(where + format::quoted(e.name) + ": extent outside the file; not written");
            continue;
        }
        std::span<const std::uint8_t> bytes = file.subspan(e.dataOffset, e.dataLength);
        Expansion expansion;
        // Slot 0's bytes are written as stored even when its compressed flag is set.
        if (slot != 0 && e.entry.compressed != 0) {
            expansion = expandExactly(bytes, e.entry.expandedSize);
            if (!expansion.ok) {
                result.errors.push_back(where + format::quoted(e.name) + ": " + expansion.problem + "; not written");
                continue;
            }
            bytes = expansion.bytes;
        }
        // writeOne adds at most one error, so when the count has grown the last error is the one
        // to prefix with the slot.
        const std::size_t before = result.errors.size();
        writeOne(dir, e.name, false, bytes, written, result, log);
        if (result.errors.size() != before)
            result.errors.back() = where + result.errors.back();
    }
    return result;
}

ExtractResult extractDataFile(std::span<const std::uint8_t> file, const fs::path& dir, std::ostream& log)
{
    ExtractResult result;
    const format::DataFileView view = format::inspectDataFile(file);
    if (!view.headerRead)
        throw ToolError("shorter than the 1240-byte data file header");
    prepare(dir);
    std::set<std::string> written;
    // The header is written first under the name "saver.dat", so a member with that exact name
    // gets the second-file error.
    writeOne(dir, "saver.dat", false, std::span(view.header.bytes), written, result, log);
    for (const format::MemberView& m : view.members) {
        const std::string where = "member " + std::to_string(m.number) + ": ";
        // Members with an empty or unterminated name are skipped without reporting an error.
        if (m.name.empty() || !format::memberNameTerminated(m.record))
            continue;
        if (m.movieCopy) {
            log << "  " << format::printable(m.name) << ": copy of the splash movie, no data in the file\n";
            continue;
        }
        if (!m.headerValid || (m.writesFile && !m.dataValid)) {
            result.errors.push_back(where + format::quoted(m.name) + ": data outside the file; not written");
            continue;
        }
        // Members that write no file are skipped only after their header has been checked, so a
        // damaged one is still reported.
        if (!m.writesFile)
            continue;
        std::span<const std::uint8_t> bytes = file.subspan(m.dataOffset, m.dataLength);
        Expansion expansion;
        if (m.header.compressed != 0) {
            expansion = expandExactly(bytes, m.header.expandedSize);
            if (!expansion.ok) {
                result.errors.push_back(where + format::quoted(m.name) + ": " + expansion.problem + "; not written");
                continue;
            }
            bytes = expansion.bytes;
        }
        const std::size_t before = result.errors.size();
        writeOne(dir, m.name, true, bytes, written, result, log);
        if (result.errors.size() != before)
            result.errors.back() = where + result.errors.back();
    }
    return result;
}

} // namespace sspack
