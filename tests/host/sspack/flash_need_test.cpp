// The manifest's Flash Player setting: each spelling lands in the header byte the installer reads,
// list and verify say what the saver needs, and the settings the installer would refuse are
// refused when building, with the fix named.
#include "test_files.h"

#include <file_io.h>

#include <gtest/gtest.h>

namespace {

using namespace testing_sspack;
namespace fs = std::filesystem;

// Offsets into the built installer count from the end of a 700-byte stub, where the package header
// begins. The Flash index is at header byte 4 and the carries-Flash flag at byte 3.
constexpr std::size_t kStubSize = 700;
constexpr std::size_t kFlashIndexByte = kStubSize + 4;
constexpr std::size_t kCarriesFlashByte = kStubSize + 3;

// Writes the slot files, both splash pictures, a Flash setup and one member. It then builds
// saver.ssd with the data command, which every build manifest names as its data_file slot.
class FlashNeed : public ::testing::Test {
protected:
    FlashNeed()
    {
        writeSlotFiles(dir);
        dir.write("splash.jpg", noise(900, 2));
        dir.write("splash.swf", repetitive(300, 9));
        dir.write("flashax7.exe", repetitive(500, 10));
        dir.write("members/a.jpg", noise(200, 8));
        EXPECT_EQ(runSspack("data " + path("members") + " -o " + path("saver.ssd") + " --title Tide"), 0);
    }

    // The path is quoted for the command string runSspack takes.
    std::string path(const std::string& name) const { return "'" + (dir.path() / name).string() + "'"; }

    // Builds a manifest whose top lines are `settings` and whose slots are the usual ones, plus
    // `extraSlots`; returns sspack's exit status and its output.
    int build(const std::string& settings, const std::string& extraSlots, std::string& out)
    {
        // The old output is removed first, so a refused build can be recognised by out.exe being
        // absent.
        fs::remove(dir.path() / "out.exe");
        dir.writeText("build.toml", "stub = \"stub.exe\"\ntitle = \"Tide\"\n" + settings + R"(
[slot.compression_library]
file = "impborl.dll"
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
)" + extraSlots);
        return runSspack("build " + path("build.toml") + " -o " + path("out.exe"), &out);
    }

    ScratchDir dir;
};

// flash "none" and index 2 both store 2, "7" stores 0 and "8" stores 1. With neither key the index
// defaults to 0. Without a flash_installer slot the carries-Flash byte stays 0, and list and
// verify both print the same line.
TEST_F(FlashNeed, EachSpellingReachesTheHeaderAndIsListedAndVerified)
{
    const std::string jpegSplash = "[slot.splash]\nfile = \"splash.jpg\"\n";
    const struct {
        const char* settings;
        int index;
        const char* shown;
    } cases[] = {
        {"mode = \"jpeg\"\nflash = \"none\"\n", 2, "Flash Player: not needed\n"},
        {"mode = \"jpeg\"\nflash = \"7\"\n", 0, "Flash Player: 7.0 r19 or later\n"},
        {"mode = \"jpeg\"\nflash = \"8\"\n", 1, "Flash Player: 8.0 r22 or later\n"},
        {"mode = \"jpeg\"\nflash_version_index = 2\n", 2, "Flash Player: not needed\n"},
        {"mode = \"jpeg\"\nflash_version_index = 1\n", 1, "Flash Player: 8.0 r22 or later\n"},
        {"mode = \"jpeg\"\n", 0, "Flash Player: 7.0 r19 or later\n"},
        {"mode = \"quiet\"\nflash = \"none\"\n", 2, "Flash Player: not needed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string out;
        // A quiet case is built without a splash slot. Every other case gets the JPEG splash.
        const bool quiet = std::string(c.settings).find("quiet") != std::string::npos;
        ASSERT_EQ(build(c.settings, quiet ? "" : jpegSplash, out), 0) << out;
        const std::vector<std::uint8_t> installer = sspack::readFile(dir.path() / "out.exe");
        EXPECT_EQ(installer.at(kFlashIndexByte), c.index);
        EXPECT_EQ(installer.at(kCarriesFlashByte), 0);
        ASSERT_EQ(runSspack("list " + path("out.exe"), &out), 0) << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        ASSERT_EQ(runSspack("verify " + path("out.exe"), &out), 0) << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
    // A player version with its setup carried says so.
    std::string out;
    // A movie splash with a Flash setup in flash_installer sets the carries-Flash byte to 1, and
    // list adds "its setup carried".
    ASSERT_EQ(build("mode = \"movie\"\nflash = \"8\"\n",
                    "[slot.splash]\nfile = \"splash.swf\"\n[slot.flash_installer]\nfile = \"flashax7.exe\"\n", out),
              0)
        << out;
    EXPECT_EQ(sspack::readFile(dir.path() / "out.exe").at(kCarriesFlashByte), 1);
    ASSERT_EQ(runSspack("list " + path("out.exe"), &out), 0) << out;
    EXPECT_NE(out.find("Flash Player: 8.0 r22 or later, its setup carried\n"), std::string::npos) << out;
}

// Each refusal must exit with status 1, name the manifest and the fix, and leave no out.exe. The
// cases are: a movie splash without a player, a reused movie with index 2, a setup carried while
// none is needed, version "6", index 3, and both keys given together.
TEST_F(FlashNeed, ContradictionsAndBadValuesAreRefusedWithTheFix)
{
    const struct {
        const char* settings;
        const char* slots;
        const char* message;
    } cases[] = {
        {"mode = \"movie\"\nflash = \"none\"\n", "[slot.splash]\nfile = \"splash.swf\"\n",
         "needs no Flash Player, but its splash is a movie"},
        {"mode = \"movie-reused\"\nflash_version_index = 2\n", "[slot.splash]\nfile = \"splash.swf\"\n",
         "use a picture splash (mode = \"jpeg\" or \"bitmap\")"},
        {"mode = \"jpeg\"\nflash = \"none\"\n",
         "[slot.splash]\nfile = \"splash.jpg\"\n[slot.flash_installer]\nfile = \"flashax7.exe\"\n",
         "remove [slot.flash_installer] and carries_flash"},
        {"mode = \"jpeg\"\nflash = \"6\"\n", "[slot.splash]\nfile = \"splash.jpg\"\n",
         "flash must be \"none\" (no Flash Player needed), \"7\" (7.0 r19) or \"8\" (8.0 r22)"},
        {"mode = \"jpeg\"\nflash_version_index = 3\n", "[slot.splash]\nfile = \"splash.jpg\"\n",
         "flash_version_index must be 0, 1 or 2"},
        {"mode = \"jpeg\"\nflash = \"none\"\nflash_version_index = 2\n", "[slot.splash]\nfile = \"splash.jpg\"\n",
         "keep only flash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string out;
        EXPECT_EQ(build(c.settings, c.slots, out), 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("build.toml"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir.path() / "out.exe")) << "nothing written";
    }
}

} // namespace
