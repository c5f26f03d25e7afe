// Structural checks of an installer package.
#include "package_check.h"

#include "flash_requirement.h"
#include "name_safety.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace format {

namespace {

std::string slotLabel(std::size_t slot)
{
    return "slot " + std::to_string(slot);
}

// Which optional slot the header says the installer will read.
bool slotUsed(const PackageHeader& header, std::size_t slot)
{
    // The Flash installer, splash, licence and readme slots depend on header fields. Every other
    // slot falls to slotRequired, which holds for the compression library and for the engine slot
    // onward.
    switch (static_cast<Slot>(slot)) {
    case Slot::flashInstaller:
        return header.carriesFlash != 0;
    case Slot::splash:
        return header.mode != static_cast<std::uint8_t>(SplashMode::quiet);
    case Slot::licence:
        return header.licenseFlag != 0;
    case Slot::readme:
        return header.readmeFlag != 0;
    default:
        return slotRequired(slot);
    }
}

void checkHeader(const PackageHeader& header, Findings& findings)
{
    const std::string flashIndex = "flashVersionIndex " + std::to_string(header.flashVersionIndex);
    switch (checkFlashSetting(header)) {
    case FlashSettingProblem::unknownIndex:
        findings.fault("header", flashIndex + " is not 0, 1 or 2");
        break;
    case FlashSettingProblem::movieWithoutPlayer:
        findings.fault("header", flashIndex + " needs no Flash Player, but mode " + std::to_string(header.mode) +
                                     " plays a movie (the installer refuses it, -609)");
        break;
    case FlashSettingProblem::unneededPlayer:
        findings.fault("header", flashIndex + " needs no Flash Player, but carriesFlash is set (the installer refuses it, -609)");
        break;
    case FlashSettingProblem::none:
        break;
    }
    // Only modes 1, 2, 3, 4 and 8 count as splash modes here. Any other value is a note rather
    // than a fault.
    switch (header.mode) {
    case 1: case 2: case 3: case 4: case 8:
        break;
    default:
        findings.note("header", "mode " + std::to_string(header.mode) + " shows no splash");
    }
    const std::string title = titleText(header);
    // An empty title is reported on its own, with its consequence spelled out. A non-empty title
    // must work as a file name, a directory name and a registry key name.
    if (title.empty())
        findings.fault("header", "title is empty (the saver would have no name)");
    else if (const NameProblem p = checkSaverName(title); p != NameProblem::none)
        findings.fault("header", "title " + quoted(title) + " cannot name files: " + std::string(describe(p)));
}

void checkInstallerSlot(const EntryView& view, std::uint32_t packageOffset, Findings& findings)
{
    const PackageEntry& e = view.entry;
    if (isEmpty(e)) {
        findings.note("slot 0", "empty; the packer records the installer program here");
        return;
    }
    // The expected extent is 0..packageOffset-1, the bytes before the package: packageOffset 4096
    // expects 0..4095. The 64-bit cast keeps packageOffset 0 at -1 instead of wrapping.
    if (e.start != 0 || std::int64_t(e.end) != std::int64_t(packageOffset) - 1)
        findings.note("slot 0", "extent " + std::to_string(e.start) + ".." + std::to_string(e.end) +
                                    " does not describe the program before the package");
}

void checkEntry(std::size_t slot, EntryView& view, std::uint64_t fileSize, std::uint64_t dataStart,
                const PackageHeader& header, Findings& findings)
{
    const PackageEntry& e = view.entry;
    const std::string where = slotLabel(slot);
    // An empty slot is a fault only when slotUsed says the installer reads it; nothing else about
    // an empty slot is checked.
    if (isEmpty(e)) {
        if (slotUsed(header, slot))
            findings.fault(where, "empty, but the installer reads it (" + std::string(slotRole(slot)) + ")");
        return;
    }
    // end is inclusive, so it must be below fileSize: in a 1000-byte file, 0..999 passes and
    // 0..1000 fails. A failing extent leaves extentValid false, and the size and overlap checks
    // below depend on that flag.
    if (e.start < 0 || e.end < e.start || std::uint64_t(e.end) >= fileSize) {
        findings.fault(where, "extent " + std::to_string(e.start) + ".." + std::to_string(e.end) +
                                  " lies outside the file of " + std::to_string(fileSize) + " bytes");
    } else {
        view.extentValid = true;
        view.dataOffset = static_cast<std::size_t>(e.start);
        view.dataLength = static_cast<std::size_t>(extentLength(e));
        // An extent can lie inside the file yet start before dataStart, the first byte after the
        // table block; it would then take the program or the table as its data.
        if (std::uint64_t(e.start) < dataStart)
            findings.fault(where, "extent starts at " + std::to_string(e.start) +
                                      ", inside the program or the package table (data begins at " +
                                      std::to_string(dataStart) + ")");
    }
    if (e.expandedSize < 0)
        findings.fault(where, "expandedSize " + std::to_string(e.expandedSize) + " is negative");
    // The compression library is what expands the other entries, so it has to be stored as is.
    if (slot == index(Slot::compressionLibrary) && e.compressed != 0)
        findings.fault(where, "the compression library is compressed; nothing could expand it");
    // For a stored entry, expandedSize should equal the extent length; for a compressed entry,
    // compressedSize should. Both mismatches are only notes, and both need a valid extent to
    // compare against.
    if (e.compressed == 0 && view.extentValid && e.expandedSize >= 0 &&
        std::uint64_t(e.expandedSize) != view.dataLength)
        findings.note(where, "stored unchanged, but expandedSize " + std::to_string(e.expandedSize) +
                                 " differs from the extent of " + std::to_string(view.dataLength) + " bytes");
    if (e.compressed != 0 && view.extentValid && std::uint64_t(e.compressedSize) != view.dataLength)
        findings.note(where, "compressedSize " + std::to_string(e.compressedSize) + " differs from the extent of " +
                                 std::to_string(view.dataLength) + " bytes");
    // The comparison ignores case: title "Stars" needs "stars.scr" or "Stars.SCR". This check runs
    // before the name check below, so a malformed name can draw both faults.
    if (slot == index(Slot::engine) && !isEngineNameOf(view.name, titleText(header)))
        findings.fault(where, "engine named " + quoted(view.name) + ", but it must be " +
                                  quoted(titleText(header) + ".scr") + ", the title's engine (the installer refuses it, -610)");
    if (e.kind != kSlotKinds[slot])
        findings.note(where, "kind " + std::to_string(e.kind) + " where the packer writes " +
                                 std::to_string(kSlotKinds[slot]));

    // A bad stored name stops here and leaves destination at its default, so no destination is
    // derived from such a name.
    if (const NameProblem p = checkName(view.name, false); p != NameProblem::none) {
        findings.fault(where, "name " + quoted(view.name) + ": " + std::string(describe(p)));
        return;
    }
    // The header's mode renames only the splash slot, and it does so before the destination is
    // chosen. destinationFor may then rename by kind, for example to ".dll".
    const std::string written = slot == index(Slot::splash) ? splashFileName(header.mode, view.name) : view.name;
    view.destination = destinationFor(e.kind, written);
    if (slot == index(Slot::installer))
        return;
    // Kinds that destinationFor does not map yield BaseDir::none. That is a fault, and the checks
    // below are skipped.
    if (view.destination.base == BaseDir::none) {
        findings.fault(where, "kind " + std::to_string(e.kind) + " has no destination");
        return;
    }
    // The written name is checked again because renaming can change it. Only the first applicable
    // fault is reported: the engine alone must land in the system directory, and any other slot
    // landing there is refused. The two names suggested for the Flash installer are the ones
    // destinationFor's kind-3 rule sends to the work directory.
    if (const NameProblem p = checkName(view.destination.name, false); p != NameProblem::none)
        findings.fault(where, "written as " + quoted(view.destination.name) + ": " + std::string(describe(p)));
    else if (slot == index(Slot::engine) && view.destination.base != BaseDir::systemDir)
        findings.fault(where, "kind " + std::to_string(e.kind) + " would not put the engine in the system directory "
                                  "(the installer refuses it, -610)");
    else if (slot != index(Slot::engine) && view.destination.base == BaseDir::systemDir)
        findings.fault(where, "kind " + std::to_string(e.kind) + " writes " + quoted(view.destination.name) +
                                  " into the system directory, where it could replace a file of Windows or of another "
                                  "program (the installer refuses it when such a file exists, -611)" +
                                  (slot == index(Slot::flashInstaller)
                                       ? std::string("; name the player's setup \"flashax7.exe\" or "
                                                     "\"install_flash_player_active_x.msi\"")
                                       : std::string()));
}

void checkOverlaps(const std::array<EntryView, kSlotCount>& entries, Findings& findings)
{
    // Slot 0 is left out. So are empty slots and extents outside the file, whose dataOffset and
    // dataLength were never set.
    std::vector<std::size_t> order;
    for (std::size_t slot = 1; slot < kSlotCount; ++slot)
        if (!isEmpty(entries[slot].entry) && entries[slot].extentValid)
            order.push_back(slot);
    // After sorting by start, each extent is compared only with the one just before it. An extent
    // at 100 with length 50 ends at 150, so one starting at 140 is noted as overlapping it.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].dataOffset < entries[b].dataOffset; });
    for (std::size_t i = 1; i < order.size(); ++i) {
        const EntryView& before = entries[order[i - 1]];
        const EntryView& after = entries[order[i]];
        if (before.dataOffset + before.dataLength > after.dataOffset)
            findings.note(slotLabel(order[i]), "extent overlaps that of " + slotLabel(order[i - 1]));
    }
}

} // namespace

