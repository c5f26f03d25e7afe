// Helpers for the package reader tests.
#include "reader_test_support.h"

#include "dcl.hpp"
#include "driver.h"
#include "package/data_file.h"
#include "package/package_reader.h"
#include "ui/message_dialog.h"
#include "winsys/install_paths.h"
#include "winsys/work_file_holds.h"

#include <chrono>
#include <set>
#include <stdexcept>

namespace reader_test {

namespace {

// Written into sentinel files by sentinel() and compared byte for byte by sentinelIntact(), so any
// change to the content, or removal of the file, shows as a disturbance.
const char* const kSentinelText = "sentinel: must stay untouched";

// Filled by collectDialog during one EnumWindows pass: the process to match, and the matching
// top-level windows in enumeration order.
struct DialogSearch {
    DWORD process;
    std::vector<HWND> found;
};

// EnumWindows callback that keeps a window only when it belongs to the searched process, is
// visible and has the class name Windows gives standard dialog boxes; returning TRUE keeps the
// enumeration going over every top-level window.
BOOL CALLBACK collectDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (owner == search->process && IsWindowVisible(window) && std::string(cls) == "#32770")
        search->found.push_back(window);
    return TRUE;
}

} // namespace

// Deterministic for a given size and seed, so fixtures get the same content on every run; the seed
// is mixed into the starting state, then each byte advances a linear congruential step.
std::string bytesOf(std::size_t size, unsigned seed)
{
    std::string data(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte is a letter from a four-letter window picked by bits 16 and up of the state;
        // the window moves one letter every 64 bytes and wraps after eight moves, so bytes 0-63
        // use a-d, bytes 64-127 use b-e, bytes 448-511 use h-k and byte 512 starts again at a-d.
        state = state * 1103515245u + 12345u;
        // Runs of a few repeated letters so the codec finds matches.
        data[i] = static_cast<char>('a' + ((state >> 16) % 4) + (i / 64) % 8);
    }
    return data;
}

// Compresses with dcl::implodeBuffer into a byte string, the stored form both builders use for
// entries and members marked compressed.
std::string implode(const std::string& data)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(data.data());
    const std::vector<std::uint8_t> stream = dcl::implodeBuffer({first, data.size()});
    return std::string(stream.begin(), stream.end());
}

// From the system directly, so the reader's own path lookup is checked against it.
std::string testProgramDir()
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
    // The result keeps its trailing backslash so file names can be appended; a path with no
    // backslash gives npos, and npos + 1 wraps to 0, leaving an empty string.
    return path.substr(0, path.rfind('\\') + 1);
}

std::string libraryBytes()
{
    return winsys_test::readFile(testProgramDir() + "impborl_for_tests.dll");
}

// Every fixture package starts from a table titled "Saver" in mode 4, before any slot is set.
PackageBuilder::PackageBuilder()
{
    format::setTitle(table.header, "Saver");
    table.header.mode = 4;
}

// Only name, kind and compression flag go into the table here; extents and sizes stay zero until
// layout() derives them from the kept content and its stored form.
void PackageBuilder::set(std::size_t slot, const std::string& name, std::int32_t kind, const std::string& content,
                         bool compressed)
{
    format::PackageEntry& entry = table.entries[slot];
    // Reset first so nothing from an earlier use of the slot, such as old extents, survives into
    // the new entry.
    entry = {};
    format::setEntryName(entry, name);
    entry.kind = kind;
    entry.compressed = compressed ? 1 : 0;
    contents_[slot] = content;
    stored_[slot] = compressed ? implode(content) : content;
}

void PackageBuilder::clear(std::size_t slot)
{
    table.entries[slot] = {};
    contents_[slot].clear();
    stored_[slot].clear();
}

// Slot 0 describes the stub itself: with the default offset of 4096 it gets start 0, end 4095 and
// expanded size 4096.
void PackageBuilder::layout()
{
    format::PackageEntry& program = table.entries[0];
    format::setEntryName(program, "install.exe");
    program.start = 0;
    program.end = static_cast<std::int32_t>(offset) - 1;
    program.kind = 6;
    program.expandedSize = static_cast<std::int32_t>(offset);
    // Data starts after the stub and the table block, and each non-empty slot takes the next bytes
    // in slot order; stored sizes 100 and 50 in slots 1 and 6 give extents [p, p+99] and [p+100,
    // p+149], p being offset plus the block size.
    std::int64_t position = std::int64_t(offset) + format::kTableBlockSize;
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        format::PackageEntry& entry = table.entries[slot];
        if (format::isEmpty(entry))
            continue;
        entry.start = static_cast<std::int32_t>(position);
        entry.end = static_cast<std::int32_t>(position + std::int64_t(stored_[slot].size()) - 1);
        entry.compressedSize = entry.compressed ? static_cast<std::int32_t>(stored_[slot].size()) : 0;
        entry.expandedSize = static_cast<std::int32_t>(contents_[slot].size());
        position += std::int64_t(stored_[slot].size());
    }
}

// Emits the stub of 'S' bytes, the table and the stored data in the order layout() counted
// positions, so extents match only if layout() ran after the last set() or clear(); empty slots
// add nothing.
std::string PackageBuilder::bytes() const
{
    std::string file(offset, 'S');
    const auto block = format::encodeTable(table);
    file.append(block.begin(), block.end());
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot)
        file += stored_[slot];
    return file;
}

