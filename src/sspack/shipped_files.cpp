// Looking for the installer program, the library and the engine.
#include "shipped_files.h"

#include "native_text.h"
#include "own_program.h"
#include "tool_error.h"

#include <vector>

namespace sspack {

namespace fs = std::filesystem;

namespace {

struct Where {
    const char* name;        // the file beside sspack
    const char* buildFolder; // its folder under the Windows build's src/
    const char* option;
};

// Any value other than installer and library, the engine included, takes the default branch.
Where whereIs(ShippedFile file)
{
    switch (file) {
    case ShippedFile::installer:
        return {"installer.exe", "installer", "--stub"};
    case ShippedFile::library:
        return {"impborl.dll", "dcl/dll", "--library"};
    default:
        return {"slideshow.scr", "engine", "--engine"};
    }
}

} // namespace

fs::path findShippedFile(ShippedFile file, const std::optional<fs::path>& given)
{
    const Where where = whereIs(file);
    std::error_code ec;
    // A given path must be a regular file and is returned as given; no other place is tried.
    if (given) {
        if (!fs::is_regular_file(*given, ec))
            throw ToolError(std::string(where.option) + " " + nativeText(*given) + ": no such file");
        return *given;
    }
    // Without sspack's own path there is nowhere to look, so only the option can name the file.
    const std::optional<fs::path> self = ownProgramPath();
    if (!self)
        throw ToolError(std::string(where.name) + ": cannot tell where sspack is to look beside it; name the file with " +
                        where.option + " FILE");
    const fs::path folder = self->parent_path();
    // sspack.exe in build/win32/src/sspack; the host sspack in build/host/src/sspack, beside build/win32.
    const std::vector<fs::path> candidates = {
        folder / where.name,
        folder.parent_path() / where.buildFolder / where.name,
        folder.parent_path().parent_path().parent_path() / "win32" / "src" / where.buildFolder / where.name,
    };
    // The first candidate that is a regular file wins, normalised. For sspack at
    // /x/build/host/src/sspack/sspack the three are /x/build/host/src/sspack/installer.exe,
    // /x/build/host/src/installer/installer.exe and /x/build/win32/src/installer/installer.exe.
    for (const fs::path& candidate : candidates)
        if (fs::is_regular_file(candidate, ec))
            return candidate.lexically_normal();
    throw ToolError(std::string(where.name) + " was not found beside sspack (in " + nativeText(folder) +
                    ") nor in a build tree: put it there, or name it with " + where.option + " FILE");
}

} // namespace sspack
