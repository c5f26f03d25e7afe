// The run's log file: opened, appended to and closed for each line, so nothing is lost when the
// run ends abruptly and no handle keeps the file from the admin meanwhile.
#include "base/install_log.h"

#include "base/never_destroyed.h"
#include "base/system_library.h"

namespace install_log {
namespace {

NeverDestroyed<std::string> logPath;

// "YYYY-MM-DD hh:mm:ss.mmm [pid] ": the process id tells apart two runs that share one log.
std::string linePrefix()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[48] = {};
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ", now.wYear, now.wMonth, now.wDay, now.wHour,
              now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId());
    return text;
}

// One UTF-16 unit of the system's code pages, none of which needs a surrogate pair.
void appendUtf8(std::string& out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Each line break (CR LF, CR or LF) as "\n", and each backslash doubled when asked: messages are
// escaped whole; other lines, whose paths are full of backslashes, never hold a break.
std::string onOneLine(const std::string& text, bool doubleBackslashes)
{
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && doubleBackslashes) {
            out += "\\\\";
        } else if (text[at] == '\r' || text[at] == '\n') {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            out += "\\n";
        } else {
            out += text[at];
        }
    }
    return out;
}

// Never creates the log's folder: a folder that is missing stays missing. On the NT family the file
// is opened for appending only, so that each line lands whole at the end even while another run
// writes the same log; the 95 family knows no such right and seeks to the end.
void append(const std::string& text)
{
    const bool family95 = (GetVersion() & 0x80000000) != 0;
    HANDLE file = CreateFileA(logPath->c_str(), family95 ? GENERIC_WRITE : FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    if (!family95 || SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER) {
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    CloseHandle(file);
}

} // namespace

std::string utf8FromAnsi(const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out += text[at];
            continue;
        }
        // A double-byte code page's lead byte takes the next one with it.
        const int width = IsDBCSLeadByte(byte) && at + 1 < text.size() ? 2 : 1;
        WCHAR unit = 0;
        if (MultiByteToWideChar(CP_ACP, 0, text.data() + at, width, &unit, 1) != 1) unit = L'?';
        appendUtf8(out, unit);
        at += width - 1;
    }
    return out;
}

std::string escaped(const std::string& text)
{
    return onOneLine(text, true);
}

std::string keyName(HKEY root, const std::string& path)
{
    const bool machine = root == HKEY_LOCAL_MACHINE;
    std::string name = machine ? "HKLM\\" : "HKCU\\";
    name += path;
    if (machine && runningUnderWow64()) name += " [32-bit view]";
    return name;
}

void start(const std::string& path)
{
    logPath.get() = path;
}

bool active()
{
    return !logPath->empty();
}

void line(const std::string& text)
{
    if (active()) {
        std::string whole = linePrefix();
        whole += utf8FromAnsi(onOneLine(text, false));
        whole += "\r\n";
        append(whole);
    }
}

void note(const char* label, const std::string& detail)
{
    if (active()) {
        line(label + (": " + detail));
    }
}

int32_t step(const char* name, int32_t result)
{
    if (active()) {
        std::string whole = "step ";
        whole.append(name).append(": ").append(result == 0 ? std::string("ok") : std::to_string(result));
        line(whole);
    }
    return result;
}

void message(const std::string& caption, const std::string& text, bool shown)
{
    if (active()) {
        std::string whole = shown ? "message shown (" : "message not shown (";
        whole.append(caption).append("): ").append(escaped(text));
        line(whole);
    }
}

} // namespace install_log
