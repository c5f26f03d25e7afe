// Mistakes an author makes, each with the exact line sspack answers: where (FILE:LINE), what, and
// the fix. Run from the manifest's folder, so that the lines name files as the author typed them.
#include "test_files.h"

#include <file_io.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

using namespace testing_sspack;
namespace fs = std::filesystem;

// Each line is a line number in the messages below.
const std::string kManifest = R"(stub = "stub.exe"
title = "Tide"
mode = "jpeg"
flash = "none"
[slot.compression_library]
file = "impborl.dll"
[slot.splash]
file = "splash.jpg"
[slot.engine]
file = "engine.scr"
[slot.support7]
file = "s7.bin"
[slot.data_file]
file = "saver.ssd"
[slot.support9]
file = "s9.dll"
[slot.support10]
file = "s10.dll"
)";

const std::string kDataManifest = R"(title = "Tide"
[[member]]
file = "a.jpg"
)";

// sspack ends every unknown-role message with this list, in this order. The build cases and the
// command-line cases both end with it, so adding or reordering a role changes each of those
// expected lines.
const std::string kRoles = "the roles are compression_library, flash_installer, splash, licence, readme, engine, "
                           "support7, data_file, support9 and support10";

// Each test gets a fresh ScratchDir holding the files the manifests name, so each case fails only
// for the mistake it brings in.
class AuthorMistakes : public ::testing::Test {
protected:
    // The plain kManifest builds without error later in this file, so every file it names exists
    // here. The extra files are a text file that is no installer, JPEGs and BMPs at and off the
    // installer's 350x150 picture area, and a program for the player slot.
    AuthorMistakes()
    {
        writeSlotFiles(dir);
        dir.writeText("notes.txt", "not a program\n");
        dir.write("splash.jpg", jpegOfSize(350, 150));
        dir.write("big.jpg", jpegOfSize(400, 300));
        dir.write("splash.bmp", bmpOfSize(350, 150));
        // The negative height makes a BMP stored top-down; sspack still reads its size as 350x300,
        // as the bitmap warning case expects.
        dir.write("tall.bmp", bmpOfSize(350, -300));
        dir.write("player.exe", repetitive(500, 10));
        dir.write("a.jpg", noise(200, 8));
        // saver.ssd is the data_file the manifest names and has a title. untitled.ssd is built
        // without --title, and naming it in the manifest brings the empty-title warning.
        EXPECT_EQ(runSspackIn(dir.path(), "data a.jpg -o saver.ssd --title Tide"), 0);
        EXPECT_EQ(runSspackIn(dir.path(), "data a.jpg -o untitled.ssd"), 0);
    }

    // The manifest with one text replaced (it must be there: a case that changes nothing tests nothing).
    static std::string changed(const std::string& manifest, const std::string& from, const std::string& to)
    {
        const std::size_t at = manifest.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // If from is absent, the test has already failed on the line above, and the unchanged text
        // is returned so the case still runs.
        return at == std::string::npos ? manifest : manifest.substr(0, at) + to + manifest.substr(at + from.size());
    }

    // Every sspack run has this folder as its working directory, so manifests and arguments name
    // files relative to it.
    ScratchDir dir;
};

// One expected failure: a label for SCOPED_TRACE, the manifest text to write, and the printed line
// without its "sspack: " prefix and newline.
struct Mistake {
    const char* what;
    std::string manifest;
    std::string message; // the whole output: one line
};

