// Writing package entries to their destinations: one entry (extractEntry) and the saver's files
// when installing (extractInstallFiles).
#include "package/package_reader.h"

#include "base/error_messages.h"
#include "base/install_state.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "package/content_checks.h"
#include "package/expansion.h"
#include "package/package_string_ids.h"
#include "package/reader_messages.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/install_paths.h"

#include <new>
#include <vector>

namespace package {

namespace {

constexpr int kTargetDeleteAttempts = 1000;
constexpr std::size_t kCopyBlock = 64 * 1024;

// What one entry's writing came to, and whether extractEntry reports a failure itself.
struct EntryOutcome {
    std::int32_t result = 0;
    std::string target;
    bool reportFailure = true; // false once the retrying deletion was chosen: the caller reports
};

std::int32_t copyStored(InputFile& stream, const std::string& target, std::int64_t length)
{
    OutputFile out(target);
    std::vector<std::uint8_t> block(kCopyBlock);
    while (length > 0) {
        const std::size_t want = length < std::int64_t(kCopyBlock) ? std::size_t(length) : kCopyBlock;
        const std::size_t got = stream.readSome(block.data(), want);
        out.write(block.data(), got);
        if (got < want)
            return result::entryShort;
        length -= std::int64_t(got);
    }
    out.close();
    return 0;
}

std::int32_t expandCompressed(InputFile& stream, const format::PackageEntry& entry, const std::string& target)
{
    const std::int64_t length = format::extentLength(entry);
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return result::noMemory;
    }
    Expander expander;
    if (!expander.loaded())
        return result::libraryNotLoaded;
    if (stream.readSome(buffer.data(), buffer.size()) < buffer.size())
        return result::entryShort;
    if (const std::int32_t written = expander.expandToFile(target, buffer))
        return written;
    return checkExpandedFile(target, entry.expandedSize);
}

// Steps of one entry after its slot was found filled; file-layer failures escape as FileError.
void writeEntry(InputFile& stream, std::size_t slot, bool showProgress, EntryOutcome& outcome)
{
    const format::PackageEntry& entry = installerPackage().table.entries[slot];
    const std::string name = format::entryName(entry);
    if (const Refusal refusal = checkEntry(slot, entry, name, stream.size())) {
        // Refused before the target is even named, so nothing outside is touched or deleted.
        outcome.reportFailure = false;
        showRefusal(refusal.code, stream.path(), refusal.item);
        outcome.result = refusal.code;
        return;
    }
    stream.seek(entry.start);
    outcome.target = *entryTargetPath(installPaths(), entry.kind, name);
    if (showProgress)
        stepProgress();
    if (extractFileExt(outcome.target) == ".dll") {
        outcome.result = deleteFileForced(outcome.target);
    } else {
        outcome.result = deleteFileRetrying(outcome.target, kTargetDeleteAttempts);
        outcome.reportFailure = false;
    }
    if (outcome.result != 0)
        return;
    outcome.result = entry.compressed != 0 ? expandCompressed(stream, entry, outcome.target)
                                           : copyStored(stream, outcome.target, format::extentLength(entry));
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
    try {
        writeEntry(stream, slot, showProgress, outcome);
    } catch (const FileError& error) {
        showInstallError(error.code, outcome.target);
        return error.code;
    }
    if (outcome.result == result::fileInUse)
        return 0; // the file already there stays and is used
    if (outcome.result != 0 && outcome.result != result::saverInUse && outcome.reportFailure)
        showInstallError(outcome.result, outcome.target);
    return outcome.result;
}

std::int32_t extractInstallFiles(const std::string& packagePath, bool withReadme)
{
    const std::size_t first = format::index(withReadme ? format::Slot::readme : format::Slot::engine);
    try {
        InputFile stream(packagePath);
        std::int32_t r = 0;
        for (std::size_t slot = first; slot < format::kSlotCount && r == 0 && !installState().cancelRequested; ++slot)
            r = extractEntry(stream, slot, true);
        return r;
    } catch (const FileError& error) {
        showInstallError(error.code, packagePath);
        return error.code;
    }
}

} // namespace package
