// Detection of the player against the stand-in control: the file version through the
// registration, the fallback to asking the control, the version remembered for the run, the
// movie panel's wait, and the start-up's Flash step where no player is carried.
#include "flash/QLX_FlashUtils.h"

#include "base/result_codes.h"
#include "flash_test_support.h"
#include "package/package_reader.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using flash_test::CallLog;
using flash_test::FlashStateGuard;
using flash_test::RegisteredPlayer;
using flash_test::standInPath;

TEST(FlashDetection, FileVersionThroughTheRegistration)
{
    // The build string selects a registered file whose version resource gives the major and
    // release; the middle number is not compared, e.g. "8_0_22" yields 8 and 22.
    const struct {
        const char* build;
        std::int32_t major, release;
    } cases[] = {{"7_0_19", 7, 19}, {"8_0_15", 8, 15}, {"8_0_22", 8, 22}, {"9_0_0", 9, 0}};
    for (const auto& c : cases) {
        const FlashStateGuard guard;
        const RegisteredPlayer player(standInPath(c.build));
        const CallLog log;
        std::string path;
        EXPECT_EQ(getFlashAXPathFromRegistry(path), result::ok);
        EXPECT_EQ(path, standInPath(c.build));
        bool found = false;
        // Outputs start at -5, so a value that is never written cannot pass as 0.
        std::int32_t major = -5, release = -5;
        detectFlashPlugIn(found, major, release);
        EXPECT_TRUE(found) << c.build;
        EXPECT_EQ(major, c.major) << c.build;
        EXPECT_EQ(release, c.release) << c.build;
        // No create line means the version came from the file alone.
        EXPECT_EQ(log.count("create"), 0) << c.build << ": a readable file version needs no control";
    }
}

TEST(FlashDetection, NoRegistrationIsNoPath)
{
    const RegisteredPlayer none("");
    // Starts non-empty to show that a failed lookup clears the output.
    std::string path = "stale";
    EXPECT_EQ(getFlashAXPathFromRegistry(path), result::flashRequired);
    EXPECT_TRUE(path.empty());
    std::int32_t major = -5, release = -5;
    // Without a registered file both numbers fall to 0.
    getFlashPlugInVersionInfoFromFileProperties(major, release);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(release, 0);
}

TEST(FlashDetection, FileWithoutVersionRecordAsksTheControlOnceForTheRun)
{
    const FlashStateGuard guard;
    const RegisteredPlayer player(standInPath("unversioned"));
    const CallLog log;
    bool found = false;
    // The unversioned file makes detection create the control and ask it; it reports major 8 and
    // no release, so release comes back 0.
    std::int32_t major = 0, release = -5;
    detectFlashPlugIn(found, major, release);
    EXPECT_TRUE(found);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(release, 0) << "no release number to compare";
    EXPECT_EQ(knownFlashMajorVersion(), 8);
    EXPECT_EQ(log.count("create"), 1);
    EXPECT_EQ(log.count("call FlashVersion"), 1);
    EXPECT_EQ(log.count("destroy"), 1);

    // Remembered: neither a second detection nor the movie panel's wait creates it again.
    getFlashPlugInVersionFromControl(major, 20);
    EXPECT_EQ(major, 0);
    found = false;
    // The wait answers at once from the remembered major 8, with no new control.
    EXPECT_EQ(waitForFlashPlugInVersion(found, major, 1000), result::ok);
    EXPECT_TRUE(found);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(log.count("create"), 1);
}

TEST(FlashDetection, ControlThatCannotTellItsVersion)
{
    const FlashStateGuard guard;
    const RegisteredPlayer player(standInPath("unversioned"));
    // While `failing` is alive, the control's version call fails.
    const winsys_test::ScopedEnv failing("FLASH_STAND_IN_VERSION_FAILS", "1");
    const CallLog log;
    bool found = true;
    std::int32_t major = -5, release = -5;
    detectFlashPlugIn(found, major, release);
    EXPECT_FALSE(found);
    EXPECT_EQ(major, 0);
    // The attempts stop at the first control that gets created, so there is one create although
    // the version stays unknown.
    EXPECT_EQ(log.count("create"), 1) << "the attempts end once the control exists";

    // The wait makes a fresh attempt, a second create, and then reports flashRequired with
    // kFlashVersionUnknown rather than 0.
    EXPECT_EQ(waitForFlashPlugInVersion(found, major, 1000), result::flashRequired);
    EXPECT_FALSE(found);
    EXPECT_EQ(major, kFlashVersionUnknown);
    EXPECT_EQ(log.count("create"), 2);
}