TEST_F(AuthorMistakes, BuildManifestErrorsNameTheLineAndTheFix)
{
    // Line numbers follow kManifest: title 2, mode 3, flash 4, splash file 8, engine file 10,
    // support7 file 12, and appended text starts at 19 inside [slot.support10]. An inserted line
    // shifts the rest, so readme and licence land on 5. With two mistakes only the first is
    // reported. 65 is one past the 64-character limit, and 4294967296 is one past the largest
    // 32-bit number. Inside double quotes "\b" and "\n" are TOML escapes, shown as \x08 and \x0A.
    const Mistake mistakes[] = {
        {"misspelt key", changed(kManifest, "title", "titel"),
         "build.toml:2: unknown key \"titel\" (did you mean \"title\"?)"},
        {"unknown key, nothing close", kManifest + "colour = \"blue\"\n",
         "build.toml:19: unknown key \"colour\" in [slot.support10]; the keys are file, name, compress and kind"},
        {"misspelt key in a slot", changed(kManifest, "file = \"engine.scr\"", "fiel = \"engine.scr\""),
         "build.toml:10: unknown key \"fiel\" in [slot.engine] (did you mean \"file\"?)"},
        {"title too long", changed(kManifest, "\"Tide\"", "\"" + std::string(65, 'T') + "\""),
         "build.toml:2: title is 65 characters long; at most 64 fit"},
        {"title that cannot name a file", changed(kManifest, "\"Tide\"", "\"Tide: Pool\""),
         "build.toml:2: title \"Tide: Pool\" cannot name the saver's files: name holds a drive or stream (':')"},
        {"title missing", changed(kManifest, "title = \"Tide\"\n", ""),
         "build.toml:1: title is missing: add title = \"...\" (the saver's name, at most 64 characters)"},
        {"misspelt mode", changed(kManifest, "\"jpeg\"", "\"jepg\""),
         "build.toml:3: mode \"jepg\" is unknown (did you mean \"jpeg\"?); write \"jpeg\", \"bitmap\", \"movie\", "
         "\"movie-reused\", \"quiet\" or a number 0-255"},
        {"mode out of range", changed(kManifest, "\"jpeg\"", "300"), "build.toml:3: mode must be 0 to 255, not 300"},
        {"flash version out of range", changed(kManifest, "flash = \"none\"", "flash_version_index = 3"),
         "build.toml:4: flash_version_index must be 0, 1 or 2 (0: player 7, 1: player 8, 2: no Flash Player "
         "needed), not 3"},
        {"unknown flash", changed(kManifest, "\"none\"", "\"6\""),
         "build.toml:4: flash must be \"none\" (no Flash Player needed), \"7\" (7.0 r19) or \"8\" (8.0 r22)"},
        {"player version without quotes", changed(kManifest, "\"none\"", "7"),
         "build.toml:4: flash = 7 needs quotes: write flash = \"7\" (the choices are \"none\", \"7\" and \"8\")"},
        {"dictionary size", kManifest + "[compression]\ndictionary_size = 1000\n",
         "build.toml:20: dictionary_size = 1000 is not 1024, 2048 or 4096"},
        {"kind out of range", kManifest + "kind = 4294967296\n",
         "build.toml:19: kind must be a 32-bit number, not 4294967296"},
        {"a flag that is not true or false", changed(kManifest, "flash = \"none\"", "flash = \"none\"\nreadme = \"yes\""),
         "build.toml:5: readme must be true or false"},
        {"licence shown, none given", changed(kManifest, "flash = \"none\"", "flash = \"none\"\nlicence = true"),
         "build.toml:5: licence is true but no [slot.licence] names its file"},
        {"misspelt role", changed(kManifest, "[slot.support9]", "[slot.suport9]"),
         "build.toml:15: unknown slot role \"suport9\" (did you mean \"support9\"?); " + kRoles},
        {"the first of two mistakes", changed(changed(kManifest, "title", "titel"), "flash = \"none\"", "flash = \"none\"\naaaa = 1"),
         "build.toml:2: unknown key \"titel\" (did you mean \"title\"?)"},
        {"the first of two unknown roles",
         changed(changed(kManifest, "[slot.compression_library]", "[slot.library]"), "[slot.support9]", "[slot.apport9]"),
         "build.toml:5: unknown slot role \"library\"; " + kRoles},
        {"required slot left out", changed(kManifest, "[slot.support10]\nfile = \"s10.dll\"\n", ""),
         "build.toml:5: no file for slot \"support10\" (engine support file): add [slot.support10] with file = "
         "\"...\" or give --slot support10=FILE; the installer reads compression_library, engine, support7, "
         "data_file, support9 and support10 in every package (for slideshow.scr sspack makes the support files "
         "itself)"},
        {"splash left out", changed(kManifest, "[slot.splash]\nfile = \"splash.jpg\"\n", ""),
         "build.toml:3: this mode shows a splash, but no [slot.splash] names its picture or movie: add it, or "
         "write mode = \"quiet\""},
        {"slot without a file", changed(kManifest, "file = \"s7.bin\"", "name = \"s7.bin\""),
         "build.toml:11: [slot.support7] has no file: add file = \"...\""},
        {"empty path", changed(kManifest, "\"s7.bin\"", "\"\""), "build.toml:12: file is empty"},
        {"missing file", changed(kManifest, "engine.scr", "auroa.scr"),
         "build.toml:10: [slot.engine] file = \"auroa.scr\": cannot open: No such file or directory"},
        {"missing stub", changed(kManifest, "stub.exe", "instaler.exe"),
         "build.toml:1: stub = \"instaler.exe\": cannot open: No such file or directory"},
        {"stub that is no installer", changed(kManifest, "stub.exe", "notes.txt"),
         "build.toml:1: stub = \"notes.txt\": cannot take a package: no package offset marker (not an installer "
         "stub); name installer.exe, the installer program"},
        {"a folder for a file", changed(kManifest, "\"s7.bin\"", "\".\""),
         "build.toml:12: [slot.support7] file = \".\": is a directory, not a file"},
        {"Windows path in double quotes", changed(kManifest, "\"splash.jpg\"", "\"art\\bg.jpg\""),
         "build.toml:8: file \"art\\x08g.jpg\" holds a backspace (\\b): in double quotes \"\\\" starts an escape; "
         "write file = \"art/bg.jpg\" or file = 'art\\bg.jpg'"},
        {"Windows name in double quotes", changed(kManifest, "\"s9.dll\"", "\"s9.dll\"\nname = \"lib\\new.dll\""),
         "build.toml:17: name \"lib\\x0Aew.dll\" holds a line break (\\n): in double quotes \"\\\" starts an "
         "escape; write name = \"lib/new.dll\" or name = 'lib\\new.dll'"},
        {"escape TOML does not know", changed(kManifest, "\"splash.jpg\"", "\"C:\\Users\\me\\bg.jpg\""),
         "build.toml:8: Error while parsing unicode scalar sequence: expected hex digit, saw 's' (in double quotes "
         "\"\\\" starts an escape: write paths with \"/\" or in single quotes)"},
        {"quote left open", changed(kManifest, "\"splash.jpg\"", "\"splash.jpg"),
         "build.toml:8: Error while parsing string: unescaped control characters other than TAB (U+0009) are "
         "explicitly prohibited (is a quote left open on this line?)"},
        {"a movie splash that needs no player", changed(kManifest, "mode = \"jpeg\"", "mode = \"movie\""),
         "build.toml:4: the saver needs no Flash Player, but its splash is a movie, which the player plays: use a "
         "picture splash (mode = \"jpeg\" or \"bitmap\") or name the player the movie needs (flash = \"7\" or \"8\")"},
    };
    // Every case reuses the same folder and rewrites build.toml. No case here ever builds, so
    // out.exe must be absent after each one.
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.what);
        dir.writeText("build.toml", m.manifest);
        std::string out;
        // Status 1 marks a manifest or input error (the command-line cases use 2 for usage
        // errors). The output is captured whole.
        EXPECT_EQ(runSspackIn(dir.path(), "build build.toml -o out.exe", &out), 1) << out;
        // The whole output is compared exactly, so a second error line or a warning before the
        // error also fails the case.
        EXPECT_EQ(out, "sspack: " + m.message + "\n");
        EXPECT_FALSE(fs::exists(dir.path() / "out.exe")) << "nothing written";
    }
}

