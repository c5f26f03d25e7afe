/*
 * Decides whether a command line or path recorded elsewhere names this engine's file. ownPathOf
 * gathers the system directory, on 64-bit Windows also the SysWOW64 and Sysnative spellings, and
 * the short forms of all of them. It also gathers the engine's path in long, short and mixed
 * spellings. OwnPath lowercases these and rewrites any leading directory from that list to the
 * first one, so every spelling reduces to the same canonical text. isNamedBy puts the command's
 * program part into that form and compares whole paths.
 */
#include "own_path.h"

#include "system_functions.h"

#include <windows.h>

namespace engine {
namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

std::string shortForm(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // A failed lookup or a result that does not fit gives an empty string, which the constructor
    // skips as a form or a directory.
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

std::string withoutSlash(std::string dir)
{
    // Every final backslash is removed, so the constructor's added one leaves exactly one.
    while (!dir.empty() && dir.back() == '\\') {
        dir.pop_back();
    }
    return dir;
}

} // namespace

OwnPath::OwnPath(const std::vector<std::string>& forms, const std::vector<std::string>& sameDirs)
{
    for (const std::string& dir : sameDirs) {
        if (!dir.empty()) {
            // The added backslash makes a prefix match stop at a directory boundary:
            // "c:\windows\system32\" does not match a path under "c:\windows\system32x\".
            dirs_.push_back(lowerCase(dir) + '\\');
        }
    }
    for (const std::string& form : forms) {
        if (!form.empty()) {
            forms_.push_back(canonical(form));
        }
    }
    // The test uses the first form in canonical spelling, where a leading SysWOW64 or Sysnative is
    // already rewritten to the system directory, so an engine there also counts as in the first
    // directory.
    if (!dirs_.empty() && !forms_.empty()) {
        const std::string& path = forms_.front();
        const std::size_t slash = path.find_last_of('\\');
        inFirstDir_ = slash != std::string::npos && path.substr(0, slash + 1) == dirs_.front();
    }
}

// Lower case, and a leading directory of the same ones spelt as the first.
std::string OwnPath::canonical(std::string_view path) const
{
    std::string lower = lowerCase(path);
    // Directories are tried in order and the first matching prefix is swapped for the first
    // directory; a path under none of them is only lowercased.
    for (const std::string& dir : dirs_) {
        if (startsWith(lower, dir)) {
            return dirs_.front() + lower.substr(dir.size());
        }
    }
    return lower;
}

bool OwnPath::isNamedBy(std::string_view command) const
{
    const std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    command.remove_prefix(start);
    // A quoted program ends at the next quote and must equal a form exactly; an unclosed quote
    // names nothing.
    if (command.front() == '"') {
        command.remove_prefix(1);
        const std::size_t end = command.find('"');
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string program = canonical(command.substr(0, end));
        for (const std::string& form : forms_) {
            if (program == form) {
                return true;
            }
        }
        return false;
    }
    // Recorded unquoted, a path with spaces has no end of its own: the engine's path must be
    // followed by the end of the command or by the space before its arguments.
    const std::string text = canonical(command);
    for (const std::string& form : forms_) {
        // For example, the form "c:\windows\system32\x.scr" matches "c:\windows\system32\x.scr /s"
        // and the bare path, but not "c:\windows\system32\x.scr.bak".
        if (startsWith(text, form) && (text.size() == form.size() || text[form.size()] == ' ' ||
                                       text[form.size()] == '\t')) {
            return true;
        }
    }
    return false;
}

OwnPath ownPathOf(const std::string& enginePath)
{
    std::vector<std::string> dirs;
    char buffer[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
    // GetSystemDirectoryA returns the size it needs when the buffer is too small, so a length of
    // MAX_PATH or more leaves the directory out.
    if (length > 0 && length < MAX_PATH) {
        dirs.push_back(withoutSlash(std::string(buffer, length)));
    }
    // A 32-bit program on 64-bit Windows is redirected from System32 to SysWOW64, and reaches the
    // real System32 as Sysnative (Vista on): any of them may be recorded.
    if (runsUnderWow64() && !dirs.empty()) {
        if (const auto wow64Dir = systemFunctions().getSystemWow64Directory) {
            length = wow64Dir(buffer, MAX_PATH);
            if (length > 0 && length < MAX_PATH) {
                dirs.push_back(withoutSlash(std::string(buffer, length)));
            }
        }
        length = GetWindowsDirectoryA(buffer, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            dirs.push_back(withoutSlash(std::string(buffer, length)) + "\\Sysnative");
        }
    }
    // Short spellings of the same directories (Windows 95 records 8.3 paths).
    const std::size_t named = dirs.size();
    for (std::size_t i = 0; i < named; ++i) {
        dirs.push_back(withoutSlash(shortForm(dirs[i])));
    }
    // With no backslash, npos + 1 wraps to 0: dir is empty and name is the whole path.
    const std::size_t slash = enginePath.find_last_of('\\');
    const std::string dir = enginePath.substr(0, slash + 1);
    const std::string name = enginePath.substr(slash + 1);
    const std::string shortPath = shortForm(enginePath);
    // Four spellings: long, short, long directory with short name, and short directory with long
    // name. The mixed two are made only where a short form exists, and an empty short form is
    // dropped by the constructor.
    std::vector<std::string> forms{enginePath, shortPath};
    if (!shortPath.empty()) {
        const std::size_t shortSlash = shortPath.find_last_of('\\');
        forms.push_back(dir + shortPath.substr(shortSlash + 1));
        forms.push_back(shortPath.substr(0, shortSlash + 1) + name);
    }
    return OwnPath(forms, dirs);
}

} // namespace engine
