// Listings of installers and data files.
#include "lister.h"

#include "package_locate.h"
#include "verifier.h"

#include <datafile_check.h>
#include <findings.h>
#include <flash_requirement.h>
#include <package_check.h>

#include <iomanip>

namespace sspack {

namespace {

// Turns the header's mode byte into its description. Only 1, 2, 3, 4 and 8 have names; every other
// value, 0 among them, is listed as "no splash".
std::string modeName(std::uint8_t mode)
{
    switch (mode) {
    case 1:
        return "bitmap splash";
    case 2:
        return "movie splash";
    case 3:
        return "movie splash, reused by the data file";
    case 4:
        return "quiet install";
    case 8:
        return "JPEG splash";
    default:
        return "no splash";
    }
}

// Builds the "Flash Player: ..." line from the header's version index. An index that is none of
// the three known constants is shown with its number: an index of 5 gives "unknown
// (flashVersionIndex 5)". Any nonzero carriesFlash adds that the player's setup is carried.
std::string flashNeed(const format::PackageHeader& header)
{
    std::string need;
    switch (header.flashVersionIndex) {
    case format::kFlashIndexNotNeeded:
        need = "not needed";
        break;
    case format::kFlashIndexVersion7:
        need = "7.0 r19 or later";
        break;
    case format::kFlashIndexVersion8:
        need = "8.0 r22 or later";
        break;
    default:
        need = "unknown (flashVersionIndex " + std::to_string(header.flashVersionIndex) + ")";
    }
    if (header.carriesFlash != 0)
        need += ", its setup carried";
    return "Flash Player: " + need;
}

// Writes one line per finding, in the order Findings gives them. Each line is marked fault or note
// by its severity.
void listFindings(const format::Findings& findings, std::ostream& out)
{
    for (const format::Finding& f : findings.items())
        out << (f.severity == format::Severity::fault ? "fault: " : "note: ") << f.where << ": " << f.what << '\n';
}

} // namespace

// When the package cannot be located, this prints one fault line and returns false before anything
// else. When the table cannot be read, the trailer and signature lines are printed first and only
// the findings follow. A true result means the table was listed; the findings printed after it may
// still include faults.
bool listInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset, std::ostream& out)
{
    const PackageLocation location = locatePackage(file, offset);
    if (!location.problem.empty()) {
        out << "fault: package: " << location.problem << '\n';
        return false;
    }
    const format::PackageView view = format::inspectPackage(file, location.offset);
    out << "installer: " << file.size() << " bytes, package at " << location.offset << " (" << location.how << ")\n"
        << describeTrailer(file) << '\n'
        << describeSignature(file) << '\n';
    if (!view.tableRead) {
        listFindings(view.findings, out);
        return false;
    }
    const format::PackageHeader& h = view.table.header;
    // The int() casts make the one-byte header fields print as numbers rather than as characters.
    out << "title: " << format::quoted(format::titleText(h)) << "\n"
        << "mode: " << int(h.mode) << " (" << modeName(h.mode) << ")\n"
        << "licence: " << int(h.licenseFlag) << "  readme: " << int(h.readmeFlag)
        << "  carries Flash: " << int(h.carriesFlash) << "  flashVersionIndex: " << int(h.flashVersionIndex)
        << "  offer Display Properties: " << int(h.offerDisplayProperties) << '\n'
        << flashNeed(h) << '\n';
    out << "slot  kind  compressed  start      end        stored     expanded   destination            name\n";
    for (std::size_t slot = 0; slot < format::kSlotCount; ++slot) {
        const format::EntryView& e = view.entries[slot];
        out << std::setw(4) << slot << "  ";
        if (format::isEmpty(e.entry)) {
            out << "(empty: " << format::slotRole(slot) << ")\n";
            continue;
        }
        // Slot 0 has no destination of its own. Other slots join the base folder's name, a
        // backslash and the entry's name. With BaseDir::none, only the base folder's name is
        // shown.
        const std::string destination =
            slot == 0 ? "(the program itself)"
                      : std::string(format::baseDirName(e.destination.base)) +
                            (e.destination.base == format::BaseDir::none ? "" : "\\" + e.destination.name);
        // std::setw applies only to the next item. std::left aligns the text columns, and the
        // std::right at the end of the row restores right alignment for the next row's slot
        // number.
        out << std::setw(4) << e.entry.kind << "  " << std::setw(10) << (e.entry.compressed ? "yes" : "no") << "  "
            << std::left << std::setw(10) << e.entry.start << " " << std::setw(10) << e.entry.end << " "
            << std::setw(10) << format::extentLength(e.entry) << " " << std::setw(10) << e.entry.expandedSize << " "
            << std::setw(22) << destination << " " << format::printable(e.name) << std::right << '\n';
    }
    listFindings(view.findings, out);
    return true;
}

// Prints nothing at all when the package cannot be located or its table cannot be read.
void printFlashNeed(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset, std::ostream& out)
{
    const PackageLocation location = locatePackage(file, offset);
    if (!location.problem.empty())
        return;
    const format::PackageView view = format::inspectPackage(file, location.offset);
    if (view.tableRead)
        out << flashNeed(view.table.header) << '\n';
}

// Returns false only when the header cannot be read. Faults in the members are printed as
// findings, and the result is still true.
bool listDataFile(std::span<const std::uint8_t> file, std::ostream& out)
{
    const format::DataFileView view = format::inspectDataFile(file);
    out << "data file: " << file.size() << " bytes\n";
    if (!view.headerRead) {
        listFindings(view.findings, out);
        return false;
    }
    const format::DataFileHeader& h = view.header;
    out << "members: " << h.memberCount() << "  installerMode: " << h.installerMode() << '\n'
        << "title: " << format::quoted(h.title()) << "\n"
        << "movie: " << format::quoted(h.movieName()) << "\n"
        << "web address: " << format::quoted(h.webAddress()) << "\n"
        << "caption: " << format::quoted(h.caption()) << "\n";
    out << "   #  type  compressed  offset     stored     expanded   name\n";
    for (const format::MemberView& m : view.members) {
        out << std::setw(4) << m.number << "  " << std::setw(4) << int(m.record.memberType) << "  ";
        // A movie copy has no stored bytes of its own. The placeholder is padded to 32 characters
        // so that it spans the offset, stored and expanded columns.
        if (m.movieCopy) {
            out << std::setw(10) << "-" << "  " << std::left << std::setw(32) << "(copy of the splash movie)" << ' '
                << format::printable(m.name) << std::right << '\n';
            continue;
        }
        // For a member whose header lies outside the file, the record's offset is shown, and the
        // sizes are replaced by a placeholder of the same total width.
        if (!m.headerValid) {
            out << std::setw(10) << "?" << "  " << std::left << std::setw(10) << m.record.offset << ' '
                << std::setw(21) << "(outside the file)" << ' ' << format::printable(m.name) << std::right << '\n';
            continue;
        }
        out << std::setw(10) << (m.header.compressed ? "yes" : "no") << "  " << std::left << std::setw(10)
            << m.record.offset << ' ' << std::setw(10) << m.header.storedSize << ' ' << std::setw(10)
            << m.header.expandedSize << ' ' << format::printable(m.name) << std::right << '\n';
    }
    listFindings(view.findings, out);
    return true;
}

} // namespace sspack
