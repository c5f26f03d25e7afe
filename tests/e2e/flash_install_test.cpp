// The carried player's installation in a quiet install: the decision by the installed player's
// version, the old player's files removed before the carried setup starts, the setup started
// hidden with "/Q", and for a major update over a player in use, its prompt answered and the
// restart question asked.
#include "driver.h"
#include "forms/installer_window_ids.h"
#include "saver_fixture.h"
#include "winsys_test_support.h"
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <vector>

using namespace driver;
using e2e::systemDir;
using winsys_test::shortPath;
using winsys_test::windowsDir;

namespace {

const char* const kServerKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
constexpr int kMessageBoxTextId = 0xFFFF; // the text of a standard message box
const std::string kRestartQuestion = "The installation was successful. You must restart your computer before the "
                                     "new settings will take effect.\r\n\r\nDo you want to restart your computer now?";

std::string registeredServer()
{
    char value[MAX_PATH] = {};
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, kServerKey, value, &size) != ERROR_SUCCESS) return {};
    return value;
}

void registerServer(const std::string& path)
{
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kServerKey);
    if (!path.empty())
        RegSetValueA(HKEY_CLASSES_ROOT, kServerKey, REG_SZ, path.c_str(), static_cast<DWORD>(path.size()));
}

// The player this machine starts a case with: a stand-in control of some version as Flash.ocx
// (or none), plus an old swflash.ocx; the prefix's own player is put back afterwards.
class InstalledPlayer {
public:
    explicit InstalledPlayer(const char* standIn)
        : dir_(systemDir() + "Macromed\\Flash\\"), savedServer_(registeredServer())
    {
        if (winsys_test::exists(dir_ + "Flash.ocx")) savedControl_ = winsys_test::readFile(dir_ + "Flash.ocx");
        DeleteFileA((dir_ + "Flash.ocx").c_str());
        DeleteFileA((dir_ + "Flash.new").c_str());
        registerServer({});
        if (!standIn) return;
        CopyFileA(fullPath(standIn).c_str(), (dir_ + "Flash.ocx").c_str(), FALSE);
        winsys_test::writeFile(dir_ + "swflash.ocx", "an older control");
        registerServer(dir_ + "Flash.ocx");
    }
    ~InstalledPlayer()
    {
        DeleteFileA((dir_ + "swflash.ocx").c_str());
        DeleteFileA((dir_ + "Flash.new").c_str());
        if (savedControl_) restoreControl();
        registerServer(savedServer_);
    }
    InstalledPlayer(const InstalledPlayer&) = delete;
    InstalledPlayer& operator=(const InstalledPlayer&) = delete;

    const std::string& dir() const { return dir_; }

private:
    // The folder may be gone (a player package's removal takes it); a destructor must not throw.
    void restoreControl() const
    {
        CreateDirectoryA((systemDir() + "Macromed").c_str(), nullptr);
        CreateDirectoryA(dir_.c_str(), nullptr);
        try {
            winsys_test::writeFile(dir_ + "Flash.ocx", *savedControl_);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the prefix's player was not put back: " << error.what();
        }
    }

    std::string dir_;
    std::string savedServer_;
    std::optional<std::string> savedControl_;
};