TEST_F(AuthorMistakes, DataManifestErrorsNameTheLineAndTheLimit)
{
    const Mistake mistakes[] = {
        {"misspelt key", changed(kDataManifest, "title", "tilte"),
         "data.toml:1: unknown key \"tilte\" (did you mean \"title\"?)"},
        {"title too long", changed(kDataManifest, "\"Tide\"", "\"" + std::string(64, 'T') + "\""),
         "data.toml:1: title is 64 bytes long; its field holds at most 63"},
        {"caption too long", kDataManifest.substr(0, 15) + "caption = \"" + std::string(300, 'c') + "\"\n" +
                                 kDataManifest.substr(15),
         "data.toml:2: caption is 300 bytes long; its field holds at most 255"},
        {"misspelt member key", kDataManifest + "nmae = \"b.jpg\"\n",
         "data.toml:4: unknown key \"nmae\" in [[member]] (did you mean \"name\"?)"},
        {"unused byte out of range", kDataManifest + "unused_byte = 300\n",
         "data.toml:4: unused_byte must be 0 to 255, not 300"},
        {"missing member file", changed(kDataManifest, "a.jpg", "b.jpg"),
         "data.toml:3: [[member]] file = \"b.jpg\": cannot open: No such file or directory"},
        {"member without a file", changed(kDataManifest, "file", "name"),
         "data.toml:2: [[member]] has no file: add file = \"...\" (or movie_copy = true with a name)"},
        {"Windows path in double quotes", changed(kDataManifest, "\"a.jpg\"", "\"pics\\new.jpg\""),
         "data.toml:3: file \"pics\\x0Aew.jpg\" holds a line break (\\n): in double quotes \"\\\" starts an "
         "escape; write file = \"pics/new.jpg\" or file = 'pics\\new.jpg'"},
    };
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.what);
        dir.writeText("data.toml", m.manifest);
        std::string out;
        // The data command takes its manifest through --manifest and otherwise follows the same
        // rules as build: status 1, exact output, and no file written.
        EXPECT_EQ(runSspackIn(dir.path(), "data --manifest data.toml -o out.ssd", &out), 1) << out;
        EXPECT_EQ(out, "sspack: " + m.message + "\n");
        EXPECT_FALSE(fs::exists(dir.path() / "out.ssd")) << "nothing written";
    }
}

