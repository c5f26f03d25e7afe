// Damaged installers, quiet runs that answer their dialogs, and snapshots of what a run changed.
#include "install_outcome.h"

#include "checksum_trailer.h"
#include "datafile_format.h"
#include "driver.h"
#include "package_offset_marker.h"
#include "ui/message_dialog.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace outcome {

namespace {

// Walks the tree depth first, using the relative path as the key; when the search finds nothing,
// the map is left as it was.
void collectTree(const std::string& root, const std::string& relative, std::map<std::string, std::uint64_t>& tree)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((root + relative + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Directories are recorded with size 0, so that an added empty directory still shows
            // up; the trailing backslash keeps a directory key apart from a file with the same
            // name.
            tree[relative + name + "\\"] = 0;
            collectTree(root, relative + name + "\\", tree);
        } else {
            // The two 32-bit halves are joined into one size: high 1 and low 5 give 4294967301.
            tree[relative + name] = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

struct DialogSearch {
    DWORD processId;
    HWND found = nullptr;
};

// EnumWindows callback: returning FALSE stops the enumeration at the first visible window of the
// process whose title is the error or information caption.
BOOL CALLBACK matchDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window))
        return TRUE;
    const std::string title = driver::windowText(window);
    if (title == ui::dialogCaption(ui::DialogKind::error) || title == ui::dialogCaption(ui::DialogKind::information)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A dialog of the process with one of the installer's dialog captions, if one is showing.
HWND findDialog(DWORD processId)
{
    DialogSearch search{processId};
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

// Reads the whole file, finds the package through the offset marker and decodes the table block
// stored there; it throws when there is no marker or when a full table block at that offset would
// run past the end of the file.
InstallerImage::InstallerImage(const std::string& path)
{
    const std::vector<char> file = driver::readFile(path);
    bytes_.assign(file.begin(), file.end());
    const auto offset = format::readPackageOffset(bytes_);
    if (!offset || std::size_t(*offset) + format::kTableBlockSize > bytes_.size())
        throw std::runtime_error(path + ": no package");
    packageOffset_ = *offset;
    table_ = format::decodeTable(std::span<const std::uint8_t, format::kTableBlockSize>(bytes_.data() + packageOffset_,
                                                                                       format::kTableBlockSize));
}

std::uint8_t* InstallerImage::entryData(format::Slot slot)
{
    // The entry's start is used as an offset from the first byte of the installer, the same base
    // that memberDataOffset adds the member's offset to.
    return bytes_.data() + table_.entries[format::index(slot)].start;
}

std::size_t InstallerImage::entrySize(format::Slot slot) const
{
    return static_cast<std::size_t>(format::extentLength(table_.entries[format::index(slot)]));
}

std::uint8_t* InstallerImage::indexRecord(int number)
{
    // Index records are read in place from the installer's bytes, so they can only be found when
    // the data file entry was stored without compression.
    if (table_.entries[format::index(format::Slot::dataFile)].compressed != 0)
        throw std::runtime_error("the test installer's data file must be stored unchanged");
    // Numbers count from 1: member 1's record follows the data header directly, and member 3's
    // starts two records further on.
    return entryData(format::Slot::dataFile) + format::kDataHeaderSize +
           std::size_t(number - 1) * format::kIndexRecordSize;
}

void InstallerImage::editMember(int number, const std::function<void(format::DataFileIndexRecord&)>& edit)
{
    // The record is decoded, handed to the caller's edit and encoded back over the same bytes; its
    // fixed size keeps the neighbouring records where they are.
    std::uint8_t* record = indexRecord(number);
    format::DataFileIndexRecord decoded =
        format::decodeIndexRecord(std::span<const std::uint8_t, format::kIndexRecordSize>(record, format::kIndexRecordSize));
    edit(decoded);
    const auto encoded = format::encodeIndexRecord(decoded);
    std::copy(encoded.begin(), encoded.end(), record);
}

void InstallerImage::editMemberHeader(int number, const std::function<void(format::MemberHeader&)>& edit)
{
    // The member header sits immediately before the member's data, so its start is found by
    // stepping back one header size.
    std::uint8_t* header = bytes_.data() + memberDataOffset(number) - format::kMemberHeaderSize;
    format::MemberHeader decoded =
        format::decodeMemberHeader(std::span<const std::uint8_t, format::kMemberHeaderSize>(header, format::kMemberHeaderSize));
    edit(decoded);
    const auto encoded = format::encodeMemberHeader(decoded);
    std::copy(encoded.begin(), encoded.end(), header);
}

std::size_t InstallerImage::memberDataOffset(int number)
{
    const format::DataFileIndexRecord record = format::decodeIndexRecord(
        std::span<const std::uint8_t, format::kIndexRecordSize>(indexRecord(number), format::kIndexRecordSize));
    // The record's offset counts from the start of the data file entry and points at the member
    // header; the member's data begins right after that header.
    return static_cast<std::size_t>(table_.entries[format::index(format::Slot::dataFile)].start) +
           static_cast<std::size_t>(record.offset) + format::kMemberHeaderSize;
}

void InstallerImage::save(const std::string& path, Checksum checksum)
{
    // The table goes back into the bytes before any checksum step, so that a reseal covers the
    // edited table as well.
    const auto block = format::encodeTable(table_);
    std::copy(block.begin(), block.end(), bytes_.begin() + packageOffset_);
    // Only an installer that already carries a trailer is resealed or stripped; with keep, the old
    // trailer stays and no longer matches the edited bytes.
    const bool sealed = format::checkIntegrity(bytes_) != format::Integrity::unchecked;
    if (checksum == Checksum::reseal && sealed)
        format::sealInstaller(bytes_);
    if (checksum == Checksum::strip && sealed)
        bytes_.resize(bytes_.size() - format::kTrailerSize);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes_.data(), static_cast<DWORD>(bytes_.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes_.size())
        throw std::runtime_error("cannot write " + path);
}

// Polls for exit every 50 ms and, between polls, answers at most one dialog; when the deadline
// passes, the returned Run has no exit code.
Run runAnsweringDialogs(const std::string& program, const std::string& arguments, DWORD timeoutMs)
{
    using namespace std::chrono;
    Run run;
    driver::Process process(program, arguments);
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (steady_clock::now() < deadline) {
        if (auto code = process.waitForExit(driver::Duration(50))) {
            run.exitCode = code;
            return run;
        }
        HWND dialog = findDialog(process.id());
        if (!dialog)
            continue;
        const std::string text = driver::controlText(dialog, ui::kDialogTextId);
        run.dialogs.push_back({driver::windowText(dialog), text});
        // Abort is pressed when the dialog has an Abort button, and OK otherwise.
        const int button = GetDlgItem(dialog, IDABORT) ? IDABORT : IDOK;
        driver::pressButton(dialog, button);
        // Waiting for the dialog to go keeps the next findDialog from finding the same window
        // again and recording it twice.
        driver::waitUntil([&] { return !IsWindow(dialog); }, driver::Duration(10000));
    }
    return run;
}

std::map<std::string, std::uint64_t> treeOf(const std::string& root)
{
    std::map<std::string, std::uint64_t> tree;
    // The root must end in a backslash, because collectTree joins it directly with "*" and with
    // the relative names.
    collectTree(root.back() == '\\' ? root : root + "\\", "", tree);
    return tree;
}

SystemState SystemState::capture(const std::string& tempDir, const std::string& saverTitle)
{
    SystemState state;
    state.temp = treeOf(tempDir);
    state.system = treeOf(systemDir());
    // The empty default means that a missing line is recorded as "".
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "system.ini");
    state.screenSaver = value;
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + saverTitle;
    // The entry counts as present when the key exists under either hive.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
            state.uninstallEntry = true;
            RegCloseKey(opened);
        }
    }
    return state;
}

std::vector<std::string> differences(const std::map<std::string, std::uint64_t>& before,
                                     const std::map<std::string, std::uint64_t>& after)
{
    std::vector<std::string> lines;
    // Added and changed paths come out in path order, then removed ones: before {a:1, b:2} and
    // after {b:3, c:4} give "~ b", "+ c", "- a".
    for (const auto& [path, size] : after) {
        const auto old = before.find(path);
        if (old == before.end())
            lines.push_back("+ " + path);
        else if (old->second != size)
            lines.push_back("~ " + path);
    }
    for (const auto& [path, size] : before)
        if (!after.contains(path))
            lines.push_back("- " + path);
    return lines;
}

std::string systemDir()
{
    char buffer[MAX_PATH] = {};
    // The result always ends in a backslash, so callers can append file names directly.
    GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer) + "\\";
}

} // namespace outcome
