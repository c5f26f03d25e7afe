// The sspack command: manifests, exit statuses and one-line errors naming the file.
#include "test_files.h"

#include <file_io.h>

#include <gtest/gtest.h>

namespace {

using namespace testing_sspack;
namespace fs = std::filesystem;

// Scratch folder with the inputs for the sspack commands: the slot files, a splash, a licence, two
// member files and a build.toml that names them. The manifest names saver.ssd but nothing here
// creates it, so a test must run the data command first or, as ExitStatusesAndMessages does, rely
// on its absence.
struct Sample {
    ScratchDir dir;
    Sample()
    {
        writeSlotFiles(dir);
        dir.write("splash.jpg", noise(900, 2));
        dir.writeText("licence.txt", "Licence text.\r\n");
        dir.write("members/movie.swf", repetitive(1200, 7));
        dir.write("members/pics/a.jpg", noise(200, 8));
        dir.writeText("build.toml", R"(stub = "stub.exe"
title = "Ocean Dreams"
mode = "jpeg"
flash_version_index = 1
offer_display_properties = true
[compression]
dictionary_size = 2048
[slot.compression_library]
file = "impborl.dll"
[slot.splash]
file = "splash.jpg"
[slot.licence]
file = "licence.txt"
[slot.engine]
file = "engine.scr"
[slot.support7]
file = "s7.bin"
[slot.data_file]
file = "saver.ssd"
compress = false
[slot.support9]
file = "s9.dll"
name = "saver1.dll"
[slot.support10]
file = "s10.dll"
name = "saver2.dll"
)");
    }
    // Returns the full path inside the scratch folder wrapped in single quotes, so a path or name
    // with spaces stays one argument in the command string given to runSspack.
    std::string path(const std::string& name) const { return "'" + (dir.path() / name).string() + "'"; }
};

TEST(Cli, DataBuildListVerifyExtract)
{
    const Sample s;
    std::string out;
    // Builds saver.ssd from the members folder, the file the manifest's data_file slot points at.
    ASSERT_EQ(runSspack("data " + s.path("members") + " -o " + s.path("saver.ssd") + " --title 'Ocean Dreams'", &out), 0)
        << out;
    ASSERT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("ocean.exe"), &out), 0) << out;
    const std::vector<std::uint8_t> first = sspack::readFile(s.dir.path() / "ocean.exe");
    // A second build to another file must match the first byte for byte.
    ASSERT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("again.exe"), &out), 0) << out;
    EXPECT_EQ(sspack::readFile(s.dir.path() / "again.exe"), first) << "same inputs, same bytes";

    ASSERT_EQ(runSspack("list " + s.path("ocean.exe"), &out), 0) << out;
    EXPECT_NE(out.find("Ocean Dreams"), std::string::npos);
    // list shows each entry with its destination folder; the engine is installed under the title
    // with a .scr extension.
    EXPECT_NE(out.find("SystemDir\\Ocean Dreams.scr"), std::string::npos) << out;
    EXPECT_NE(out.find("WorkDir\\impborl.dll"), std::string::npos) << out;
    ASSERT_EQ(runSspack("list " + s.path("saver.ssd"), &out), 0) << out;
    // Member names inside the data file keep their subfolder, written with a backslash.
    EXPECT_NE(out.find("pics\\a.jpg"), std::string::npos) << out;

    EXPECT_EQ(runSspack("verify " + s.path("ocean.exe"), &out), 0) << out;
    EXPECT_NE(out.find("OK"), std::string::npos);
    EXPECT_EQ(runSspack("verify " + s.path("saver.ssd"), &out), 0) << out;

    ASSERT_EQ(runSspack("extract " + s.path("ocean.exe") + " -d " + s.path("x"), &out), 0) << out;
    // The engine content written by writeSlotFiles comes back unchanged after extraction.
    EXPECT_EQ(sspack::readFile(s.dir.path() / "x" / "Ocean Dreams.scr"), repetitive(6000, 3));
    EXPECT_EQ(sspack::readFile(s.dir.path() / "x" / "saver.ssd"), sspack::readFile(s.dir.path() / "saver.ssd"));
    // The engine was imploded with the manifest's 2048-byte dictionary.
    const std::size_t entry = 700 + 72 + 6 * 280;
    const std::size_t start = std::size_t(le32(first, entry + 256));
    EXPECT_EQ(first[entry + 268], 1);
    // The stream's second byte 5 is the code for the 2048-byte dictionary_size in build.toml.
    EXPECT_EQ(first[start + 1], 5);
}

