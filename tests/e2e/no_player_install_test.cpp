// A saver that needs no Flash Player, on machines with no player and with an old one: installed
// quietly and from its window without a look at the player, which is left exactly as it was; and
// the packages that need none yet play a movie or carry a player, refused before anything is written.
#include "install_outcome.h"
#include "installer_window_fixture.h"
#include "no_player.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

using namespace window_e2e;

namespace {

class NoPlayerInstall : public InstallerWindow {
protected:
    NoPlayerInstall() : InstallerWindow(AQUARIUM_NO_PLAYER_EXE) {}

    std::int32_t runQuiet(const std::string& program)
    {
        const outcome::Run run = outcome::runAnsweringDialogs(program, "/q", 120000);
        EXPECT_TRUE(run.exitCode.has_value()) << "the quiet install did not end";
        for (const outcome::DialogSeen& dialog : run.dialogs) {
            ADD_FAILURE() << "dialog " << dialog.caption << ": " << dialog.text;
        }
        return run.code();
    }

    // Install, then No to the control panel question.
    void installFromTheWindow()
    {
        Process process(installer, "");
        HWND window = waitForInstallerWindow(process);
        ASSERT_NE(window, nullptr) << "the installer window was not shown";
        ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
        const InstallWatch watch = watchInstall(process, window, {kConfirmCaption, kErrorCaption});
        ASSERT_NE(watch.question, nullptr) << "the install asked nothing at its end";
        EXPECT_EQ(controlText(watch.question, ui::kDialogTextId), kControlPanelQuestion);
        ASSERT_TRUE(pressButton(watch.question, IDNO));
        EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    }
};

class NoPlayerInstallOn : public NoPlayerInstall, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoPlayerInstallOn, InstallsQuietlyAndFromTheWindowWithoutAnyPlayer)
{
    const winsys_test::PrefixVersion switched(GetParam());
    ASSERT_TRUE(switched.set());
    const no_player::PlayerRemoved noPlayer(system);
    ASSERT_TRUE(noPlayer.absent());

    EXPECT_EQ(runQuiet(installer), 0);
    expectInstalled();
    expectWorkDirectoryRemoved();
    EXPECT_TRUE(noPlayer.absent()) << "a player was registered or its folder made";
    closeReadmeAndUninstall();

    installFromTheWindow();
    expectInstalled();
    expectWorkDirectoryRemoved();
    EXPECT_TRUE(noPlayer.absent()) << "a player was registered or its folder made";
    closeReadmeAndUninstall();
}

INSTANTIATE_TEST_SUITE_P(Windows, NoPlayerInstallOn, ::testing::Values("win98", "winxp"));

// An old player, which a saver needing version 7 would replace or refuse: kept as it is, its
// registration and both of its files.
TEST_F(NoPlayerInstall, LeavesAnOldPlayerUntouched)
{
    const no_player::OldPlayer old(system, fullPath(FLASH_7_0_19));
    ASSERT_TRUE(old.installed());
    EXPECT_EQ(runQuiet(installer), 0);
    expectInstalled();
    EXPECT_TRUE(old.unchanged());
    closeReadmeAndUninstall();
}

// Needing no player contradicts a movie splash and a carried player: refused at start-up, before
// any file is written, with the reason and the code, and nothing left in TEMP.
TEST_F(NoPlayerInstall, ContradictionsAreRefusedBeforeAnythingIsWritten)
{
    const std::string reason = "Vantrel Error: The installer file says that the screen saver needs no Flash Player, "
                               "but it shows a Flash movie or carries the player.";
    const struct {
        const char* name;
        std::function<void(format::PackageTable&)> edit;
        const char* item;
    } cases[] = {
        {"movie.exe", [](format::PackageTable& t) { t.header.mode = 2; }, "Item: flashVersionIndex 2, mode 2"},
        {"reused-movie.exe", [](format::PackageTable& t) { t.header.mode = 3; }, "Item: flashVersionIndex 2, mode 3"},
        {"carried.exe", [](format::PackageTable& t) { t.header.carriesFlash = 1; },
         "Item: flashVersionIndex 2, carriesFlash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = patchedInstaller(c.name, c.edit);
        const outcome::SystemState before = outcome::SystemState::capture(temp, "Coral Aquarium");
        for (const char* arguments : {"/q", ""}) {
            SCOPED_TRACE(arguments);
            const outcome::Run run = outcome::runAnsweringDialogs(program, arguments, 120000);
            ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
            EXPECT_EQ(run.code(), -609) << "a failed start-up is never reported as a success";
            ASSERT_FALSE(run.dialogs.empty()) << "the refusal was not reported";
            EXPECT_EQ(run.dialogs.front().caption, kErrorCaption);
            EXPECT_EQ(run.dialogs.front().text.rfind(reason, 0), 0u) << run.dialogs.front().text;
            EXPECT_NE(run.dialogs.front().text.find(c.item), std::string::npos) << run.dialogs.front().text;
            const outcome::SystemState after = outcome::SystemState::capture(temp, "Coral Aquarium");
            EXPECT_EQ(outcome::differences(before.temp, after.temp), std::vector<std::string>{});
            EXPECT_EQ(outcome::differences(before.system, after.system), std::vector<std::string>{});
            EXPECT_EQ(after.screenSaver, before.screenSaver);
            EXPECT_FALSE(after.uninstallEntry);
        }
    }
}

} // namespace
