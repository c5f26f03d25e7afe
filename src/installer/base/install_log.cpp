// The run's log file: opened, appended to and closed for each line, so nothing is lost when the
// run ends abruptly and no handle keeps the file from the admin meanwhile.
#include "base/install_log.h"

#include <windows.h>

namespace install_log {
namespace {

std::string logPath;

std::string timeStamp()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32] = {};
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond, now.wMilliseconds);
    return text;
}

// Never creates the log's folder: a folder that is missing stays missing.
void append(const std::string& text)
{
    HANDLE file = CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER) {
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    CloseHandle(file);
}

} // namespace

void start(const std::string& path)
{
    logPath = path;
}

bool active()
{
    return !logPath.empty();
}

void line(const std::string& text)
{
    if (active()) {
        append(timeStamp() + text + "\r\n");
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
        line(std::string("step ") + name + ": " + (result == 0 ? std::string("ok") : std::to_string(result)));
    }
    return result;
}

void message(const std::string& caption, const std::string& text, bool shown)
{
    if (active()) {
        line(std::string(shown ? "message shown" : "message not shown") + " (" + caption + "):\r\n" + text);
    }
}

} // namespace install_log
