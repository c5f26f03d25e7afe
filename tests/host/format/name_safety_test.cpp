// Names that would leave their destination directory, or that Windows would alter, are refused.
#include "name_safety.h"

#include <gtest/gtest.h>

namespace {

using format::NameProblem;

TEST(NameSafety, Cases)
{
    // Each case gives a name, whether subdirectories are allowed, and the one problem expected.
    struct Case {
        std::string name;
        bool subdirs;
        NameProblem expected;
    };
    // Neighbouring cases fix the rules: "console.txt" passes while "con.figure" and "prn .txt" are
    // device names, so the part before the first dot, trailing spaces dropped, is matched in any
    // case; COM0 and LPT10 pass while com1 and LPT9.log do not; a colon anywhere, as in
    // "file.txt:stream", counts as drive; both slashes separate; "." gives trailingDotOrSpace
    // rather than parentDirectory.
    const Case cases[] = {
        {"saver.scr", false, NameProblem::none},
        {"movie.swf", true, NameProblem::none},
        {"pics\\sea\\1.jpg", true, NameProblem::none},
        {"console.txt", false, NameProblem::none},
        {"con.figure", false, NameProblem::deviceName},
        {"COM0", false, NameProblem::none},
        {"LPT10", false, NameProblem::none},
        {"..a", false, NameProblem::none},
        {"", false, NameProblem::empty},
        {"\\windows\\x.dll", true, NameProblem::absolute},
        {"/etc/passwd", true, NameProblem::absolute},
        {"\\\\server\\share\\x", true, NameProblem::absolute},
        {"C:x.dll", false, NameProblem::drive},
        {"c:\\x.dll", true, NameProblem::drive},
        {"file.txt:stream", false, NameProblem::drive},
        {"..", true, NameProblem::parentDirectory},
        {"..\\..\\x", true, NameProblem::parentDirectory},
        {"a\\..\\..\\x", true, NameProblem::parentDirectory},
        {"a/../../x", true, NameProblem::parentDirectory},
        {"a\\\\b", true, NameProblem::emptyComponent},
        {"a\\", true, NameProblem::emptyComponent},
        {"sub\\x", false, NameProblem::subdirectory},
        {"sub/x", false, NameProblem::subdirectory},
        {"CON", false, NameProblem::deviceName},
        {"nul.txt", false, NameProblem::deviceName},
        {"dir\\Aux", true, NameProblem::deviceName},
        {"com1", false, NameProblem::deviceName},
        {"LPT9.log", false, NameProblem::deviceName},
        {"prn .txt", false, NameProblem::deviceName},
        {"CONOUT$", false, NameProblem::deviceName},
        {"a.", false, NameProblem::trailingDotOrSpace},
        {"a ", false, NameProblem::trailingDotOrSpace},
        {"dir.\\a", true, NameProblem::trailingDotOrSpace},
        {".", true, NameProblem::trailingDotOrSpace},
        {"a*b", false, NameProblem::invalidCharacter},
        {"a?b", false, NameProblem::invalidCharacter},
        {"a|b", false, NameProblem::invalidCharacter},
        {"a<b>", false, NameProblem::invalidCharacter},
        {"a\"b", false, NameProblem::invalidCharacter},
        {std::string("a\0b", 3), false, NameProblem::invalidCharacter},
        {"a\tb", false, NameProblem::invalidCharacter},
    };
    // The message calls checkName a second time only to print describe's text for what it actually
    // returned.
    for (const Case& c : cases)
        EXPECT_EQ(format::checkName(c.name, c.subdirs), c.expected)
            << "\"" << c.name << "\" gave: " << format::describe(format::checkName(c.name, c.subdirs));
}

// The saver's name names a file, a directory and a registry key; each form must stay plain.
TEST(NameSafety, SaverNames)
{
    // checkSaverName takes no subdirectory flag: every separator gives subdirectory, even the
    // trailing one in "Other\\" that checkName with subdirectories reports as emptyComponent.
    const std::pair<std::string, NameProblem> cases[] = {
        {"Tide Pool", NameProblem::none},
        {"..a", NameProblem::none},
        {"", NameProblem::empty},
        {".", NameProblem::trailingDotOrSpace},
        {"..", NameProblem::parentDirectory},
        {"Other\\Part", NameProblem::subdirectory},
        {"Other\\", NameProblem::subdirectory},
        {"C:Victim", NameProblem::drive},
        {"nul", NameProblem::deviceName},
        {"Pool ", NameProblem::trailingDotOrSpace},
    };
    // Quotes around the name keep an empty or space-ended name visible in the message.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(format::checkSaverName(name), expected) << "'" << name << "'";
}

} // namespace
