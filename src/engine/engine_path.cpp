/*
 * Finds the engine's own full path as an ANSI string and records whether it can name only this
 * file. thisEnginePath first reads the ANSI module name. Where the system offers the wide call, it
 * replaces that name with the wide name converted by ansiFromWide. A wide name that does not
 * convert back exactly marks the path unconvertible, and a "?" or "*" still present marks it
 * wildcard.
 */
#include "engine_path.h"

#include "system_functions.h"

#include <windows.h>

#include <vector>

namespace engine {

std::optional<std::string> ansiFromWide(std::span<const wchar_t> wide)
{
    if (wide.empty()) {
        return std::string();
    }
    const int wideLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // With no output buffer the call only measures; usedDefault is set here too, so a character
    // the code page lacks fails the path before any string is made.
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) {
        return std::nullopt;
    }
    std::string ansi(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), length, nullptr, &usedDefault) !=
            length ||
        usedDefault) {
        return std::nullopt;
    }
    // NT 4.0 lacks WC_NO_BEST_FIT_CHARS: a round trip shows a character mapped to a look-alike.
    std::vector<wchar_t> back(wide.size());
    // The count passed and expected is wide characters, so the round trip must give exactly as
    // many as went in, and then each must equal its original; a character turned into a look-alike
    // differs at its own index.
    if (MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, back.data(), wideLength) != wideLength) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (back[i] != wide[i]) {
            return std::nullopt;
        }
    }
    return ansi;
}

bool hasWildcard(std::string_view path)
{
    return path.find_first_of("?*") != std::string_view::npos;
}

EnginePath thisEnginePath()
{
    EnginePath result;
    std::string path(MAX_PATH, '\0');
    for (;;) {
        // GetModuleFileNameA fills the whole buffer when the name is cut short, so a length equal
        // to the size doubles the buffer (260, 520, 1040...) and asks again.
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // On the NT family the wide name is the real one; the 95 family's file names are ANSI already
    // and its GetModuleFileNameW fails.
    if (const auto wideName = systemFunctions().getModuleFileNameW) {
        // 32768 wide characters hold the longest name NT paths allow; a zero or buffer-filling
        // length keeps the ANSI name read above and goes on to the wildcard check.
        std::vector<wchar_t> wide(32768);
        const DWORD length = wideName(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (length > 0 && length < wide.size()) {
            if (const auto ansi = ansiFromWide(std::span<const wchar_t>(wide.data(), length))) {
                path = *ansi;
            } else {
                result.path = path;
                result.problem = PathProblem::unconvertible;
                return result;
            }
        }
    }
    result.path = path;
    if (hasWildcard(path)) {
        result.problem = PathProblem::wildcard;
    }
    return result;
}

} // namespace engine
