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

namespace package {

namespace {

format::DataFileHeader readHeader(InputFile& file)
{
    std::array<std::uint8_t, format::kDataHeaderSize> bytes{};
    file.read(bytes.data(), bytes.size());
    return format::decodeDataHeader(bytes);
}

void readIndex(DataFileState& state, std::int32_t count)
{
    state.index.fill({});
    for (std::int32_t i = 1; i <= count; ++i) {
        std::array<std::uint8_t, format::kIndexRecordSize> bytes{};
        state.file->read(bytes.data(), bytes.size());
        state.index[std::size_t(i)] = format::decodeIndexRecord(bytes);
    }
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
    try {
        InputFile file(path);
        dataFileState().header = readHeader(file);
        return 0;
    } catch (const FileError& error) {
        showInstallError(error.code, path);
        return error.code;
    }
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
    try {
        InputFile file(path);
        state.header = readHeader(file);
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
        readIndex(state, format::effectiveMemberCount(count));
        return 0;
    } catch (const FileError& error) {
        if (showErrors)
            showErrorMessage(dataFileOpenProblemText(path, error.code));
        return error.code;
    }
}

std::int32_t closeDataFile()
{
    DataFileState& state = dataFileState();
    if (!state.open())
        return 0;
    try {
        state.file->close();
        state.file.reset();
        return 0;
    } catch (const FileError& error) {
        state.file.reset();
        showErrorMessage(closeProblemText(state.path, error.code));
        return error.code;
    }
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
    try {
        OutputFile file(path);
        const auto& bytes = dataFileState().header.bytes;
        file.write(bytes.data(), bytes.size());
        file.close();
        return 0;
    } catch (const FileError& error) {
        showInstallError(error.code, path);
        return error.code;
    }
}

} // namespace package