// What still builds a working installer is a warning: printed, exit 0; --werror makes it an error.
TEST_F(AuthorMistakes, WarningsBuildUnlessTheyAreErrors)
{
    const Mistake warnings[] = {
        {"splash picture of another size", changed(kManifest, "splash.jpg", "big.jpg"),
         "build.toml:8: warning: the splash picture is 400x300; the installer stretches it to its 350x150 picture "
         "area: make it 350x150 to show it undistorted"},
        {"bitmap splash of another size",
         changed(changed(kManifest, "splash.jpg", "tall.bmp"), "\"jpeg\"", "\"bitmap\""),
         "build.toml:8: warning: the splash picture is 350x300; the installer stretches it to its 350x150 picture "
         "area: make it 350x150 to show it undistorted"},
        {"a JPEG named for a bitmap splash", changed(kManifest, "\"jpeg\"", "\"bitmap\""),
         "build.toml:8: warning: the splash is not a readable BMP picture, which mode = \"bitmap\" shows"},
        {"data file without a title", changed(kManifest, "saver.ssd", "untitled.ssd"),
         "build.toml:14: warning: the data file has an empty title; build it with a title (sspack data --title, or "
         "title = \"...\" in its manifest)"},
        {"player needed, none carried", changed(kManifest, "\"none\"", "\"7\""),
         "build.toml:4: warning: the saver needs Flash Player 7 but carries none, and no Windows has had one since "
         "2021: the installer stops where the player is missing; write flash = \"none\" if the saver shows no "
         "movie, or carry the player's setup in [slot.flash_installer]"},
        {"player needed by default", changed(kManifest, "flash = \"none\"\n", ""),
         "build.toml:1: warning: the saver needs Flash Player 7 (the default) but carries none, and no Windows has "
         "had one since 2021: the installer stops where the player is missing; write flash = \"none\" if the saver "
         "shows no movie, or carry the player's setup in [slot.flash_installer]"},
    };
    for (const Mistake& w : warnings) {
        SCOPED_TRACE(w.what);
        dir.writeText("build.toml", w.manifest);
        // Removing any earlier output first means the exists check below proves that this very
        // build wrote out.exe.
        fs::remove(dir.path() / "out.exe");
        std::string out;
        EXPECT_EQ(runSspackIn(dir.path(), "build build.toml -o out.exe", &out), 0) << out;
        // Only the text up to and including the first newline is compared: the warning must be the
        // first line, and any lines after it are not checked.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "sspack: " + w.message + "\n");
        EXPECT_TRUE(fs::exists(dir.path() / "out.exe"));
        fs::remove(dir.path() / "out.exe");
        // With --werror the same manifest fails with status 1. The warning is still printed,
        // followed by a line saying nothing was written. out.exe was removed just before, so its
        // absence shows this run wrote nothing.
        EXPECT_EQ(runSspackIn(dir.path(), "build build.toml -o out.exe --werror", &out), 1) << out;
        EXPECT_NE(out.find("sspack: " + w.message + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find("sspack: warnings treated as errors (--werror): nothing written\n"), std::string::npos)
            << out;
        EXPECT_FALSE(fs::exists(dir.path() / "out.exe")) << "nothing written";
    }
    // The same sizes at the area's own size, and a player carried, warn of nothing.
    for (const std::string& manifest :
         {kManifest, changed(changed(kManifest, "splash.jpg", "splash.bmp"), "\"jpeg\"", "\"bitmap\""),
          changed(kManifest, "\"none\"", "\"8\"") + "[slot.flash_installer]\nfile = \"player.exe\"\nname = \"flashax7.exe\"\n"}) {
        // The three manifests are the plain one, a bitmap splash at 350x150, and player 8 with its
        // setup carried under the name flashax7.exe. --werror makes any warning fail, so status 0
        // and no "warning" text together show that none was printed.
        dir.writeText("build.toml", manifest);
        std::string out;
        EXPECT_EQ(runSspackIn(dir.path(), "build build.toml -o out.exe --werror", &out), 0) << out;
        EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    }

    std::string out;
    // The data command's own warning names the output file instead of a manifest line, and its
    // advice differs from the build warning's.
    EXPECT_EQ(runSspackIn(dir.path(), "data a.jpg -o untitled.ssd", &out), 0) << out;
    EXPECT_NE(out.find("sspack: untitled.ssd: warning: the data file has an empty title; give it one (--title, or "
                       "title = \"...\" in its manifest)\n"),
              std::string::npos)
        << out;
    // Removing the file first lets the check after the --werror run show that this run wrote
    // nothing.
    fs::remove(dir.path() / "untitled.ssd");
    EXPECT_EQ(runSspackIn(dir.path(), "data a.jpg -o untitled.ssd --werror", &out), 1) << out;
    EXPECT_FALSE(fs::exists(dir.path() / "untitled.ssd"));
}

std::string installerVersion()
{
    std::ifstream rc(INSTALLER_RC_PATH);
    std::string line;
    // The pattern is anchored at the line start and allows spaces around each comma; only the
    // first matching line counts.
    const std::regex fileVersion(R"(^FILEVERSION\s+(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))");
    std::smatch m;
    while (std::getline(rc, line))
        if (std::regex_search(line, m, fileVersion))
            return m[1].str() + "." + m[2].str() + "." + m[3].str() + "." + m[4].str();
    return "no FILEVERSION";
}

// One command line, the exit status it must end with, and its whole output, compared exactly.
struct CommandCase {
    std::string arguments;
    int status;
    std::string output; // the whole output
};

// Status 2 marks a command line that cannot be parsed: an unknown command, a missing argument, or
// an option value outside its choices. Status 1 marks parsed input that cannot be used: a file
// that will not open, an unknown slot role, a title too long, or a file of the wrong kind.
TEST_F(AuthorMistakes, CommandLineMistakesAndTheirExitCodes)
{
    const std::string commands = "; the commands are pictures, build, data, list, verify and extract (sspack --help)\n";
    dir.write("picture.jpg", jpegOfSize(640, 480));
    // The first two bytes make this file look like a Windows program, while the rest is noise and
    // carries no package, so verify must call it a program without a package.
    std::vector<std::uint8_t> program = noise(4000, 11);
    program[0] = 'M';
    program[1] = 'Z';
    dir.write("program.exe", program);
    // Relative paths in a manifest are resolved against the manifest's own folder, so the
    // sub/build.toml case looks for sub/stub.exe and names that path in parentheses.
    const CommandCase cases[] = {
        {"--version", 0, "sspack " + installerVersion() + "\n"},
        {"-V", 0, "sspack " + installerVersion() + "\n"},
        {"biuld build.toml", 2, "sspack: unknown command \"biuld\" (did you mean \"build\"?)" + commands},
        {"", 2, "sspack: no command given" + commands},
        {"build missing.toml -o out.exe", 1, "sspack: missing.toml: cannot open: No such file or directory\n"},
        {"build", 2, "sspack: MANIFEST is required (sspack build --help lists the options)\n"},
        {"list --type nothing picture.jpg", 2,
         "sspack: --type: \"nothing\" is not auto, installer or data (sspack list --help lists the options)\n"},
        {"build build.toml -o out.exe --dictionary 1000", 2,
         "sspack: --dictionary: \"1000\" is not 1024, 2048 or 4096 (sspack build --help lists the options)\n"},
        {"build build.toml -o out.exe --slot support9", 2, "sspack: --slot support9: expected ROLE=FILE\n"},
        {"build build.toml -o out.exe --slot suport9=s9.dll", 1,
         "sspack: --slot suport9=s9.dll: unknown slot role \"suport9\" (did you mean \"support9\"?); " + kRoles + "\n"},
        {"build build.toml -o out.exe --slot engine=auroa.scr", 1,
         "sspack: --slot engine=auroa.scr: auroa.scr: cannot open: No such file or directory\n"},
        {"data a.jpg -o out.ssd --title " + std::string(64, 'T'), 1,
         "sspack: --title: 64 bytes long; its field holds at most 63\n"},
        {"build sub/build.toml -o out.exe", 1,
         "sspack: sub/build.toml:1: stub = \"stub.exe\": cannot open: No such file or directory (as sub/stub.exe)\n"},
        {"list picture.jpg", 1, "sspack: picture.jpg: neither a saver installer nor a data file (a JPEG picture)\n"},
        {"verify picture.jpg", 1, "sspack: picture.jpg: neither a saver installer nor a data file (a JPEG picture)\n"},
        {"list build.toml", 1, "sspack: build.toml: neither a saver installer nor a data file (a text file)\n"},
        {"verify program.exe", 1,
         "sspack: program.exe: neither a saver installer nor a data file (a Windows program that carries no saver "
         "package)\n"},
    };
    dir.writeText("build.toml", kManifest);
    dir.writeText("sub/build.toml", kManifest); // paths are relative to the manifest, and sub/ holds none
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        EXPECT_EQ(runSspackIn(dir.path(), c.arguments, &out), c.status) << out;
        // The exact comparison also catches any extra line, such as help text after an error.
        EXPECT_EQ(out, c.output);
    }
}