class ControlInUse {
public:
    explicit ControlInUse(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~ControlInUse()
    {
        if (held()) CloseHandle(handle_);
    }
    ControlInUse(const ControlInUse&) = delete;
    ControlInUse& operator=(const ControlInUse&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

struct PlayerCase {
    const char* label;
    const char* installed;   // stand-in control installed before, or nullptr for no player
    bool controlInUse;       // Flash.ocx held open by another program during the install
    bool setupRuns;          // the carried setup was started
    bool swflashRemains;     // the old swflash.ocx still there afterwards
    bool restartQuestion;
};

class FlashInstall : public e2e::SaverFixture {
protected:
    FlashInstall() : SaverFixture(AQUARIUM_FLASH_EXE) {}

    winsys_test::ScratchDir setupDir;
    const std::string setupLog = setupDir / "setup.log";
    std::optional<winsys_test::ScopedEnv> logEnv;

    void SetUp() override
    {
        SaverFixture::SetUp();
        logEnv.emplace("FLASH_SETUP_LOG", setupLog.c_str());
    }

    std::vector<std::string> setupSteps() const
    {
        std::vector<std::string> steps;
        if (!winsys_test::exists(setupLog)) return steps;
        std::istringstream text(winsys_test::readFile(setupLog));
        for (std::string line; std::getline(text, line);) steps.push_back(line);
        return steps;
    }

    // The setup runs on its own; the installer does not wait for it to end.
    bool waitForSetupStep(const std::string& prefix, Duration timeout) const
    {
        return waitUntil([&] {
            for (const std::string& step : setupSteps())
                if (step.rfind(prefix, 0) == 0) return true;
            return false;
        }, timeout);
    }
};

TEST_F(FlashInstall, DecisionByTheInstalledPlayer)
{
    const PlayerCase cases[] = {
        {"no player: clean install", nullptr, false, true, false, false},
        {"8.0.15: release update", FLASH_8_0_15, false, true, false, false},
        {"8.0.22: up to date", FLASH_8_0_22, false, false, true, false},
        {"7.0.19 in use: major update, restart", FLASH_7_0_19, true, true, false, true},
    };
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteFileA(setupLog.c_str());
        const InstalledPlayer player(c.installed);
        // In use as a loaded control is: readable, but neither deletable nor writable.
        std::optional<ControlInUse> inUse;
        if (c.controlInUse) {
            inUse.emplace(player.dir() + "Flash.ocx");
            ASSERT_TRUE(inUse->held());
        }
        Process process(installer, "/q");
        if (c.restartQuestion) {
            HWND question = waitForWindow(process.id(), "Installation Successful.", 90s);
            ASSERT_NE(question, nullptr) << "no restart question";
            EXPECT_EQ(controlText(question, kMessageBoxTextId), kRestartQuestion);
            EXPECT_TRUE(waitForSetupStep("answered 7", 5s)) << "the player's own prompt was not answered with No";
            ASSERT_TRUE(pressButton(question, IDNO));
        }
        const auto code = process.waitForExit(90s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0u);
        EXPECT_TRUE(fileExists(engine)) << "the saver was not installed";
        if (c.setupRuns) {
            ASSERT_TRUE(waitForSetupStep(c.controlInUse ? "replaced-at-restart" : "installed", 30s));
            EXPECT_EQ(setupSteps().front(), "args /Q");
            EXPECT_EQ(registeredServer(), player.dir() + (c.controlInUse ? "Flash.new" : "Flash.ocx"));
        } else {
            Sleep(1000);
            EXPECT_EQ(setupSteps(), std::vector<std::string>{}) << "the setup ran for an up-to-date player";
        }
        EXPECT_EQ(fileExists(player.dir() + "swflash.ocx"), c.swflashRemains);
        // Without a restart the installer leaves the player's prompt to the user.
        if (!c.restartQuestion && c.setupRuns) {
            HWND prompt = waitForAnyWindow("Macromedia Flash Player 7", 20s);
            ASSERT_NE(prompt, nullptr);
            pressButton(prompt, IDYES);
            EXPECT_TRUE(waitForSetupStep("answered 6", 10s));
        }
    }
}

const std::string kWindowCaption = "Install Screen Saver: Coral Aquarium";
constexpr const char* kSessionManager = "System\\CurrentControlSet\\Control\\Session Manager";

// The deletions the prefix will carry out at its next start: the NT family's pending renames
// (pairs of path and target, an empty target deleting), as raw text.
std::string pendingRenames()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::vector<char> data(65536);
    DWORD size = static_cast<DWORD>(data.size());
    const LONG status =
        RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(data.data(), size) : std::string();
}

void clearPendingRenames()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "PendingFileRenameOperations");
        RegCloseKey(key);
    }
}