TEST(FlashDetection, UnregisteredControlIsTriedAsOftenAsAsked)
{
    const FlashStateGuard guard;
    const RegisteredPlayer none("");
    const CallLog log;
    std::int32_t major = -5;
    // With nothing registered, two attempts end with major 0 and nothing remembered.
    getFlashPlugInVersionFromControl(major, 2);
    EXPECT_EQ(major, 0);
    bool found = true;
    // The wait reports flashRequired and leaves kFlashVersionUnknown both in the output and as the
    // remembered value.
    EXPECT_EQ(waitForFlashPlugInVersion(found, major, 2), result::flashRequired);
    EXPECT_FALSE(found);
    EXPECT_EQ(major, kFlashVersionUnknown);
    EXPECT_EQ(knownFlashMajorVersion(), kFlashVersionUnknown);
}

// The Flash step where the package carries no player: an outdated player is left in place.
TEST(FlashCheckStep, WithoutCarriedPlayer)
{
    // Index 1 requires 8.0.22 and index 0 requires 7.0.19, as the state checks below show; with no
    // carried player, an older build fails with flashRequired.
    const struct {
        const char* build;
        int index;
        std::int32_t result;
    } cases[] = {{"7_0_19", 1, result::flashRequired}, {"8_0_15", 1, result::flashRequired},
        {"8_0_22", 1, result::ok}, {"9_0_0", 1, result::ok}, {"7_0_19", 0, result::ok}};
    // The package is global and each case rewrites its header, so it is saved here and restored
    // after the loop.
    const package::InstallerPackage savedPackage = package::installerPackage();
    for (const auto& c : cases) {
        const FlashStateGuard guard;
        const winsys_test::ScratchDir system;
        // The system directory points at a scratch folder, so the old player file checked below
        // lives there.
        installPaths().SystemDir = system.path();
        CreateDirectoryA((system / "Macromed").c_str(), nullptr);
        CreateDirectoryA((system / "Macromed\\Flash").c_str(), nullptr);
        winsys_test::writeFile(system / "Macromed\\Flash\\Flash.ocx", "old");
        const RegisteredPlayer player(standInPath(c.build));
        package::installerPackage().table.header.carriesFlash = 0;
        package::installerPackage().table.header.flashVersionIndex = static_cast<std::uint8_t>(c.index);

        EXPECT_EQ(checkFlashPlugIn(), c.result) << c.build << " index " << c.index;
        // The required major and release are recorded whatever the outcome.
        EXPECT_EQ(flashState().requiredFlashMajor, c.index == 1 ? 8 : 7);
        EXPECT_EQ(flashState().requiredFlashRelease, c.index == 1 ? 22 : 19);
        // No update is scheduled without a carried player, even when the version is too old.
        EXPECT_FALSE(flashState().flashUpdateNeeded);
        // The old player file survives every case, including the failing ones.
        EXPECT_TRUE(winsys_test::exists(system / "Macromed\\Flash\\Flash.ocx")) << c.build;
    }
    package::installerPackage() = savedPackage;
}

// A saver that needs no player: neither the registration nor the control is asked, on a machine
// with an old player, with none, or with one whose control cannot be created; nothing is touched.
TEST(FlashCheckStep, NoPlayerNeededAsksNothing)
{
    const package::InstallerPackage savedPackage = package::installerPackage();
    for (const char* build : {"7_0_19", "", "unversioned"}) {
        const FlashStateGuard guard;
        const winsys_test::ScratchDir system;
        installPaths().SystemDir = system.path();
        CreateDirectoryA((system / "Macromed").c_str(), nullptr);
        CreateDirectoryA((system / "Macromed\\Flash").c_str(), nullptr);
        winsys_test::writeFile(system / "Macromed\\Flash\\Flash.ocx", "old");
        // An empty build registers no player at all.
        const RegisteredPlayer player(*build ? standInPath(build) : "");
        const CallLog log;
        package::installerPackage().table.header.carriesFlash = 0;
        package::installerPackage().table.header.flashVersionIndex = 2;

        // With index 2 the step succeeds without creating the control, so no version becomes known
        // and neither an update nor a restart is flagged.
        EXPECT_EQ(checkFlashPlugIn(), result::ok) << build;
        EXPECT_EQ(log.count("create"), 0) << build;
        EXPECT_EQ(knownFlashMajorVersion(), kFlashVersionUnknown) << build;
        EXPECT_FALSE(flashState().flashUpdateNeeded);
        EXPECT_FALSE(flashState().restartNeeded);
        EXPECT_EQ(winsys_test::readFile(system / "Macromed\\Flash\\Flash.ocx"), "old") << build;
    }
    package::installerPackage() = savedPackage;
}

} // namespace