TEST_F(AuthorMistakes, HelpIsInPlainWords)
{
    // The top-level help and the help of each of the five commands are all checked.
    for (const char* command : {"", "build ", "data ", "list ", "verify ", "extract "}) {
        SCOPED_TRACE(command);
        std::string out;
        EXPECT_EQ(runSspackIn(dir.path(), std::string(command) + "--help", &out), 0) << out;
        EXPECT_NE(out.find("Usage: sspack"), std::string::npos) << out;
        // Each token is notation that must not appear in plain-word help. The trailing space in
        // "INT " lets words that merely begin with those three letters pass.
        for (const char* notation : {"ENUM", "{", "REQUIRED", "UINT", "INT ", "Needs:", "SUBCOMMAND"})
            EXPECT_EQ(out.find(notation), std::string::npos) << notation << " in:\n" << out;
    }
}

// A damaged installer or data file is still read as one and reported in full, not refused.
TEST_F(AuthorMistakes, DamagedFilesAreStillReported)
{
    // A good build comes first, and its output is then damaged: the installer loses its last 100
    // bytes, and the data file is cut to 1400 bytes.
    dir.writeText("build.toml", kManifest);
    std::string out;
    ASSERT_EQ(runSspackIn(dir.path(), "build build.toml -o out.exe", &out), 0) << out;
    std::vector<std::uint8_t> installer = sspack::readFile(dir.path() / "out.exe");
    installer.resize(installer.size() - 100);
    dir.write("cut.exe", installer);
    std::vector<std::uint8_t> data = sspack::readFile(dir.path() / "saver.ssd");
    data.resize(1400);
    dir.write("cut.ssd", data);
    std::vector<std::uint8_t> recounted = sspack::readFile(dir.path() / "saver.ssd");
    recounted[215] = 0x7F; // member count far beyond what a data file holds
    dir.write("recounted.ssd", recounted);
    for (const char* file : {"cut.exe", "cut.ssd", "recounted.ssd"}) {
        SCOPED_TRACE(file);
        // The damaged file must still be recognised as an installer or a data file, so "neither"
        // must not appear. The report must then name a fault and mark the file FAILED, with status
        // 1.
        EXPECT_EQ(runSspackIn(dir.path(), std::string("verify ") + file, &out), 1) << out;
        EXPECT_EQ(out.find("neither"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(file) + ": fault: "), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(file) + ": FAILED"), std::string::npos) << out;
    }
}