// Each of these options takes one name per occurrence: the member files after them stay members.
TEST(Cli, RepeatableDataOptionsLeaveTheFilesAfterThem)
{
    const Sample s;
    std::string out;
    // --movie-copy and each --store take exactly one name, so the two paths that follow are still
    // read as member files.
    ASSERT_EQ(runSspack("data --installer-mode 3 --movie-copy intro.swf --store movie.swf --store a.jpg " +
                            s.path("members/movie.swf") + " " + s.path("members/pics/a.jpg") + " -o " +
                            s.path("m.ssd"),
                        &out),
              0)
        << out;
    ASSERT_EQ(runSspack("list " + s.path("m.ssd"), &out), 0) << out;
    for (const char* member : {"intro.swf", "movie.swf", "a.jpg"}) {
        EXPECT_NE(out.find(member), std::string::npos) << member << " missing:\n" << out;
    }
    // find and rfind agree only when intro.swf appears once in the listing.
    EXPECT_EQ(out.find("intro.swf"), out.rfind("intro.swf")) << "one copy only:\n" << out;
}

TEST(Cli, ExitStatusesAndMessages)
{
    const Sample s;
    std::string out;
    // Help exits 0, usage errors exit 2 and failures while running exit 1.
    EXPECT_EQ(runSspack("--help", &out), 0);
    for (const char* command : {"pictures", "build", "data", "list", "verify", "extract"}) {
        EXPECT_EQ(runSspack(std::string(command) + " --help", &out), 0) << command;
        EXPECT_NE(out.find("Usage"), std::string::npos) << command;
    }
    EXPECT_EQ(runSspack("", &out), 2);
    EXPECT_EQ(runSspack("verify", &out), 2);
    // build without -o is a usage error.
    EXPECT_EQ(runSspack("build " + s.path("build.toml"), &out), 2) << "no output given";

    // build.toml names saver.ssd, which does not exist yet.
    EXPECT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("o.exe"), &out), 1);
    EXPECT_NE(out.find("saver.ssd"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(s.dir.path() / "o.exe")) << "nothing written on failure";

    // A manifest that sets licence = true with no licence slot must be rejected with a message
    // naming both the manifest and the key.
    s.dir.writeText("bad.toml", "stub = \"stub.exe\"\ntitle = \"T\"\nmode = \"jpeg\"\nlicence = true\n");
    EXPECT_EQ(runSspack("build " + s.path("bad.toml") + " -o " + s.path("o.exe"), &out), 1);
    EXPECT_NE(out.find("bad.toml"), std::string::npos) << out;
    EXPECT_NE(out.find("licence"), std::string::npos) << out;

    // A slot 8 file that is no data file would fail when installing.
    EXPECT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("o.exe") + " --slot data_file=" +
                            s.path("s9.dll"),
                        &out),
              1);
    EXPECT_NE(out.find("slot 8 data file"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(s.dir.path() / "o.exe"));

    s.dir.writeText("typo.toml", "stub = \"stub.exe\"\ntitel = \"T\"\n");
    EXPECT_EQ(runSspack("build " + s.path("typo.toml") + " -o " + s.path("o.exe"), &out), 1);
    // Unknown manifest keys are errors, so a misspelt key is reported by name rather than ignored.
    EXPECT_NE(out.find("unknown key \"titel\""), std::string::npos) << out;

    std::vector<std::uint8_t> garbage = noise(5000, 9);
    garbage[0] = 'Z';
    garbage[215] = 0x7F; // a data file reading would see a member count far above 1010
    s.dir.write("garbage.bin", garbage);
    // verify must fail both when it picks the file type itself and when told to read an installer.
    EXPECT_EQ(runSspack("verify " + s.path("garbage.bin"), &out), 1) << out;
    EXPECT_EQ(runSspack("verify --type installer " + s.path("garbage.bin"), &out), 1) << out;
    // A missing input fails with 1 and the message names the path.
    EXPECT_EQ(runSspack("verify " + s.path("missing.bin"), &out), 1);
    EXPECT_NE(out.find("missing.bin"), std::string::npos) << out;
}

