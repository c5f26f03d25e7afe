// Writing package entries to their destinations: one entry (extractEntry) and the saver's files
// when installing (extractInstallFiles).
#include "package/package_reader.h"

#include "base/error_messages.h"
#include "base/install_state.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "checksum_trailer.h"
#include "package/byte_buffer.h"
#include "package/content_checks.h"
#include "package/expansion.h"
#include "package/package_string_ids.h"
#include "package/reader_messages.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/install_paths.h"
#include "winsys/work_file_holds.h"

#include <vector>

namespace package {

namespace {

constexpr int kTargetDeleteAttempts = 1000;
constexpr std::size_t kCopyBlock = 64 * 1024;

// What one entry's writing came to (a file-layer failure is reported with the target named so
// far), and whether extractEntry reports a failure itself.
struct EntryOutcome {
    StepEnd end;
    std::string target;
    bool reportFailure = true; // false once the retrying deletion was chosen: the caller reports
};

// What an entry's writing put into its file, for the check before the file is held.
struct Written {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

StepEnd copyStored(InputFile& stream, const std::string& target, std::int64_t length, Written& written)
{
    OutputFile out(target);
    if (out.error())
        return {out.error()};
    std::vector<std::uint8_t> block(kCopyBlock);
    format::Crc32 crc;
    written.size = static_cast<std::uint64_t>(length);
    while (length > 0) {
        const std::size_t want = length < std::int64_t(kCopyBlock) ? std::size_t(length) : kCopyBlock;
        std::size_t got = 0;
        if (const std::int32_t r = stream.readSome(block.data(), want, got))
            return {r};
        if (const std::int32_t r = out.write(block.data(), got))
            return {r};
        if (got < want)
            return {0, result::entryShort};
        crc.update({block.data(), got});
        length -= std::int64_t(got);
    }
    written.crc = crc.value();
    return {out.close()};
}

StepEnd expandCompressed(InputFile& stream, const format::PackageEntry& entry, const std::string& target,
                         Written& written)
{
    ByteBuffer buffer(static_cast<std::size_t>(format::extentLength(entry)));
    if (!buffer.allocated())
        return {0, result::noMemory};
    Expander expander;
    if (!expander.loaded())
        return {0, result::libraryNotLoaded};
    std::size_t got = 0;
    if (const std::int32_t r = stream.readSome(buffer.data(), buffer.size(), got))
        return {r};
    if (got < buffer.size())
        return {0, result::entryShort};
    if (const std::int32_t r = expander.expandToFile(target, buffer.bytes()))
        return {0, r};
    written = {static_cast<std::uint64_t>(entry.expandedSize), expander.writtenCrc()};
    return {0, checkExpandedFile(target, entry.expandedSize)};
}

// A file written into the work directory is read again or loaded later, and the directory may be
// open to other programs of the user (a run without administrator rights, or the 95 family): it is
// held, denying them writing, from now on, once it is shown to be what was written. A library
// that was changed is never loaded.
std::int32_t holdWrittenFile(std::size_t slot, const std::string& target, const Written& written)
{
    const std::string& workDir = installPaths().WorkDir;
    if (workDir.empty() || target.compare(0, workDir.size(), workDir) != 0)
        return 0;
    if (holdUnchangedWorkFile(slot, target, written.size, written.crc))
        return 0;
    return slot == format::index(format::Slot::compressionLibrary) ? result::libraryNotLoaded : result::sizeMismatch;
}

// Steps of one entry after its slot was found filled.
void writeEntry(InputFile& stream, std::size_t slot, bool showProgress, EntryOutcome& outcome)
{
    const format::PackageEntry& entry = installerPackage().table.entries[slot];
    const std::string name = format::entryName(entry);
    std::int64_t fileSize = 0;
    if (const std::int32_t r = stream.size(fileSize)) {
        outcome.end = {r};
        return;
    }
    if (const Refusal refusal = checkEntry(slot, entry, name, fileSize)) {
        // Refused before the target is even named, so nothing outside is touched or deleted.
        outcome.reportFailure = false;
        showRefusal(refusal.code, stream.path(), refusal.item);
        outcome.end.result = refusal.code;
        return;
    }
    if (const std::int32_t r = stream.seek(entry.start)) {
        outcome.end = {r};
        return;
    }
    outcome.target = *entryTargetPath(installPaths(), entry.kind, name);
    releaseWorkFile(slot);
    if (showProgress)
        stepProgress();
    if (extractFileExt(outcome.target) == ".dll") {
        outcome.end.result = deleteFileForced(outcome.target);
    } else {
        outcome.end.result = deleteFileRetrying(outcome.target, kTargetDeleteAttempts);
        outcome.reportFailure = false;
    }
    if (outcome.end.result != 0)
        return;
    Written written;
    outcome.end = entry.compressed != 0 ? expandCompressed(stream, entry, outcome.target, written)
                                        : copyStored(stream, outcome.target, format::extentLength(entry), written);
    if (outcome.end.fileError == 0 && outcome.end.result == 0)
        outcome.end.result = holdWrittenFile(slot, outcome.target, written);
}

} // namespace

std::int32_t extractEntry(InputFile& stream, std::size_t slot, bool showProgress)
{
    if (showProgress)
        showStatus(resourceText(IDS_WRITING_SAVER_FILES));
    if (slot >= format::kSlotCount || format::isEmpty(installerPackage().table.entries[slot])) {
        showInstallError(result::emptySlot, "");
        return result::emptySlot;
    }
    EntryOutcome outcome;
    writeEntry(stream, slot, showProgress, outcome);
    if (outcome.end.fileError != 0) {
        showInstallError(outcome.end.fileError, outcome.target);
        return outcome.end.fileError;
    }
    const std::int32_t r = outcome.end.result;
    if (r == result::fileInUse)
        return 0; // the file already there stays and is used
    if (r != 0 && r != result::saverInUse && outcome.reportFailure)
        showInstallError(r, outcome.target);
    return r;
}

std::int32_t extractInstallFiles(const std::string& packagePath, bool withReadme)
{
    const std::size_t first = format::index(withReadme ? format::Slot::readme : format::Slot::engine);
    InputFile stream(packagePath);
    if (const std::int32_t r = stream.error()) {
        showInstallError(r, packagePath);
        return r;
    }
    std::int32_t r = 0;
    for (std::size_t slot = first; slot < format::kSlotCount && r == 0 && !installState().cancelRequested; ++slot)
        r = extractEntry(stream, slot, true);
    return r;
}

} // namespace package
