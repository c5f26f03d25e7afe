// Installer layout: stub (packageOffset = its length, patched into it), 72-byte header, 11 entries,
// then the data of slots 1 to 10 in slot order, then the checksum trailer. Empty slots point at the
// next entry's start with kind 7, compressed 1 and zero sizes.
#include "package_writer.h"

#include "tool_error.h"

#include <checksum_trailer.h>
#include <name_safety.h>
#include <package_check.h>
#include <package_offset_marker.h>

#include <limits>

namespace sspack {

namespace {

// Kind recorded for every slot with no input.
constexpr std::int32_t kEmptySlotKind = 7;

std::string slotLabel(std::size_t slot)
{
    return "slot " + std::to_string(slot) + " (" + std::string(format::slotRole(slot)) + ")";
}

// Refuses a name that checkName rejects or that is longer than kMaxNameLength, and a compression
// library the input asks to compress.
void checkSlot(std::size_t slot, const SlotInput& in)
{
    if (const auto p = format::checkName(in.name, false); p != format::NameProblem::none)
        throw ToolError(slotLabel(slot) + ": name \"" + in.name + "\": " + std::string(format::describe(p)));
    if (in.name.size() > format::kMaxNameLength)
        throw ToolError(slotLabel(slot) + ": name longer than 255 characters");
    if (slot == format::index(format::Slot::compressionLibrary) && in.compress == CompressChoice::always)
        throw ToolError(slotLabel(slot) + ": the compression library cannot be compressed");
}

} // namespace

std::vector<std::uint8_t> buildInstaller(const PackageInput& input, Progress* progress)
{
    using std::int64_t;
    // Entry starts, ends and sizes are int32, so no offset in the installer may pass this limit.
    constexpr int64_t limit = std::numeric_limits<std::int32_t>::max();
    if (input.stub.empty())
        throw ToolError("the installer stub is empty");
    // The data begins at stub size plus the table block, so that sum must fit in an int32 too.
    if (int64_t(input.stub.size()) + int64_t(format::kTableBlockSize) > limit)
        throw ToolError("the installer stub is larger than 2 GiB");

    std::vector<std::uint8_t> file = input.stub;
    // The package begins right after the stub, so its offset is the stub's length; it is patched
    // into the copy, never into input.stub.
    const auto packageOffset = static_cast<std::uint32_t>(input.stub.size());
    const format::MarkerSearch marker = format::patchPackageOffset(file, packageOffset);
    if (marker != format::MarkerSearch::found)
        throw ToolError("the installer stub cannot take a package: " + std::string(format::describe(marker)));

    format::PackageTable table;
    table.header = input.header;
    format::PackageEntry& self = table.entries[0];
    if (!format::setEntryName(self, input.installerName))
        throw ToolError("slot 0: name longer than 255 characters");
    self.start = 0;
    // Slot 0 describes the stub itself: a 4096-byte stub gives start 0, end 4095 and expandedSize
    // 4096, the shape findSelfDescribedTable looks for.
    self.end = static_cast<std::int32_t>(packageOffset) - 1;
    self.kind = format::kSlotKinds[0];
    self.expandedSize = static_cast<std::int32_t>(packageOffset);

    std::vector<std::uint8_t> data;
    // Data starts right after the header and the 11 entries.
    const int64_t dataStart = int64_t(packageOffset) + int64_t(format::kTableBlockSize);
    std::array<bool, format::kSlotCount> filled{};
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        const std::optional<SlotInput>& in = input.slots[slot];
        if (!in)
            continue;
        checkSlot(slot, *in);
        if (progress)
            progress->step(in->name);
        const bool isLibrary = slot == format::index(format::Slot::compressionLibrary);
        if (isLibrary && in->content.empty())
            throw ToolError(slotLabel(slot) + ": the compression library is empty");
        if (int64_t(in->content.size()) > limit)
            throw ToolError(slotLabel(slot) + ": file larger than 2 GiB");
        // The compression library is always stored uncompressed, whatever its compress choice
        // says.
        const StoredData stored = storeData(in->content, isLibrary ? CompressChoice::never : in->compress, input.implode);
        // An entry cannot be zero bytes long, since end is start + size - 1.
        if (stored.bytes.empty())
            throw ToolError(slotLabel(slot) + ": an empty file can only be stored compressed");
        format::PackageEntry& e = table.entries[slot];
        format::setEntryName(e, in->name);
        // The slots' data follow one another in slot order: with dataStart 5000, 100 bytes already
        // stored and 50 to store, start is 5100 and end 5149, both inclusive.
        const int64_t start = dataStart + int64_t(data.size());
        const int64_t end = start + int64_t(stored.bytes.size()) - 1;
        if (end > limit)
            throw ToolError(slotLabel(slot) + ": the installer would exceed 2 GiB");
        e.start = static_cast<std::int32_t>(start);
        e.end = static_cast<std::int32_t>(end);
        e.kind = in->kind;
        e.compressed = stored.compressed ? 1 : 0;
        // compressedSize is recorded only for compressed data and stays 0 otherwise.
        e.compressedSize = stored.compressed ? static_cast<std::int32_t>(stored.bytes.size()) : 0;
        e.expandedSize = static_cast<std::int32_t>(in->content.size());
        data.insert(data.end(), stored.bytes.begin(), stored.bytes.end());
        filled[slot] = true;
    }
    // Empty slots record where the next entry starts.
    std::int32_t next = static_cast<std::int32_t>(dataStart + int64_t(data.size()));
    // Walking down from slot 10, next is always the start of the nearest filled slot above, or the
    // end of all data; if slots 3 and 4 are empty and slot 5 starts at 6000, both get start and
    // end 6000. The unsigned loop ends when slot reaches 0.
    for (std::size_t slot = format::kSlotCount - 1; slot >= 1; --slot) {
        if (filled[slot]) {
            next = table.entries[slot].start;
            continue;
        }
        format::PackageEntry& e = table.entries[slot];
        e.start = e.end = next;
        e.kind = kEmptySlotKind;
        e.compressed = 1;
    }

    const auto block = format::encodeTable(table);
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), data.begin(), data.end());

    // What we write must pass the same checks the verifier applies.
    const format::PackageView view = format::inspectPackage(file, packageOffset);
    for (const format::Finding& f : view.findings.items())
        if (f.severity == format::Severity::fault)
            throw ToolError(f.where + ": " + f.what);
    // The trailer is added only after the checks have passed.
    format::sealInstaller(file);
    return file;
}

} // namespace sspack
