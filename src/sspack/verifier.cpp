// Verification of installers and data files.
#include "verifier.h"

#include "codec.h"
#include "package_locate.h"
#include "signature_reader.h"

#include <checksum_trailer.h>
#include <datafile_check.h>
#include <package_check.h>
#include <package_offset_marker.h>

#include <cstdio>

namespace sspack {

namespace {

// Both slot positions are fixed at compile time: kDataSlot picks out the entry that holds the data
// file in verifyInstaller, and kSplashSlot is the entry checkMovieSource compares against.
constexpr std::size_t kDataSlot = format::index(format::Slot::dataFile);
constexpr std::size_t kSplashSlot = format::index(format::Slot::splash);

// The prefix labels each fault: it is empty for a standalone data file and "slot 8 data file, "
// inside an installer. Member offsets are relative to the span passed in, so inside an installer
// this must be the expanded slot bytes, not the whole file.
void verifyMembers(std::span<const std::uint8_t> file, const format::DataFileView& view, const std::string& prefix,
                   format::Findings& findings, Progress* progress)
{
    for (const format::MemberView& m : view.members) {
        if (progress)
            progress->step(m.name);
        // Progress has already been stepped, so skipped members still count. Only members whose
        // extent was found valid, that are not movie copies and that are stored compressed get
        // expanded; the valid extent is what keeps the subspan below inside the span.
        if (!m.dataValid || m.movieCopy || m.header.compressed == 0)
            continue;
        const Expansion expansion = expandExactly(file.subspan(m.dataOffset, m.dataLength), m.header.expandedSize);
        if (!expansion.ok)
            findings.fault(prefix + "member " + std::to_string(m.number), expansion.problem);
    }
}

// The installer copies member 1 of type 3 from the splash it wrote as WorkDir\installer.swf.
void checkMovieSource(const format::PackageView& package, const format::DataFileView& data, format::Findings& findings)
{
    // Only the first member is checked, and only when it is a named movie copy.
    if (data.members.empty() || !data.members.front().movieCopy || data.members.front().name.empty())
        return;
    const format::EntryView& splash = package.entries[kSplashSlot];
    // In quiet mode the splash is never written, so no WorkDir\installer.swf exists even when the
    // splash entry is filled in.
    const bool splashWritten = package.table.header.mode != static_cast<std::uint8_t>(format::SplashMode::quiet);
    if (!splashWritten || format::isEmpty(splash.entry) || splash.destination.base != format::BaseDir::workDir ||
        splash.destination.name != "installer.swf")
        findings.fault("slot 8 data file, member 1",
                       "a copy of the splash movie, but slot 3 does not write WorkDir\\installer.swf");
}

// The same three values are used by checkTrailer and describeTrailer, so both report the same
// verdict for a file.
struct TrailerState {
    format::TrailerPlacement placement;
    std::uint32_t crc = 0;
    format::Integrity integrity = format::Integrity::unchecked;
};

// The placement must be found first, because both the CRC over the covered bytes and the verdict
// are computed from it.
TrailerState readTrailer(std::span<const std::uint8_t> file)
{
    format::MemorySource source(file);
    TrailerState state;
    state.placement = format::locateTrailer(source, file.size());
    state.crc = format::coveredCrc(state.placement, file);
    state.integrity = format::judgeIntegrity(state.placement, state.crc);
    return state;
}

void checkTrailer(std::span<const std::uint8_t> file, format::Findings& findings)
{
    const TrailerState state = readTrailer(file);
    switch (state.integrity) {
    case format::Integrity::intact:
        break;
    case format::Integrity::unchecked:
        // The wording depends on whether a certificate table was found, since a signed file's
        // trailer is looked for just before that table.
        findings.note("file", state.placement.certificates
                                  ? "signed, but no checksum trailer before the certificate table: the installer "
                                    "cannot tell a damaged copy of this file"
                                  : "no checksum trailer: the installer cannot tell a damaged copy of this file");
        break;
    case format::Integrity::damaged:
        // describeTrailer reads the trailer a second time to put the recorded and actual CRCs into
        // the message.
        findings.fault("file", describeTrailer(file) + ": the file was changed or damaged after it was built");
        break;
    }
    format::MemorySource source(file);
    const format::SigningFields fields = format::readSigningFields(source, file.size());
    // Non-zero certificate fields with no table found at the end of the file are only a note, not
    // a fault.
    if ((fields.certificateOffset != 0 || fields.certificateSize != 0) && !state.placement.certificates)
        findings.note("signature", "the certificate-table entry names no table at the end of the file (offset " +
                                       std::to_string(fields.certificateOffset) + ", " +
                                       std::to_string(fields.certificateSize) +
                                       " bytes): Windows will find the signature broken, and the file is read as "
                                       "unsigned");
    // The signature is parsed only when the placement located a certificate table inside the file.
    if (state.placement.certificates) {
        const SignatureInfo signature = readSignature(certificateBytes(file, *state.placement.certificates));
        if (!signature.problem.empty())
            findings.note("signature", signature.problem + " (Windows will not accept this signature)");
    }
}

} // namespace

// The caller must pass a range that lies within the file; offset and size are narrowed to size_t
// for subspan.
std::span<const std::uint8_t> certificateBytes(std::span<const std::uint8_t> file, format::ByteRange table)
{
    return file.subspan(static_cast<std::size_t>(table.offset), static_cast<std::size_t>(table.size));
}

// For example, an intact signable trailer gives "checksum trailer: CRC-32 1A2B3C4D of 4096 bytes,
// matching". Otherwise the text also gives the trailer's position, placement.at, as the number of
// bytes before it, along with their actual CRC. The 200-byte buffer makes snprintf cut off
// anything longer.
std::string describeTrailer(std::span<const std::uint8_t> file)
{
    const TrailerState state = readTrailer(file);
    const std::optional<format::Trailer>& trailer = state.placement.trailer;
    if (!trailer)
        return "no checksum trailer";
    const char* kind = trailer->kind == format::TrailerKind::signable ? "checksum trailer" : "checksum trailer (first kind, which signing drops)";
    char text[200];
    if (state.integrity == format::Integrity::intact)
        std::snprintf(text, sizeof text, "%s: CRC-32 %08X of %u bytes, matching", kind, trailer->crc,
                      trailer->coveredLength);
    else
        std::snprintf(text, sizeof text, "%s: CRC-32 %08X of %u bytes, but the %llu bytes before it have %08X", kind,
                      trailer->crc, trailer->coveredLength, static_cast<unsigned long long>(state.placement.at),
                      state.crc);
    return text;
}

// The table is found from the signing fields directly rather than through the trailer placement.
// When the table's content has a problem, the problem is reported in place of the signer.
std::string describeSignature(std::span<const std::uint8_t> file)
{
    format::MemorySource source(file);
    const auto table = format::certificateTable(format::readSigningFields(source, file.size()), file.size());
    if (!table)
        return "signed: no";
    const SignatureInfo signature = readSignature(certificateBytes(file, *table));
    const std::string where = " (certificate table of " + std::to_string(table->size) + " bytes at " +
                              std::to_string(table->offset) + ")";
    if (!signature.problem.empty())
        return "signed: yes, but " + signature.problem + where;
    return "signed: yes, by " + signature.subject + where;
}

// Structural findings come first, then member expansion faults, with no prefix.
format::Findings verifyDataFile(std::span<const std::uint8_t> file, Progress* progress)
{
    const format::DataFileView view = format::inspectDataFile(file);
    format::Findings findings = view.findings;
    verifyMembers(file, view, "", findings, progress);
    return findings;
}

// The trailer is checked before the package is located, so it is reported even when no package is
// found. An explicit offset is passed through to locatePackage in place of searching.
format::Findings verifyInstaller(std::span<const std::uint8_t> file, std::optional<std::uint32_t> offset,
                                 Progress* progress)
{
    format::Findings findings;
    checkTrailer(file, findings);
    const PackageLocation location = locatePackage(file, offset);
    if (!location.problem.empty()) {
        findings.fault("package", location.problem);
        return findings;
    }
    // A stub offset that disagrees with the located package is a fault, but checking continues at
    // the located offset.
    if (const auto stubOffset = format::readPackageOffset(file); stubOffset && *stubOffset != location.offset)
        findings.fault("package", "the stub says the package is at " + std::to_string(*stubOffset) + ", not at " +
                                      std::to_string(location.offset));
    const format::PackageView view = format::inspectPackage(file, location.offset);
    // Only when the offset was found automatically and inspection found faults does this look for
    // a table that describes itself. If one sits elsewhere, the located offset is the likely
    // cause, and that is reported.
    if (!offset && view.findings.hasFaults())
        if (const auto table = findSelfDescribedTable(file); table && *table != location.offset)
            findings.fault("package", "the package offset " + std::to_string(location.offset) + " (" + location.how +
                                          ") is wrong: the table describing the program is at " +
                                          std::to_string(*table));
    findings.append(view.findings);
    if (!view.tableRead)
        return findings;
    // Slot 0 is not visited by this loop.
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        const format::EntryView& e = view.entries[slot];
        if (format::isEmpty(e.entry) || !e.extentValid)
            continue;
        if (progress)
            progress->step(e.name);
        // stored starts as the raw bytes in the file. After expansion it points into expanded,
        // which lives to the end of the iteration, so the later checks read the expanded bytes.
        std::span<const std::uint8_t> stored = file.subspan(e.dataOffset, e.dataLength);
        std::vector<std::uint8_t> expanded;
        if (e.entry.compressed != 0) {
            Expansion expansion = expandExactly(stored, e.entry.expandedSize);
            if (!expansion.ok) {
                findings.fault("slot " + std::to_string(slot), expansion.problem);
                continue;
            }
            expanded = std::move(expansion.bytes);
            stored = expanded;
        }
        // The data file's own findings keep their severity and are relabelled with the slot
        // prefix. Its members are then expanded from the expanded bytes, and its movie copy is
        // compared with the splash entry.
        if (slot == kDataSlot) {
            const format::DataFileView data = format::inspectDataFile(stored);
            for (const format::Finding& f : data.findings.items()) {
                const std::string where = "slot 8 data file, " + f.where;
                f.severity == format::Severity::fault ? findings.fault(where, f.what) : findings.note(where, f.what);
            }
            verifyMembers(stored, data, "slot 8 data file, ", findings, progress);
            checkMovieSource(view, data, findings);
        }
    }
    return findings;
}

} // namespace sspack
