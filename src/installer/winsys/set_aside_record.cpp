// The set-aside record on disk.
//
// Format: lines of text ending with CR LF, the first "ZQ-SET-ASIDE 1", the second "state=" and
// one letter of RecordState (M, A or D); then,
// in any order, "name=", "engine=" and "dataDir=" (once per item), "screenSaver=", "activeEngine=",
// "key=R" for an uninstall entry present under root R (0 or 1) and "value=R,TYPE,NAME,DATA" for
// each of its values, TYPE in decimal, NAME and DATA in hexadecimal.
#include "winsys/set_aside_record.h"

#include "ui/win_handle.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"

#include <windows.h>

#include <string_view>

namespace {

// The record's first line; decode rejects any text that does not start with exactly these 16
// bytes.
constexpr std::string_view kMagic = "ZQ-SET-ASIDE 1\r\n";
// The state letter always sits right after these two, at byte 22 (16 + 6), which lets
// markSetAsideRecord rewrite it in place.
constexpr std::string_view kStateKey = "state=";

// The record this run holds open, and its path.
struct OpenRecord {
    // Kept open until removeSetAsideRecord, so that another run's takeOverSetAsideRecord cannot
    // open the record for writing.
    ui::FileHandle file;
    std::string path;
};

// One record per process: writing or taking over a record first drops the one held before.
OpenRecord& openRecord()
{
    // Never destroyed: the process's end closes the file, and the program keeps no exit-time code for it.
    static OpenRecord& record = *new OpenRecord;
    return record;
}

// Appended in place: the record is built in one string, without a temporary per piece.
void appendHex(std::string& text, const void* bytes, std::size_t size)
{
    // Lowercase only, which hexDigit matches: an uppercase digit read back fails the record.
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<const unsigned char*>(bytes)[i];
        // High nibble first, so byte 0x4e becomes "4e".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
}

void appendLine(std::string& text, std::string_view key, std::string_view field)
{
    text.append(key).append(field).append("\r\n");
}

// The digit's value 0 to 15, or -1 for anything else, uppercase included.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Empty text gives no bytes and succeeds; an odd length or a non-digit fails, leaving bytes partly
// filled.
bool unhex(std::string_view text, std::vector<BYTE>& bytes)
{
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return true;
}

// The state is always written as moving; markSetAsideRecord later overwrites that one byte.
std::string encode(const SetAsideCopy& copy)
{
    using namespace std::string_view_literals; // lengths known where the record is built
    std::string text(kMagic);
    text.append(kStateKey) += static_cast<char>(RecordState::moving);
    text += "\r\n";
    appendLine(text, "name="sv, copy.name);
    for (const std::string& engine : copy.engines) appendLine(text, "engine="sv, engine);
    for (const std::string& dataDir : copy.dataDirs) appendLine(text, "dataDir="sv, dataDir);
    appendLine(text, "screenSaver="sv, copy.screenSaverLine);
    appendLine(text, "activeEngine="sv, copy.activeEngine);
    for (std::size_t root = 0; root < 2; ++root) {
        if (!copy.uninstall[root].present) continue;
        // Root 0 or 1 becomes the single character '0' or '1', viewed without a temporary string.
        const char digit = static_cast<char>('0' + root);
        const std::string_view rootDigit(&digit, 1);
        appendLine(text, "key="sv, rootDigit);
        for (const RegistryValue& value : copy.uninstall[root].values) {
            text.append("value="sv).append(rootDigit).append(","sv).append(std::to_string(value.type)).append(","sv);
            appendHex(text, value.name.data(), value.name.size());
            text += ',';
            appendHex(text, value.data.data(), value.data.size());
            text += "\r\n";
        }
    }
    return text;
}

// Parses "R,TYPE,NAME,DATA"; for example "0,4,61,0100" adds to root 0 a value of type 4 named "a"
// with data bytes 01 00.
bool decodeValue(std::string_view field, SetAsideCopy& copy)
{
    const std::size_t first = field.find(',');
    const std::size_t second = field.find(',', first + 1);
    const std::size_t third = field.find(',', second + 1);
    // first must be 1, so R is exactly one character.
    if (first != 1 || second == std::string_view::npos || third == std::string_view::npos) return false;
    // Any root character other than '1' counts as root 0.
    const std::size_t root = field[0] == '1' ? 1 : 0;
    RegistryValue value;
    value.type = 0;
    for (std::size_t at = first + 1; at < second; ++at) {
        if (field[at] < '0' || field[at] > '9') return false;
        // An empty TYPE gives 0; more digits than a DWORD holds wrap around.
        value.type = value.type * 10 + static_cast<DWORD>(field[at] - '0');
    }
    std::vector<BYTE> name;
    if (!unhex(field.substr(second + 1, third - second - 1), name) || !unhex(field.substr(third + 1), value.data)) {
        return false;
    }
    value.name.assign(name.begin(), name.end());
    copy.uninstall[root].values.push_back(std::move(value));
    return true;
}

// Fills copy and state from the record; lines without '=' and unknown keys are skipped, but a
// malformed value line fails the whole record.
bool decode(std::string_view text, SetAsideCopy& copy, RecordState& state)
{
    using namespace std::string_view_literals;
    if (text.size() <= kMagic.size() + kStateKey.size() || !text.starts_with(kMagic) ||
        text.substr(kMagic.size(), kStateKey.size()) != kStateKey) {
        return false;
    }
    // The byte right after "state=", checked against the three known letters before it is used.
    state = static_cast<RecordState>(text[kMagic.size() + kStateKey.size()]);
    if (state != RecordState::moving && state != RecordState::aside && state != RecordState::complete) {
        return false;
    }
    // Starts at the state line, which is parsed as key "state" and ignored, having been read
    // above.
    std::size_t at = kMagic.size();
    while (at < text.size()) {
        std::size_t end = text.find("\r\n"sv, at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // On the last line without CR LF this passes text.size(), which ends the loop.
        at = end + 2;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view field = line.substr(equals + 1);
        if (key == "name"sv) copy.name = field;
        else if (key == "engine"sv) copy.engines.emplace_back(field);
        else if (key == "dataDir"sv) copy.dataDirs.emplace_back(field);
        else if (key == "screenSaver"sv) copy.screenSaverLine = field;
        else if (key == "activeEngine"sv) copy.activeEngine = field;
        else if (key == "key"sv) copy.uninstall[field == "1"sv ? 1 : 0].present = true;
        else if (key == "value"sv && !decodeValue(field, copy)) return false;
    }
    return true;
}

} // namespace

// 0 gives HKEY_LOCAL_MACHINE; every other index gives HKEY_CURRENT_USER.
HKEY uninstallRoot(std::size_t index)
{
    return index == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::string setAsideRecordPath(const std::string& systemDir, const std::string& name)
{
    return systemDir + name + ".zqr";
}

int32_t writeSetAsideRecord(const std::string& path, const SetAsideCopy& copy)
{
    // Any record this run already holds is closed and deleted before a new one is made.
    removeSetAsideRecord();
    // Others may read it, none may write or delete it while this run lives.
    ui::FileHandle record(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The system's error code is returned as is; 0 means success.
    if (!record) return static_cast<int32_t>(GetLastError());
    const std::string text = encode(copy);
    DWORD written = 0;
    // A short write or a failed flush counts as failure, so no half-written record is kept.
    if (!WriteFile(record.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(record.get())) {
        const auto error = static_cast<int32_t>(GetLastError());
        record.reset();
        // The partial file goes, so that a later recovery finds no record for this run.
        DeleteFileA(path.c_str());
        // A short write may leave no error set; ERROR_DISK_FULL then stands for it, so the result
        // is never 0 on failure.
        return error != 0 ? error : static_cast<int32_t>(ERROR_DISK_FULL);
    }
    OpenRecord& open = openRecord();
    open.file = std::move(record);
    open.path = path;
    return 0;
}

void markSetAsideRecord(RecordState state)
{
    const ui::FileHandle& record = openRecord().file;
    if (!record) return;
    // Moves to the state letter's fixed offset: only that one byte changes.
    SetFilePointer(record.get(), static_cast<LONG>(kMagic.size() + kStateKey.size()), nullptr, FILE_BEGIN);
    // RecordState's values are the record's letters, so the cast gives the byte to write.
    const char letter = static_cast<char>(state);
    DWORD written = 0;
    WriteFile(record.get(), &letter, 1, &written, nullptr);
    FlushFileBuffers(record.get());
}

void removeSetAsideRecord()
{
    OpenRecord& open = openRecord();
    if (!open.file) return;
    // Closed first: the handle does not share delete access, so the file cannot be deleted while
    // it is open.
    open.file.reset();
    DeleteFileA(open.path.c_str());
    open.path.clear();
}

bool takeOverSetAsideRecord(const std::string& path, SetAsideCopy& copy, RecordState& state)
{
    // A running installer holds its record open for writing: then this open fails.
    ui::FileHandle record(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The file is left in place when it cannot be opened or decoded.
    if (!record) return false;
    if (!decode(readRestOfFile(record.get()), copy, state)) return false;
    // Releases any record this run held before, so that the adopted file is the one later deleted.
    removeSetAsideRecord();
    OpenRecord& open = openRecord();
    open.file = std::move(record);
    open.path = path;
    return true;
}
