// Activation in system.ini: the short engine path, the screen saver switch, a missing engine and a
// system.ini that refuses the write. Runs against the prefix's real system.ini, put back after.
#include <gtest/gtest.h>

#include <windows.h>

#include "activation_support.h"
#include "base/result_codes.h"
#include "winsys/saver_activation.h"
#include "winsys_test_support.h"

namespace {

using activation_test::activeSaverSetting;

class Activation : public ::testing::Test {
protected:
    void SetUp() override
    {
        installPaths().SystemDir = scratch.path();
        // A known value to tell "left alone" from "written".
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "BEFORE.SCR", "system.ini");
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
    }

    static BOOL screenSaveActive()
    {
        BOOL active = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        return active;
    }

    activation_test::SystemSettingsGuard settings;
    activation_test::PathsGuard paths;
    winsys_test::ScratchDir scratch;
};

TEST_F(Activation, WritesTheShortFormOfTheEnginePathAndSwitchesScreenSavingOn)
{
    // Long names with and without a space: both must be written in their 8.3 form.
    for (const std::string engine : {"Harbor Lights.scr", "HarborLightsSaver.scr"}) {
        SCOPED_TRACE(engine);
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
        winsys_test::writeFile(scratch / engine, "engine");

        ASSERT_EQ(activateSaver(engine), result::ok);

        const auto written = activeSaverSetting();
        ASSERT_TRUE(written.has_value());
        EXPECT_NE(*written, scratch / engine);
        EXPECT_TRUE(activation_test::isEightDotThree(*written)) << *written;
        EXPECT_TRUE(activation_test::sameFile(*written, scratch / engine)) << *written;
        EXPECT_TRUE(screenSaveActive());
    }
}

TEST_F(Activation, AMissingEngineGivesFileMissingAndWritesNothing)
{
    EXPECT_EQ(activateSaver("Absent Saver.scr"), result::fileMissing);
    EXPECT_EQ(activeSaverSetting(), "BEFORE.SCR");
    EXPECT_FALSE(screenSaveActive());
}

TEST_F(Activation, AnEngineNameThatLeavesTheSystemDirectoryIsRefused)
{
    // The file exists one level up: without the check it would become the active saver.
    winsys_test::ScratchDir inner;
    installPaths().SystemDir = inner / "sys\\";
    CreateDirectoryA(installPaths().SystemDir.c_str(), nullptr);
    winsys_test::writeFile(inner / "outside.scr", "not ours");

    EXPECT_EQ(activateSaver("..\\outside.scr"), result::unsafeName);
    EXPECT_EQ(activeSaverSetting(), "BEFORE.SCR");
}

// system.ini held open without sharing, as another program writing it would hold it.
TEST_F(Activation, ARefusedProfileWriteIsReportedAndLeavesTheSettingAlone)
{
    winsys_test::writeFile(scratch / "Harbor Lights.scr", "engine");
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string profile = std::string(windows) + "\\system.ini";
    int32_t code = 0;
    {
        const winsys_test::LockedFile lock(profile);
        ASSERT_TRUE(lock.locked());
        activation_test::DialogAnswerer answerer("Error", IDABORT);
        code = activateSaver("Harbor Lights.scr");
        answerer.join();
        EXPECT_TRUE(answerer.answered());
        EXPECT_EQ(answerer.text(), "Unable to write to system.ini");
    }
    EXPECT_EQ(code, result::settingNotWritten);
    EXPECT_EQ(activeSaverSetting(), "BEFORE.SCR");
    EXPECT_FALSE(screenSaveActive());
}

} // namespace
