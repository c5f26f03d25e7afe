// The engine's own full path in the ANSI code page, and whether it can be trusted to name only
// this file: a character the code page lacks comes out as "?", which file searches take as a
// wildcard matching other files.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class PathProblem { none, unconvertible, wildcard };

struct EnginePath {
    std::string path;
    PathProblem problem = PathProblem::none;
};

// The ANSI form of a wide path, or nothing where a character does not come back the same
// (replaced by the default character, or by a look-alike "best fit").
std::optional<std::string> ansiFromWide(std::span<const wchar_t> wide);

bool hasWildcard(std::string_view path);

EnginePath thisEnginePath();

} // namespace engine
