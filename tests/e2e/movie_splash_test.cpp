// The movie splash end to end: the stand-in player embedded in the installer window playing the
// package's movie, its menu kept away from right clicks and the movie stopped when the window
// closes; and a movie that cannot be played, which installs at once without the window.
#include "installer_window_fixture.h"
#include "patched_installer.h"
#include "winsys_test_support.h"

#include <sstream>

using namespace window_e2e;

namespace {

const COLORREF kMovieBackground = RGB(0xFF, 0x7F, 0x50); // the test movie's SetBackgroundColor
constexpr int kPreparingLabelId = 1001;
const std::string kInstalled = "Installation Successful.";

// The calls the stand-in player received in the installer's process (FLASH_STAND_IN_LOG, which
// the installer inherits).
class PlayerLog {
public:
    PlayerLog() : env_("FLASH_STAND_IN_LOG", path().c_str()) {}

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        if (!winsys_test::exists(path())) return result;
        std::istringstream text(winsys_test::readFile(path()));
        for (std::string line; std::getline(text, line);) result.push_back(line);
        return result;
    }
    int count(const std::string& line) const
    {
        const auto all = lines();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
    int countStarting(const std::string& prefix) const
    {
        const auto all = lines();
        return static_cast<int>(std::count_if(all.begin(), all.end(),
            [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

private:
    std::string path() const { return dir_ / "player.log"; }

    winsys_test::ScratchDir dir_;
    winsys_test::ScopedEnv env_;
};

class MovieSplash : public InstallerWindow {
protected:
    MovieSplash() : InstallerWindow(AQUARIUM_MOVIE_EXE) {}

    // The picture package made a movie package: its JPEG is then the movie the player is given.
    std::string pictureAsMovie(const std::string& name, const std::function<void(format::PackageTable&)>& edit)
    {
        const std::string path = temp + "\\" + name;
        EXPECT_TRUE(e2e::writePatchedInstaller(fullPath(AQUARIUM_EXE), path, [&](format::PackageTable& table) {
            table.header.mode = 2;
            edit(table);
        }));
        scratch.push_back(path);
        return path;
    }
};

// A visible window of the process with the installer's Install button: the installer window shown.
bool installerWindowShown(DWORD processId)
{
    HWND window = waitForWindowWithControl(processId, kCaption, ids::kInstallButtonId, 0ms);
    return window && IsWindowVisible(window);
}

TEST_F(MovieSplash, PlaysInTheWindowWithoutItsMenuAndStopsWhenTheWindowCloses)
{
    const PlayerLog log;
    Process process(installer);
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    HWND panel = findControl(window, ids::kMoviePanelId);
    ASSERT_TRUE(panel && IsWindowVisible(panel));
    RECT area {};
    GetClientRect(panel, &area);
    COLORREF seen = 0;
    EXPECT_TRUE(waitUntil([&] { return similar(seen = screenColour(panel, area.right / 2, area.bottom / 2), kMovieBackground); }, 10s))
        << "the movie area shows " << hex(seen);
    EXPECT_EQ(log.count("put Menu 0"), 1);
    EXPECT_EQ(log.count("call SetVariable Align AlClient"), 1);
    EXPECT_EQ(log.countStarting("put Movie "), 1);
    EXPECT_EQ(log.count("call Play"), 1);
    EXPECT_EQ(log.count("movie background FF7F50"), 1);

    // The player's own window: a right click never reaches it, though a message sent past the
    // application's queue does, so the check would see one.
    HWND player = GetWindow(panel, GW_CHILD);
    ASSERT_NE(player, nullptr) << "the player has no window in the movie area";
    PostMessageA(player, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageA(player, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_FALSE(waitUntil([&] { return log.countStarting("right button") > 0; }, 1500ms)) << "a right click reached the movie";
    SendMessageA(player, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(log.count("right button"), 1) << "the check cannot see a right click, or the player's menu is on";

    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    const InstallWatch watch = watchInstall(process, window, {kConfirmCaption});
    ASSERT_NE(watch.question, nullptr) << ::testing::PrintToString(watch.statuses);
    ASSERT_TRUE(pressButton(watch.question, IDNO));
    EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    expectInstalled();
    EXPECT_EQ(log.count("call StopPlay"), 1) << "the movie was not stopped when the window closed";
    EXPECT_EQ(log.count("close"), 1);
    expectWorkDirectoryRemoved();
}

// A splash that the player cannot play installs at once, reporting in the preparing window
// under the installer's caption; the installer window is never shown. A successful install
// offers the control panel; a failed one is reported and its code is the exit code.
TEST_F(MovieSplash, MovieThatCannotPlayInstallsWithoutTheWindow)
{
    struct Case {
        const char* name;
        std::function<std::string()> program;
        std::string status;       // the preparing window's at the end
        std::string dialog;       // the caption of the dialog that ends the run
        DWORD exitCode;
        bool installed;
    };
    const Case cases[] = {
        {"a picture where the movie should be (-404)",
         [&] { return pictureAsMovie("picture-movie.exe", [](format::PackageTable&) {}); },
         kInstalled, kConfirmCaption, 0, true},
        {"the install fails (-13)",
         [&] { return pictureAsMovie("short-engine.exe", [](format::PackageTable& table) {
             table.entries[format::index(format::Slot::engine)].expandedSize += 10;
         }); },
         "Install failed. Error: -13", kErrorCaption, static_cast<DWORD>(-13), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerLog log;
        Process process(c.program());
        bool windowSeen = false;
        HWND dialog = nullptr;
        waitUntil([&] {
            windowSeen |= installerWindowShown(process.id());
            dialog = waitForWindow(process.id(), c.dialog, 0ms);
            return dialog != nullptr || !process.running();
        }, 90s);
        ASSERT_NE(dialog, nullptr) << "no " << c.dialog << " dialog";
        HWND preparing = waitForWindowWithControl(process.id(), kCaption, kPreparingLabelId, 5s);
        ASSERT_NE(preparing, nullptr) << "the preparing window does not carry the installer's caption";
        EXPECT_TRUE(IsWindowVisible(preparing));
        EXPECT_EQ(controlText(preparing, kPreparingLabelId), c.status);
        ASSERT_TRUE(pressButton(dialog, c.dialog == kErrorCaption ? IDABORT : IDNO));
        EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(c.exitCode));
        EXPECT_FALSE(windowSeen) << "the installer window was shown";
        EXPECT_EQ(log.count("site"), 0) << "a player was embedded for a movie that cannot play";
        if (c.installed) {
            expectInstalled();
            closeReadmeAndUninstall();
        } else {
            expectNothingInstalled();
        }
        expectWorkDirectoryRemoved();
    }
}

} // namespace
