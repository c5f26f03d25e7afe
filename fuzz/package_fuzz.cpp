// Fuzz target: an installer file through the package header and table checks, the format's and
// the installer's own, in the order the installer reads. Whatever either accepts must be safe to
// read and to write: extents inside the file, names that stay in their directory.
#include "fuzz_oracles.h"

#include "checksum_trailer.h"
#include "package/content_checks.h"
#include "package_check.h"
#include "package_offset_marker.h"

#include <span>

namespace {

// The name the installer writes a slot's entry under: slot 3 takes the picture mode's extension.
std::string writtenName(const format::PackageTable& table, std::size_t slot)
{
    const std::string name = format::entryName(table.entries[slot]);
    return slot == format::index(format::Slot::splash) ? format::splashFileName(table.header.mode, name) : name;
}

// The installer's check of the table it read: every filled slot before any is written.
bool installerAccepts(const format::PackageTable& table, std::uint64_t fileSize)
{
    if (package::checkPackageHeader(table.header))
        return false;
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        const format::PackageEntry& entry = table.entries[slot];
        if (format::isEmpty(entry))
            continue;
        if (package::checkEntry(slot, entry, writtenName(table, slot), static_cast<std::int64_t>(fileSize)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    // The offset the stub records, or else one the input chooses.
    const std::uint32_t offset =
        format::readPackageOffset(file).value_or(size >= 2 ? std::uint32_t(data[0] | data[1] << 8) : 0);

    const format::PackageView view = format::inspectPackage(file, offset);
    for (const format::EntryView& e : view.entries)
        if (e.extentValid)
            fuzz::touch(data, size, e.dataOffset, e.dataLength);
    if (view.tableRead && !view.findings.hasFaults())
        for (std::size_t slot = 1; slot < format::kSlotCount; ++slot)
            if (!format::isEmpty(view.entries[slot].entry))
                fuzz::require(fuzz::staysInside(view.entries[slot].destination.name, false));

    if (std::uint64_t(offset) + format::kTableBlockSize <= size) {
        const format::PackageTable table = format::decodeTable(file.subspan(offset).first<format::kTableBlockSize>());
        if (installerAccepts(table, size)) {
            for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
                const format::PackageEntry& e = table.entries[slot];
                if (format::isEmpty(e))
                    continue;
                fuzz::touch(data, size, std::uint64_t(e.start), std::uint64_t(format::extentLength(e)));
                fuzz::require(fuzz::staysInside(format::destinationFor(e.kind, writtenName(table, slot)).name, false));
                fuzz::require(e.compressed == 0 || e.expandedSize <= format::extentLength(e) * package::kMaxExpansionRatio);
            }
        }
    }
    format::checkIntegrity(file);
    return 0;
}
