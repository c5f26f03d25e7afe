// Outside tools through the system's command interpreter, with its quoting rules.
#include "tool_runner.h"

#include "native_text.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace sspack {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
const char* const kSuffixes[] = {".exe", ""};

// cmd.exe: double quotes; Windows paths cannot hold one, and the texts passed here hold none.
std::string quote(const std::string& text)
{
    return "\"" + text + "\"";
}
#else
constexpr char kPathSeparator = ':';
const char* const kSuffixes[] = {""};

// sh: single quotes, a quote inside closed, escaped and reopened.
std::string quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
#endif

} // namespace

std::optional<fs::path> findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    const std::string directories = path;
    std::size_t start = 0;
    while (start <= directories.size()) {
        std::size_t end = directories.find(kPathSeparator, start);
        if (end == std::string::npos)
            end = directories.size();
        const std::string directory = directories.substr(start, end - start);
        start = end + 1;
        if (directory.empty())
            continue;
        for (const char* suffix : kSuffixes) {
            std::error_code ec;
            const fs::path candidate = fs::path(directory) / (name + suffix);
            if (fs::is_regular_file(candidate, ec))
                return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> findTool(const std::string& name)
{
#ifdef _WIN32
    // Windows tools are unpacked beside the program that uses them more often than onto PATH.
    std::wstring own(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (length > 0 && length < own.size()) {
        own.resize(length);
        std::error_code ec;
        const fs::path beside = fs::path(own).parent_path() / (name + ".exe");
        if (fs::is_regular_file(beside, ec))
            return beside;
    }
#endif
    return findOnPath(name);
}

int runTool(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& log)
{
    std::string command = quote(nativeText(program));
    for (const std::string& argument : arguments)
        command += " " + quote(argument);
    command += " >" + quote(nativeText(log)) + " 2>&1";
#ifdef _WIN32
    // cmd /c drops the first and the last quote of a line that starts with one: give it a pair.
    return std::system(("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

} // namespace sspack
