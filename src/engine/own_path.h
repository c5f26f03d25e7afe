// Whether a recorded command or path names this engine: by its full path (long or short form,
// case-insensitively, the system directories of 64-bit Windows taken as one), never by file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class OwnPath {
public:
    // forms: the engine's full path in each spelling; sameDirs: directories that are one (the
    // first stands for all), each without a final backslash.
    OwnPath(const std::vector<std::string>& forms, const std::vector<std::string>& sameDirs);

    // The program part of a command, quoted (the whole quoted part) or not (followed by the end
    // or a space), is this engine.
    bool isNamedBy(std::string_view command) const;
    // The engine is in the first of sameDirs (the system directory).
    bool isInFirstDir() const { return inFirstDir_; }

private:
    std::string canonical(std::string_view path) const;

    std::vector<std::string> dirs_;
    std::vector<std::string> forms_;
    bool inFirstDir_ = false;
};

// This engine's forms, from its long path, and the system directories of this Windows.
OwnPath ownPathOf(const std::string& enginePath);

} // namespace engine
