// Name checks shared by the installer and the packer.
#include "name_safety.h"

#include <array>
#include <string>

namespace format {

namespace {

// Literals as views of known length: no length count at run time.
using namespace std::string_view_literals;

// Both separators count, since Windows accepts either in a path.
bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

char upper(char c)
{
    // Only ASCII letters are folded; every other byte, including those above 127, stays as it is,
    // so non-ASCII names compare byte for byte.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}


// Windows maps these names to devices in every directory and with any extension ("nul.txt"),
// ignoring spaces before the extension.
bool isDeviceName(std::string_view component)
{
    // The stem runs to the first dot, so "nul.tar.gz" yields "nul". Trailing spaces are then
    // dropped, so "con .txt" still matches CON.
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 7> fixed = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                                              "CLOCK$"};
    for (std::string_view device : fixed)
        if (equalsIgnoringCase(stem, device))
            return true;
    // COM and LPT take a single digit from 1 to 9: "COM1" matches, but "COM0" and "COM10" do not.
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
        return equalsIgnoringCase(stem.substr(0, 3), "COM"sv) || equalsIgnoringCase(stem.substr(0, 3), "LPT"sv);
    return false;
}

NameProblem checkComponent(std::string_view component)
{
    if (component.empty())
        return NameProblem::emptyComponent;
    // This is tested before the trailing-dot rule so that ".." gets its own problem; a lone "."
    // falls to trailingDotOrSpace.
    if (component == ".."sv)
        return NameProblem::parentDirectory;
    if (component.back() == '.' || component.back() == ' ')
        return NameProblem::trailingDotOrSpace;
    if (isDeviceName(component))
        return NameProblem::deviceName;
    return NameProblem::none;
}

} // namespace

NameProblem checkName(std::string_view name, bool allowSubdirectories)
{
    if (name.empty())
        return NameProblem::empty;
    if (isSeparator(name.front()))
        return NameProblem::absolute;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // All characters are checked in one pass, so the first offending one decides. A ':' is
        // reported as a drive even in "a:b", where it names a stream.
        if (c == ':')
            return NameProblem::drive;
        if (byte < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')
            return NameProblem::invalidCharacter;
        if (isSeparator(c) && !allowSubdirectories)
            return NameProblem::subdirectory;
    }
    // The name is split at separators and each component is checked. A doubled or trailing
    // separator yields an empty component: "a\" gives "a" and then "". Without allowSubdirectories
    // the loop above has already refused every separator, so the whole name is one component.
    std::size_t from = 0;
    while (true) {
        std::size_t to = from;
        while (to < name.size() && !isSeparator(name[to]))
            ++to;
        if (const NameProblem problem = checkComponent(name.substr(from, to - from)); problem != NameProblem::none)
            return problem;
        if (to == name.size())
            return NameProblem::none;
        from = to + 1;
    }
}

NameProblem checkSaverName(std::string_view name)
{
    if (NameProblem problem = checkName(name, false); problem != NameProblem::none)
        return problem;
    // Each form the name takes on disk is checked as a name of its own: the name itself, name +
    // ".scr" and name + " dir". The first problem found is returned.
    const std::string text(name);
    for (const char* suffix : {".scr", " dir"}) {
        if (NameProblem problem = checkName(text + suffix, false); problem != NameProblem::none)
            return problem;
    }
    return NameProblem::none;
}

std::string_view describe(NameProblem problem)
{
    switch (problem) {
    case NameProblem::none:
        return "name is acceptable";
    case NameProblem::empty:
        return "name is empty";
    case NameProblem::absolute:
        return "name is an absolute path";
    case NameProblem::drive:
        return "name holds a drive or stream (':')";
    case NameProblem::parentDirectory:
        return "name climbs out of its directory ('..')";
    case NameProblem::emptyComponent:
        return "name has an empty path component";
    case NameProblem::subdirectory:
        return "name holds a directory separator";
    case NameProblem::deviceName:
        return "name is a Windows device name";
    case NameProblem::trailingDotOrSpace:
        return "name ends with a dot or space";
    case NameProblem::invalidCharacter:
        return "name holds a character Windows does not allow";
    }
    // Reached only for a value outside the enumerators, such as one cast from a stray integer.
    return "unknown name problem";
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool isEngineNameOf(std::string_view name, std::string_view title)
{
    constexpr std::string_view extension = ".scr";
    // The name must be exactly the title plus four characters, with both parts compared without
    // case. Title "Stars" accepts "stars.SCR" but not "Stars2.scr" or "Stars.scr.scr". An empty
    // title admits only ".scr".
    return name.size() == title.size() + extension.size() && equalsIgnoringCase(name.substr(0, title.size()), title) &&
           equalsIgnoringCase(name.substr(title.size()), extension);
}

} // namespace format