// sspack names the keys it knows when a key is unknown and nothing is close: each must be in the
// guide, so that a key added to the packer without a word in the guide is caught here.
std::vector<std::string> knownWords(const std::string& message, const std::string& after)
{
    // Returns each run of lowercase letters, digits and underscores between after and the next
    // newline, except "and". For example, "...; the keys are file, name, compress and kind" gives
    // file, name, compress and kind. If after is absent, the list is empty.
    std::vector<std::string> words;
    const std::size_t at = message.find(after);
    if (at == std::string::npos)
        return words;
    // With no newline after the list, the length wraps to a very large value, and substr takes the
    // rest of the message.
    const std::string list = message.substr(at + after.size(), message.find('\n', at) - at - after.size());
    const std::regex word("[a-z_0-9]+");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), word); it != std::sregex_iterator(); ++it)
        if (it->str() != "and")
            words.push_back(it->str());
    return words;
}

// Putting zzzzzz in each table makes sspack list that table's keys: the top level before the
// slots, [slot.support10] when appended, [compression], the slot roles, and the data manifest's
// top level and [[member]].
TEST_F(AuthorMistakes, TheGuideExplainsEveryKeyAndRole)
{
    std::ifstream in(AUTHORS_GUIDE_PATH);
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(guide.empty());
    const struct {
        const char* command;
        const char* file;
        std::string manifest;
        const char* listed;
    } tables[] = {
        {"build build.toml -o out.exe", "build.toml", "zzzzzz = 1\n" + kManifest, "the keys are "},
        {"build build.toml -o out.exe", "build.toml", kManifest + "zzzzzz = 1\n", "the keys are "},
        {"build build.toml -o out.exe", "build.toml", kManifest + "[compression]\nzzzzzz = 1\n", "the keys are "},
        {"build build.toml -o out.exe", "build.toml", kManifest + "[slot.zzzzzz]\n", "the roles are "},
        {"data --manifest data.toml -o out.ssd", "data.toml", "zzzzzz = 1\n" + kDataManifest, "the keys are "},
        {"data --manifest data.toml -o out.ssd", "data.toml", kDataManifest + "zzzzzz = 1\n", "the keys are "},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.manifest);
        dir.writeText(t.file, t.manifest);
        std::string out;
        EXPECT_EQ(runSspackIn(dir.path(), t.command, &out), 1) << out;
        const std::vector<std::string> words = knownWords(out, t.listed);
        // At least two words are required, so a message that lacks the list, or gives it in
        // another form, fails instead of passing with nothing checked.
        EXPECT_GE(words.size(), 2u) << out;
        for (const std::string& w : words)
            EXPECT_NE(guide.find(w), std::string::npos) << "the guide does not explain " << w;
    }
}

} // namespace