PackageView inspectPackage(std::span<const std::uint8_t> file, std::uint32_t packageOffset)
{
    // The sum is taken in 64 bits so that an offset near the 32-bit limit cannot wrap past the
    // check. The check must come first because first<kTableBlockSize> needs that many bytes.
    if (std::uint64_t(packageOffset) + kTableBlockSize > file.size()) {
        PackageView view;
        view.packageOffset = packageOffset;
        view.findings.fault("package", "fewer than " + std::to_string(kTableBlockSize) + " bytes at package offset " +
                                           std::to_string(packageOffset));
        return view;
    }
    return inspectPackageTable(file.subspan(packageOffset).first<kTableBlockSize>(), packageOffset, file.size());
}

PackageView inspectPackageTable(std::span<const std::uint8_t, kTableBlockSize> block, std::uint32_t packageOffset,
                                std::uint64_t fileSize)
{
    PackageView view;
    view.packageOffset = packageOffset;
    // Entry start and end are signed 32-bit values and cannot address bytes past 2^31 - 1.
    // Inspection still continues, so the other findings are reported too.
    if (fileSize > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        view.findings.fault("file", "larger than 2 GiB; entry offsets cannot reach past that");
    // This check is repeated because seeking readers call here directly with only fileSize.
    // Without the table no entry can be checked, so the view returns with tableRead false.
    if (std::uint64_t(packageOffset) + kTableBlockSize > fileSize) {
        view.findings.fault("package", "fewer than " + std::to_string(kTableBlockSize) + " bytes at package offset " +
                                           std::to_string(packageOffset));
        return view;
    }
    view.tableRead = true;
    view.table = decodeTable(block);
    checkHeader(view.table.header, view.findings);
    // Entry data must begin after the table block: a package at 4096 means data from 7248.
    const std::uint64_t dataStart = std::uint64_t(packageOffset) + kTableBlockSize;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        EntryView& entry = view.entries[slot];
        entry.entry = view.table.entries[slot];
        entry.name = entryName(entry.entry);
        // Slot 0 gets only the installer-slot notes. Its extent is recorded the way checkEntry
        // records one when it lies in the file, but a bad extent here raises no fault.
        if (slot == index(Slot::installer)) {
            checkInstallerSlot(entry, packageOffset, view.findings);
            if (!isEmpty(entry.entry) && entry.entry.start >= 0 && entry.entry.end >= entry.entry.start &&
                std::uint64_t(entry.entry.end) < fileSize) {
                entry.extentValid = true;
                entry.dataOffset = static_cast<std::size_t>(entry.entry.start);
                entry.dataLength = static_cast<std::size_t>(extentLength(entry.entry));
            }
            continue;
        }
        checkEntry(slot, entry, fileSize, dataStart, view.table.header, view.findings);
    }
    // Runs last, once every entry's extent has been validated.
    checkOverlaps(view.entries, view.findings);
    return view;
}

} // namespace format
