// Writing one member of the open data file into the data directory.
#include "package/data_file.h"

#include "base/result_codes.h"
#include "package/content_checks.h"
#include "package/expansion.h"
#include "package/reader_messages.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"

#include <windows.h>

#include <new>
#include <vector>

namespace package {

namespace {

// The member's target and whether a file there now counts as written by this member.
struct MemberTarget {
    std::string path;
    bool written = false;
};

bool allocate(std::vector<std::uint8_t>& buffer, std::int64_t size)
{
    try {
        buffer.resize(static_cast<std::size_t>(size));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::int32_t writeCompressed(InputFile& file, const format::MemberHeader& header, MemberTarget& target)
{
    std::vector<std::uint8_t> buffer;
    if (!allocate(buffer, header.storedSize))
        return result::noMemory;
    file.read(buffer.data(), buffer.size());
    Expander expander;
    if (!expander.loaded())
        return result::libraryNotLoaded;
    const std::int32_t written = expander.expandToFile(target.path, buffer);
    target.written = fileExists(target.path);
    return written != 0 ? written : checkExpandedFile(target.path, header.expandedSize);
}

std::int32_t writeStored(InputFile& file, const format::MemberHeader& header, MemberTarget& target)
{
    OutputFile out(target.path);
    target.written = true;
    std::vector<std::uint8_t> buffer;
    if (!allocate(buffer, header.expandedSize))
        return result::noMemory;
    file.read(buffer.data(), buffer.size());
    out.write(buffer.data(), buffer.size());
    out.close();
    return 0;
}

// The member's steps once its record is known; file-layer failures escape as FileError.
std::int32_t writeMember(DataFileState& state, const std::string& prefix, std::int32_t index, MemberTarget& target)
{
    const format::DataFileIndexRecord& record = state.index[std::size_t(index)];
    const std::string name = format::memberName(record);
    InputFile& file = *state.file;
    const std::int64_t fileSize = file.size();
    Refusal refusal = checkMemberHeaderPlace(index, name, record.offset, fileSize);
    format::MemberHeader header;
    if (!refusal) {
        std::array<std::uint8_t, format::kMemberHeaderSize> bytes{};
        file.seek(record.offset);
        file.read(bytes.data(), bytes.size());
        header = format::decodeMemberHeader(bytes);
        if (header.expandedSize == 0)
            return 0; // nothing is written for it, whatever else it holds
        refusal = checkMemberName(index, name);
        if (!refusal)
            refusal = checkMemberData(index, name, header, record.offset, fileSize);
    }
    if (refusal) {
        showRefusal(refusal.code, state.path, refusal.item);
        return refusal.code;
    }
    target.path = prefix + name;
    const std::string dir = extractFilePath(target.path);
    if (!directoryExists(dir))
        createDirectoryTree(dir);
    return header.compressed != 0 ? writeCompressed(file, header, target) : writeStored(file, header, target);
}

} // namespace

std::int32_t extractMember(const std::string& prefix, std::int32_t index)
{
    DataFileState& state = dataFileState();
    const std::int32_t count = format::effectiveMemberCount(state.header.memberCount());
    if (index < 1 || index > count || index > format::kMaxMembers)
        return result::memberIndexTooHigh;
    if (!state.open())
        return result::dataFileNotOpen;
    MemberTarget target;
    std::int32_t r = 0;
    try {
        r = writeMember(state, prefix, index, target);
    } catch (const FileError& error) {
        showErrorMessage(dataFileReadProblemText(error.code));
        r = error.code;
    }
    if (r != 0 && target.written)
        deleteFileForced(target.path);
    return r;
}

} // namespace package
