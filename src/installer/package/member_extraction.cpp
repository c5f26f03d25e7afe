// Writing one member of the open data file into the data directory.
#include "package/data_file.h"

#include "base/result_codes.h"
#include "package/byte_buffer.h"
#include "package/content_checks.h"
#include "package/expansion.h"
#include "package/reader_messages.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"

#include <windows.h>

namespace package {

namespace {

// The member's target and whether a file there now counts as written by this member.
struct MemberTarget {
    // This is the path under prefix; it stays empty when a refusal came first.
    std::string path;
    // Set once a file at path may have come from this member, so that extractMember deletes it on
    // failure. It stays false after a refusal, so a file already there is left alone.
    bool written = false;
};

StepEnd writeCompressed(InputFile& file, const format::MemberHeader& header, MemberTarget& target)
{
    // The whole stored stream is read into memory before the library expands it in one call.
    ByteBuffer buffer(static_cast<std::size_t>(header.storedSize));
    if (!buffer.allocated())
        return {0, result::noMemory};
    if (const std::int32_t r = file.read(buffer.data(), buffer.size()))
        return {r};
    Expander expander;
    if (!expander.loaded())
        return {0, result::libraryNotLoaded};
    const std::int32_t written = expander.expandToFile(target.path, buffer.bytes());
    // expandToFile can fail after creating the file, so whether to delete is judged by what
    // exists, not by its result.
    target.written = fileExists(target.path);
    // An error number from the expansion wins; otherwise the written length must equal
    // expandedSize.
    return {0, written != 0 ? written : checkExpandedFile(target.path, header.expandedSize)};
}

StepEnd writeStored(InputFile& file, const format::MemberHeader& header, MemberTarget& target)
{
    OutputFile out(target.path);
    if (out.error())
        return {out.error()};
    // Set as soon as the file is created, so a later shortage of memory or a short read deletes
    // the partial file.
    target.written = true;
    ByteBuffer buffer(static_cast<std::size_t>(header.expandedSize));
    if (!buffer.allocated())
        return {0, result::noMemory};
    if (const std::int32_t r = file.read(buffer.data(), buffer.size()))
        return {r};
    if (const std::int32_t r = out.write(buffer.data(), buffer.size()))
        return {r};
    // A failure to flush on close is a file-layer failure like the read and write ones.
    return {out.close()};
}

// Where the member's header lies and what it says; 0 or a file-layer failure.
std::int32_t readMemberHeader(InputFile& file, std::int64_t offset, format::MemberHeader& header)
{
    std::array<std::uint8_t, format::kMemberHeaderSize> bytes{};
    if (const std::int32_t r = file.seek(offset))
        return r;
    if (const std::int32_t r = file.read(bytes.data(), bytes.size()))
        return r;
    header = format::decodeMemberHeader(bytes);
    return 0;
}

// The member's steps once its record is known; a file-layer failure is reported as a problem
// reading the data file.
StepEnd writeMember(DataFileState& state, const std::string& prefix, std::int32_t index, MemberTarget& target)
{
    const format::DataFileIndexRecord& record = state.index[std::size_t(index)];
    const std::string name = format::memberName(record);
    InputFile& file = *state.file;
    std::int64_t fileSize = 0;
    if (const std::int32_t r = file.size(fileSize))
        return {r};
    // The header's place is checked against the file size before any seek, and the header is read
    // only if that passes.
    Refusal refusal = checkMemberHeaderPlace(index, name, record.offset, fileSize);
    format::MemberHeader header;
    if (!refusal) {
        if (const std::int32_t r = readMemberHeader(file, record.offset, header))
            return {r};
        // A member whose expanded size is 0 succeeds without its name or data being checked, and
        // target stays unwritten.
        if (header.expandedSize == 0)
            return {}; // nothing is written for it, whatever else it holds
        refusal = checkMemberName(index, name);
        if (!refusal)
            refusal = checkMemberData(index, name, header, record.offset, fileSize);
    }
    // A refusal is shown with the data file's path and returned as a result, not a file error, so
    // no reading problem is reported and nothing is deleted.
    if (refusal) {
        showRefusal(refusal.code, state.path, refusal.item);
        return {0, refusal.code};
    }
    target.path = prefix + name;
    const std::string dir = extractFilePath(target.path);
    // Member names may hold subdirectories. A failure to create them surfaces when the file is
    // opened.
    if (!directoryExists(dir))
        createDirectoryTree(dir);
    return header.compressed != 0 ? writeCompressed(file, header, target) : writeStored(file, header, target);
}

} // namespace

std::int32_t extractMember(const std::string& prefix, std::int32_t index)
{
    DataFileState& state = dataFileState();
    const std::int32_t count = format::effectiveMemberCount(state.header.memberCount());
    // The index must lie within both the header's effective count and the size of the index array,
    // whose record 0 is unused.
    if (index < 1 || index > count || index > format::kMaxMembers)
        return result::memberIndexTooHigh;
    if (!state.open())
        return result::dataFileNotOpen;
    MemberTarget target;
    const StepEnd end = writeMember(state, prefix, index, target);
    std::int32_t r = end.result;
    // A file-layer failure replaces the result and is reported as a problem reading the data file.
    if (end.fileError != 0) {
        showErrorMessage(dataFileReadProblemText(end.fileError));
        r = end.fileError;
    }
    if (r != 0 && target.written)
        deleteFileForced(target.path);
    return r;
}

} // namespace package