DataFileBuilder::DataFileBuilder(std::vector<MemberPlan> members, std::int32_t installerMode)
    : members_(std::move(members))
{
    header.setMemberCount(static_cast<std::int32_t>(members_.size()));
    header.setInstallerMode(installerMode);
    header.setTitle("Saver");
}

// Each index record points at its member's header, which is followed directly by the stored bytes;
// members storing 10 and 20 bytes get offsets H and H + kMemberHeaderSize + 10, H being the header
// size plus all index records.
void DataFileBuilder::layout()
{
    // Rebuilt from scratch, so edits a test made to records or memberHeaders are lost if layout()
    // is called again.
    records.assign(members_.size(), {});
    memberHeaders.assign(members_.size(), {});
    stored_.assign(members_.size(), {});
    std::int64_t position = format::kDataHeaderSize + std::int64_t(members_.size()) * format::kIndexRecordSize;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const MemberPlan& member = members_[i];
        format::setMemberName(records[i], member.name);
        records[i].memberType = member.type;
        records[i].offset = static_cast<std::int32_t>(position);
        stored_[i] = member.compressed ? implode(member.content) : member.content;
        memberHeaders[i].expandedSize = static_cast<std::int32_t>(member.content.size());
        memberHeaders[i].storedSize = static_cast<std::int32_t>(stored_[i].size());
        memberHeaders[i].compressed = member.compressed ? 1 : 0;
        position += std::int64_t(format::kMemberHeaderSize + stored_[i].size());
    }
}

std::string DataFileBuilder::bytes() const
{
    std::string file(header.bytes.begin(), header.bytes.end());
    for (const auto& record : records) {
        const auto encoded = format::encodeIndexRecord(record);
        file.append(encoded.begin(), encoded.end());
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto encoded = format::encodeMemberHeader(memberHeaders[i]);
        file.append(encoded.begin(), encoded.end());
        file += stored_[i];
    }
    return file;
}

// The watcher starts at construction; thread_ is declared after stop_, mutex_ and seen_, so those
// already exist when run() first uses them.
DialogAnswerer::DialogAnswerer() : thread_([this] { run(); }) {}

DialogAnswerer::~DialogAnswerer()
{
    stop_ = true;
    thread_.join();
}

std::vector<SeenDialog> DialogAnswerer::seen() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

void DialogAnswerer::clear()
{
    std::lock_guard lock(mutex_);
    seen_.clear();
}

void DialogAnswerer::run()
{
    std::set<HWND> answered;
    while (!stop_) {
        DialogSearch search{GetCurrentProcessId(), {}};
        EnumWindows(collectDialog, reinterpret_cast<LPARAM>(&search));
        for (HWND dialog : search.found) {
            if (!IsWindowEnabled(dialog))
                continue;
            // Each dialog handle is recorded once, while the click below is posted again on every
            // pass for as long as the dialog stays visible and enabled.
            if (!answered.count(dialog)) {
                char caption[256] = {};
                GetWindowTextA(dialog, caption, sizeof caption);
                std::lock_guard lock(mutex_);
                seen_.push_back({caption, driver::controlText(dialog, ui::kDialogTextId)});
                answered.insert(dialog);
            }
            // Abort is clicked when the dialog has that button, otherwise OK; the message is
            // posted, not sent, so this thread never waits on the dialog's thread.
            const int button = GetDlgItem(dialog, IDABORT) ? IDABORT : IDOK;
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        }
        // A window handle may be reused by a later dialog once this one is gone.
        for (auto it = answered.begin(); it != answered.end();)
            it = IsWindow(*it) ? std::next(it) : answered.erase(it);
        Sleep(50);
    }
}

// dataDir() lies inside sys(), so sys must be created before it.
Layout::Layout()
{
    CreateDirectoryA(work().c_str(), nullptr);
    CreateDirectoryA(sys().c_str(), nullptr);
    CreateDirectoryA(dataDir().c_str(), nullptr);
    CreateDirectoryA(outside().c_str(), nullptr);
    // The process-wide install paths and reader state are replaced wholesale, so nothing from an
    // earlier test carries over.
    InstallPaths& paths = installPaths();
    paths = InstallPaths{};
    paths.WorkDir = work();
    paths.SystemDir = sys();
    paths.SaverName = "Saver";
    paths.SaverDataDir = dataDir();
    paths.InstallerCopy = work() + "temp.dat";
    paths.WorkDataFile = work() + "saver.ssd";
    package::installerPackage() = package::InstallerPackage{};
    package::DataFileState& data = package::dataFileState();
    data.file.reset();
    data = package::DataFileState{};
}

Layout::~Layout()
{
    package::dataFileState().file.reset(); // an open data file would keep the tree
    releaseWorkFiles();                     // as would the work files held since their writing
    installPaths() = InstallPaths{};
}

std::string Layout::work() const { return scratch_.path() + "work\\"; }
std::string Layout::sys() const { return scratch_.path() + "sys\\"; }
std::string Layout::dataDir() const { return sys() + "Saver dir\\"; }
std::string Layout::outside() const { return scratch_.path() + "outside\\"; }

std::string Layout::sentinel(const std::string& name)
{
    winsys_test::writeFile(outside() + name, kSentinelText);
    return outside() + name;
}

bool Layout::sentinelIntact(const std::string& name) const
{
    return winsys_test::exists(outside() + name) && winsys_test::readFile(outside() + name) == kSentinelText;
}

// dir must end with a backslash because the pattern is dir plus "*"; directories, . and ..
// included, are left out, and a missing directory gives an empty list in no set order.
std::vector<std::string> Layout::filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return names;
}

} // namespace reader_test