TEST(Cli, ExtractRefusesNamesThatLeaveTheFolder)
{
    const Sample s;
    std::string out;
    ASSERT_EQ(runSspack("data " + s.path("members") + " -o " + s.path("saver.ssd"), &out), 0) << out;
    ASSERT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("ocean.exe"), &out), 0) << out;
    std::vector<std::uint8_t> file = sspack::readFile(s.dir.path() / "ocean.exe");
    // Rewrites slot 7's length-prefixed name in the built installer to one that climbs out of the
    // extract folder.
    const std::string evil = "..\\evil.txt";
    const std::size_t entry = 700 + 72 + 7 * 280; // slot 7
    file[entry] = static_cast<std::uint8_t>(evil.size());
    std::copy(evil.begin(), evil.end(), file.begin() + entry + 1);
    s.dir.write("evil.exe", file);
    fs::create_directories(s.dir.path() / "box");
    // Extraction goes into box/out, so box/evil.txt is where the climbing name would land.
    EXPECT_EQ(runSspack("extract " + s.path("evil.exe") + " -d " + s.path("box/out"), &out), 1) << out;
    EXPECT_NE(out.find("slot 7"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(s.dir.path() / "box" / "evil.txt"));
    // Only the bad entry is refused; the other entries are still written even though the exit
    // status is 1.
    EXPECT_TRUE(fs::exists(s.dir.path() / "box" / "out" / "Ocean Dreams.scr")) << "the safe entries are written";
    EXPECT_EQ(runSspack("verify " + s.path("evil.exe"), &out), 1) << out;
}

TEST(Cli, SlotOverridesReplaceManifestFiles)
{
    const Sample s;
    std::string out;
    // other.ssd replaces the manifest's saver.ssd through --slot, and --stub gives the stub from
    // the command line.
    ASSERT_EQ(runSspack("data " + s.path("members") + " -o " + s.path("other.ssd"), &out), 0) << out;
    ASSERT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("o.exe") + " --slot data_file=" +
                            s.path("other.ssd") + " --stub " + s.path("stub.exe"),
                        &out),
              0)
        << out;
    EXPECT_EQ(runSspack("verify " + s.path("o.exe"), &out), 0) << out;
    // The file comes from the command line; the manifest's name for the slot still holds.
    ASSERT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("o.exe") + " --slot data_file=" +
                            s.path("other.ssd") + " --slot support9=" + s.path("s10.dll"),
                        &out),
              0)
        << out;
    ASSERT_EQ(runSspack("list " + s.path("o.exe"), &out), 0) << out;
    // support9 now holds s10.dll's bytes but is listed under the manifest's name saver1.dll.
    EXPECT_NE(out.find("SaverDataDir\\saver1.dll"), std::string::npos) << out;
    // An unknown slot role on the command line fails with 1 and a message naming the role.
    EXPECT_EQ(runSspack("build " + s.path("build.toml") + " -o " + s.path("o.exe") + " --slot nothing=x", &out), 1);
    EXPECT_NE(out.find("unknown slot role \"nothing\""), std::string::npos) << out;
}

} // namespace