// The installer ends while the setup it started from its work directory still runs: everything
// else in the work directory goes at once, and the setup's file and the directory are marked for
// deletion at the next start of Windows, where the running version keeps such marks. Another
// installer's work directory, in use meanwhile, is not touched.
TEST_F(FlashInstall, WorkDirectoryOfASetupStillRunningGoesAtRestart)
{
    const winsys_test::ScopedEnv slowSetup("FLASH_SETUP_DELAY_MS", "25000");
    const winsys_test::ScopedEnv noPrompt("FLASH_SETUP_NO_PROMPT", "1");
    const winsys_test::ScopedEnv holdImage("FLASH_SETUP_HOLD_IMAGE", "1");
    for (const std::string version : {"winxp", "win98"}) {
        SCOPED_TRACE(version);
        const InstalledPlayer none(nullptr);
        DeleteFileA(setupLog.c_str());
        clearPendingRenames();
        const std::string wininit = windowsDir() + "wininit.ini";
        DeleteFileA(wininit.c_str());
        const std::set<std::string> before = e2e::workDirs(temp);
        // Another installer, waiting at its window with its own work directory.
        Process other(installer);
        ASSERT_NE(waitForWindowWithControl(other.id(), kWindowCaption, installer_window::kInstallButtonId, 60s), nullptr);
        std::set<std::string> otherDirs = e2e::workDirs(temp);
        ASSERT_EQ(otherDirs.size(), before.size() + 1);
        std::string otherDir;
        for (const std::string& dir : otherDirs)
            if (!before.contains(dir)) otherDir = temp + "\\" + dir + "\\";
        const std::vector<std::string> otherFiles = listNames(otherDir + "*");

        std::string workDir;
        {
            const winsys_test::PrefixVersion switched(version);
            Process process(installer, "/q");
            ASSERT_TRUE(waitForSetupStep("args /Q", 60s)) << "the carried setup did not start";
            const auto code = process.waitForExit(90s);
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, 0u);
        }
        for (const std::string& dir : e2e::workDirs(temp))
            if (!otherDirs.contains(dir)) workDir = temp + "\\" + dir + "\\";
        ASSERT_FALSE(workDir.empty()) << "the work directory went although its setup still runs";
        EXPECT_EQ(listNames(workDir + "*.*"), (std::vector<std::string>{".", "..", "flashax7.exe"}))
            << "only the running setup stays";
        const std::string setup = workDir + "flashax7.exe";
        if (version == "win98") {
            const std::string text = winsys_test::readFile(wininit);
            const std::size_t file = text.find("NUL=" + shortPath(setup) + "\r\n");
            const std::string dir = shortPath(workDir);
            const std::size_t folder = text.find("NUL=" + dir.substr(0, dir.size() - 1) + "\r\n");
            EXPECT_EQ(text.rfind("[rename]\r\n", 0), 0u) << text;
            EXPECT_NE(file, std::string::npos) << text;
            EXPECT_NE(folder, std::string::npos) << text;
            EXPECT_LT(file, folder) << "the directory must go after what it holds";
        } else {
            const std::string renames = pendingRenames();
            const std::string nul(1, '\0');
            const std::size_t file = renames.find("\\??\\" + setup + nul + nul);
            const std::size_t folder = renames.find("\\??\\" + workDir.substr(0, workDir.size() - 1) + nul + nul);
            EXPECT_NE(file, std::string::npos);
            EXPECT_NE(folder, std::string::npos);
            EXPECT_LT(file, folder) << "the directory must go after what it holds";
        }
        EXPECT_GT(otherFiles.size(), 2u);
        EXPECT_EQ(listNames(otherDir + "*"), otherFiles) << "another installer's work directory was touched";

        // The setup ends on its own; what it left goes, and so do the marks, before the next case.
        EXPECT_TRUE(waitForSetupStep("installed", 60s));
        EXPECT_TRUE(waitUntil([&] { return DeleteFileA(setup.c_str()) != 0; }, 30s)) << "the setup did not end";
        RemoveDirectoryA(workDir.c_str());
        clearPendingRenames();
        DeleteFileA(wininit.c_str());
        HWND otherWindow = waitForWindowWithControl(other.id(), kWindowCaption, installer_window::kInstallButtonId, 5s);
        if (otherWindow) closeWindow(otherWindow);
        EXPECT_TRUE(other.waitForExit(30s).has_value());
        closeReadmeAndUninstall();
    }
}

// A carried Windows Installer package is opened through the shell with "/Q" too: the prefix's
// Windows Installer installs and registers the player while the installer goes on.
TEST_F(FlashInstall, PlayerPackageThroughWindowsInstaller)
{
    const InstalledPlayer none(nullptr);
    Process process(fullPath(AQUARIUM_FLASH_MSI_EXE), "/q");
    const auto code = process.waitForExit(120s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(fileExists(engine)) << "the saver was not installed";
    const std::string control = none.dir() + "Flash.ocx";
    EXPECT_TRUE(waitUntil([&] { return fileExists(control) && registeredServer() == control; }, 60s))
        << "the player package did not install and register the control";
    // Taken out again through the Windows Installer, so the next run installs afresh.
    Process remove(systemDir() + "msiexec.exe", "/x \"" + fullPath(FLASH_MSI) + "\" /qn");
    EXPECT_TRUE(remove.waitForExit(120s).has_value());
}

} // namespace
