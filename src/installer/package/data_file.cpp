// Reading the data file's header and index, expanding all members, closing, and "saver.dat".
#include "package/data_file.h"

#include "base/error_messages.h"
#include "base/install_state.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "package/content_checks.h"
#include "package/package_string_ids.h"
#include "package/reader_messages.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/install_paths.h"

#include <windows.h>

#include <span>

namespace package {

namespace {

// 0 or a file-layer failure, which leaves header as it was.
std::int32_t readHeader(InputFile& file, format::DataFileHeader& header)
{
    std::array<std::uint8_t, format::kDataHeaderSize> bytes{};
    if (const std::int32_t r = file.read(bytes.data(), bytes.size()))
        return r;
    header = format::decodeDataHeader(bytes);
    return 0;
}

// 0 or a file-layer failure, which leaves the records read so far.
std::int32_t readIndex(DataFileState& state, std::int32_t count)
{
    state.index.fill({});
    for (std::int32_t i = 1; i <= count; ++i) {
        std::array<std::uint8_t, format::kIndexRecordSize> bytes{};
        if (const std::int32_t r = state.file->read(bytes.data(), bytes.size()))
            return r;
        state.index[std::size_t(i)] = format::decodeIndexRecord(bytes);
    }
    return 0;
}

// Each file is closed again before its failure is shown, so nothing holds it while the message is up.
std::int32_t readHeaderOf(const std::string& path, format::DataFileHeader& header)
{
    InputFile file(path);
    if (file.error())
        return file.error();
    return readHeader(file, header);
}

std::int32_t writeWhole(const std::string& path, std::span<const std::uint8_t> bytes)
{
    OutputFile file(path);
    if (file.error())
        return file.error();
    if (const std::int32_t r = file.write(bytes.data(), bytes.size()))
        return r;
    return file.close();
}

// A member of type 3: a copy of the installer's splash movie (member 1) or of member 1's file.
std::int32_t copyMovieMember(std::int32_t number, const std::string& name, const std::string& firstName)
{
    const InstallPaths& paths = installPaths();
    if (const Refusal refusal = checkMemberName(number, name)) {
        showRefusal(refusal.code, dataFileState().path, refusal.item);
        return refusal.code;
    }
    if (number != 1) {
        // The source has its attributes reset by the copy, so it must lie inside too.
        if (const Refusal refusal = checkMemberName(1, firstName)) {
            showRefusal(refusal.code, dataFileState().path, refusal.item);
            return refusal.code;
        }
    }
    const std::string source = number == 1 ? paths.WorkDir + "installer.swf" : paths.SaverDataDir + firstName;
    const std::string destination = paths.SaverDataDir + name;
    if (!copyFileForced(source, destination) && source != destination) {
        showInstallError(result::movieCopyFailed, source);
        return result::movieCopyFailed;
    }
    return 0;
}

void markArchived(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_ARCHIVE);
}

} // namespace

DataFileState& dataFileState()
{
    static DataFileState state;
    return state;
}

std::int32_t readDataFileHeader()
{
    const std::string& path = installPaths().WorkDataFile;
    const std::int32_t r = readHeaderOf(path, dataFileState().header);
    if (r != 0)
        showInstallError(r, path);
    return r;
}

std::int32_t openDataFile(const std::string& path, bool showErrors, bool& isOpen)
{
    DataFileState& state = dataFileState();
    if (state.open()) {
        showInformationMessage(dataFileInUseText());
        isOpen = true;
        return 0;
    }
    isOpen = false;
    InputFile file(path);
    const auto failed = [&](std::int32_t code) {
        file.close(); // a file not yet kept open is not held while the message is up
        if (showErrors)
            showErrorMessage(dataFileOpenProblemText(path, code));
        return code;
    };
    if (file.error())
        return failed(file.error());
    if (const std::int32_t r = readHeader(file, state.header))
        return failed(r);
    state.file.emplace(std::move(file));
    state.path = path;
    isOpen = true;
    const std::int32_t count = state.header.memberCount();
    if (count > format::kMaxMembers) {
        // The index has no room for them: refuse rather than read past it.
        state.file.reset();
        isOpen = false;
        if (showErrors)
            showRefusal(result::tooManyMembers, path, "memberCount " + std::to_string(count));
        return result::tooManyMembers;
    }
    if (const std::int32_t r = readIndex(state, format::effectiveMemberCount(count)))
        return failed(r);
    return 0;
}

std::int32_t closeDataFile()
{
    DataFileState& state = dataFileState();
    if (!state.open())
        return 0;
    const std::int32_t r = state.file->close();
    state.file.reset();
    if (r != 0)
        showErrorMessage(closeProblemText(state.path, r));
    return r;
}

std::int32_t expandDataFile()
{
    showStatus(resourceText(IDS_EXPANDING_FILES));
    const InstallPaths& paths = installPaths();
    DataFileState& state = dataFileState();
    bool opened = false;
    std::int32_t r = openDataFile(paths.WorkDataFile, true, opened);
    const std::int32_t count = format::effectiveMemberCount(state.header.memberCount());
    if (r == 0 && count > format::kMaxMembers) {
        // A header read again for a later attempt while the file stayed open: the index kept
        // from the first opening holds at most 1010 records.
        showRefusal(result::tooManyMembers, paths.WorkDataFile, "memberCount " + std::to_string(count));
        r = result::tooManyMembers;
    }
    std::string firstName;
    if (r == 0) {
        if (state.header.installerMode() == format::kInstallerModeMovieReused)
            state.index[1].memberType = format::kMemberTypeMovieCopy;
        firstName = format::memberName(state.index[1]);
    }
    for (std::int32_t i = 1; i <= count && r == 0; ++i) {
        const format::DataFileIndexRecord& record = state.index[std::size_t(i)];
        const std::string name = format::memberName(record);
        if (name.empty())
            continue;
        r = record.memberType == format::kMemberTypeMovieCopy ? copyMovieMember(i, name, firstName)
                                                               : extractMember(paths.SaverDataDir, i);
    }
    if (r == 0) {
        r = closeDataFile();
        stepProgress();
    }
    if (opened && !firstName.empty() && !checkMemberName(1, firstName))
        markArchived(paths.SaverDataDir + firstName);
    return r;
}

std::int32_t writeSaverDat()
{
    showStatus(resourceText(IDS_WRITING_SAVER_DAT));
    const std::string path = installPaths().SaverDataDir + "saver.dat";
    const std::int32_t r = writeWhole(path, dataFileState().header.bytes);
    if (r != 0)
        showInstallError(r, path);
    return r;
}

} // namespace package
