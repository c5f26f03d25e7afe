// The carried player's installation in a quiet install: the decision by the installed player's
// version, the old player's files removed before the carried setup starts, the setup started
// hidden with "/Q", and for a major update over a player in use, its prompt answered and the
// restart question asked.
#include "driver.h"
#include "saver_fixture.h"
#include "winsys_test_support.h"
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

using namespace driver;
using e2e::systemDir;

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
