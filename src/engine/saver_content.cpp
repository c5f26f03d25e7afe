#include "saver_content.h"

#include "system_functions.h"

#include <windows.h>

#include <algorithm>

namespace engine {
namespace {

constexpr DWORD kTitleOffset = 248;
constexpr DWORD kTitleSize = 64;

// Started from a short path (system.ini keeps one), the long file name still names the data.
// Windows 95 and NT 4.0 have no GetLongPathNameA: there the file name alone is made long.
std::string longPath(const std::string& path)
{
    if (const auto toLong = systemFunctions().getLongPathName) {
        char buffer[MAX_PATH] = {};
        const DWORD length = toLong(path.c_str(), buffer, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            return std::string(buffer, length);
        }
    }
    WIN32_FIND_DATAA found{};
    const HANDLE self = FindFirstFileA(path.c_str(), &found);
    if (self == INVALID_HANDLE_VALUE) {
        return path;
    }
    FindClose(self);
    return path.substr(0, path.find_last_of("\\/") + 1) + found.cFileName;
}

// The title field of saver.dat: NUL-padded text at a fixed place in its header.
std::string titleFromDataFile(const std::string& dataDir)
{
    const HANDLE file = CreateFileA((dataDir + "saver.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    char field[kTitleSize] = {};
    DWORD got = 0;
    const bool read = SetFilePointer(file, kTitleOffset, nullptr, FILE_BEGIN) == kTitleOffset &&
                      ReadFile(file, field, kTitleSize, &got, nullptr) && got == kTitleSize;
    CloseHandle(file);
    if (!read) {
        return {};
    }
    std::string title(field, kTitleSize);
    title.resize(std::min(title.find('\0'), title.size()));
    return title;
}

} // namespace

SaverContent findSaverContent()
{
    SaverContent content;
    const EnginePath own = thisEnginePath();
    content.pathProblem = own.problem;
    // A path with a wildcard would be a search for other files.
    content.enginePath = own.problem == PathProblem::none ? longPath(own.path) : own.path;
    // Started by its short name, the long one may still have characters the code page lacks.
    if (content.pathProblem == PathProblem::none && hasWildcard(content.enginePath)) {
        content.pathProblem = PathProblem::wildcard;
    }
    const std::size_t slash = content.enginePath.find_last_of("\\/");
    const std::string dir = content.enginePath.substr(0, slash + 1);
    std::string name = content.enginePath.substr(slash + 1);
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos) {
        name.resize(dot);
    }
    content.engineName = name;
    content.dataDir = dir + name + " dir\\";
    content.title = titleFromDataFile(content.dataDir);
    if (content.title.empty()) {
        content.title = name;
    }
    return content;
}

namespace {

bool hasPictureExtension(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    const char* extension = name.c_str() + dot;
    for (const char* known : {".jpg", ".jpeg", ".jpe", ".jfif", ".bmp", ".dib", ".gif", ".png"}) {
        if (lstrcmpiA(extension, known) == 0) {
            return true;
        }
    }
    return false;
}

// Authors may keep pictures in folders of the data directory; links to folders elsewhere are not
// followed, so the show stays inside it.
void addFiles(const std::string& dir, std::vector<std::string>& names, int depth)
{
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (depth < 8 && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                addFiles(dir + name + "\\", names, depth + 1);
            }
        } else if (hasPictureExtension(name)) {
            names.push_back(dir + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

} // namespace

std::vector<std::string> candidatePictures(const std::string& dataDir)
{
    std::vector<std::string> names;
    addFiles(dataDir, names, 0);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    return names;
}

} // namespace engine
