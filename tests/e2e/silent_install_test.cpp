// Unattended installs as deployment tools run them: "/silent" with "/log=PATH" on the shipped
// installer, in a 32-bit prefix at Windows XP and in a 64-bit prefix at Windows 10. A watcher looks
// for any visible window of the installer all through each run; every run has a time limit; the
// exit code, the system and the log are checked from outside.
#include "control_panel.h"
#include "driver.h"
#include "forms/installer_window_ids.h"
#include "install_outcome.h"
#include "no_player.h"
#include "saver_fixture.h"
#include "ui/message_dialog.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace driver;
using e2e::kReadmeWindow;
using e2e::kUninstallKey;
using e2e::profileValue;
using winsys_test::registryString;
using winsys_test::shortPath;

namespace {

const std::string kScratch = "C:\\e2e-silent\\";
const std::string kFlashRequired = "This screen saver requires the latest Macromedia Flash Player for Internet "
                                   "Explorer.\r\n\r\nPlease download the free player from www.macromedia.com and "
                                   "retry this installation.";
const std::string kRestartQuestion = "The installation was successful. You must restart your computer before the "
                                     "new settings will take effect.\r\n\r\nDo you want to restart your computer now?";
const char* const kServerKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";

bool on64BitWindows()
{
    char buffer[MAX_PATH] = {};
    return GetSystemWow64DirectoryA(buffer, MAX_PATH) != 0;
}

// The system directory as the installer names it in what it records: SysWOW64 on 64-bit Windows,
// where this program's "system32" is redirected to it.
std::string recordedSystemDir()
{
    char buffer[MAX_PATH] = {};
    const UINT length = GetSystemWow64DirectoryA(buffer, MAX_PATH);
    return length != 0 && length < MAX_PATH ? std::string(buffer, length) + "\\" : e2e::systemDir();
}

// Each prefix at the Windows version it stands for.
const char* windowsVersion()
{
    return on64BitWindows() ? "win10" : "winxp";
}

// Polls the visible top-level windows of one process from start until stop, and keeps every title
// it saw (a window without a title shows as its class name).
class WindowWatcher {
public:
    explicit WindowWatcher(DWORD processId) : processId_(processId), thread_([this] { watch(); }) {}
    ~WindowWatcher() { stop(); }
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

    std::set<std::string> stop()
    {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    static BOOL CALLBACK visit(HWND window, LPARAM param)
    {
        auto* self = reinterpret_cast<WindowWatcher*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == self->processId_ && IsWindowVisible(window)) {
            char text[256] = {};
            if (GetWindowTextA(window, text, sizeof text) == 0) {
                GetClassNameA(window, text, sizeof text);
            }
            const std::lock_guard<std::mutex> lock(self->mutex_);
            self->seen_.insert(text);
        }
        return TRUE;
    }

    void watch()
    {
        while (running_) {
            EnumWindows(visit, reinterpret_cast<LPARAM>(this));
            Sleep(5);
        }
    }

    const DWORD processId_;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::set<std::string> seen_;
    std::thread thread_;
};

// A window of this test program that is asked whether the session may end, as every window of the
// prefix is when Windows restarts; it refuses, and remembers that it was asked.
class RestartSentinel {
public:
    RestartSentinel() : thread_([this] { run(); })
    {
        waitUntil([this] { return window_.load() != nullptr; }, 10s);
    }
    ~RestartSentinel()
    {
        if (HWND window = window_.load()) {
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        thread_.join();
    }
    RestartSentinel(const RestartSentinel&) = delete;
    RestartSentinel& operator=(const RestartSentinel&) = delete;

    bool ready() const { return window_.load() != nullptr; }
    bool asked() const { return asked_.load(); }

private:
    static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        auto* self = reinterpret_cast<RestartSentinel*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        switch (msg) {
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            if (self) self->asked_ = true;
            return FALSE;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, msg, wp, lp);
        }
    }

    void run()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SilentInstallRestartSentinel";
        RegisterClassA(&wc);
        HWND window = CreateWindowExA(0, wc.lpszClassName, "restart sentinel", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                      nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = window;
        MSG msg;
        while (window && GetMessageA(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageA(&msg);
        }
    }

    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> asked_{false};
    std::thread thread_;
};

// A player 7.0 r19 in use (a browser holds its control) in place of the prefix's own: the carried
// setup's major update then replaces it only at the next restart.
class PlayerInUse {
public:
    explicit PlayerInUse(const std::string& systemDir) : dir_(systemDir + "Macromed\\Flash\\")
    {
        char value[MAX_PATH] = {};
        LONG size = sizeof value;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, kServerKey, value, &size) == ERROR_SUCCESS) savedServer_ = value;
        savedControl_ = winsys_test::readFile(dir_ + "Flash.ocx");
        CopyFileA(fullPath(FLASH_7_0_19).c_str(), (dir_ + "Flash.ocx").c_str(), FALSE);
        winsys_test::writeFile(dir_ + "swflash.ocx", "an older control");
        const std::string server = dir_ + "Flash.ocx";
        RegSetValueA(HKEY_CLASSES_ROOT, kServerKey, REG_SZ, server.c_str(), static_cast<DWORD>(server.size()));
        held_ = CreateFileA(server.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~PlayerInUse()
    {
        if (held()) CloseHandle(held_);
        DeleteFileA((dir_ + "swflash.ocx").c_str());
        DeleteFileA((dir_ + "Flash.new").c_str());
        winsys_test::writeFile(dir_ + "Flash.ocx", savedControl_);
        RegSetValueA(HKEY_CLASSES_ROOT, kServerKey, REG_SZ, savedServer_.c_str(),
                     static_cast<DWORD>(savedServer_.size()));
    }
    PlayerInUse(const PlayerInUse&) = delete;
    PlayerInUse& operator=(const PlayerInUse&) = delete;

    bool held() const { return held_ != INVALID_HANDLE_VALUE; }

private:
    std::string dir_;
    std::string savedServer_;
    std::string savedControl_;
    HANDLE held_ = INVALID_HANDLE_VALUE;
};

struct SilentRun {
    std::optional<DWORD> exitCode; // nothing when the run did not end in time
    std::set<std::string> windows; // every visible window of the installer seen during the run
    std::chrono::milliseconds took{};
    std::int32_t code() const { return static_cast<std::int32_t>(exitCode.value_or(0xDEADBEEF)); }
};

class SilentInstall : public e2e::SaverFixture {
protected:
    SilentInstall() : SaverFixture(AQUARIUM_EXE) {}

    const std::string log = kScratch + "logs\\install.log";
    const std::string recordedEngine = recordedSystemDir() + "Coral Aquarium.scr";
    const std::string recordedDataDir = recordedSystemDir() + "Coral Aquarium dir\\";
    std::optional<winsys_test::PrefixVersion> version;

    void SetUp() override
    {
        SaverFixture::SetUp();
        winsys_test::removeTree(kScratch);
        CreateDirectoryA(kScratch.c_str(), nullptr);
        CreateDirectoryA((kScratch + "logs").c_str(), nullptr);
        version.emplace(windowsVersion());
        ASSERT_TRUE(version->set());
    }

    void TearDown() override
    {
        version.reset();
        // No readme was opened, so there is none to wait for.
        closeWindowsTitled(kReadmeWindow);
        removeInstalledSaver();
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile.c_str(), "system.ini");
        winsys_test::removeTree(kScratch);
    }

    SilentRun runSilent(const std::string& program, const std::string& arguments, Duration limit = 180s)
    {
        const auto start = std::chrono::steady_clock::now();
        Process process(program, arguments);
        WindowWatcher watcher(process.id());
        SilentRun run;
        run.exitCode = process.waitForExit(limit);
        run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (!run.exitCode) {
            ADD_FAILURE() << "the silent install did not end within its time limit";
            process.kill();
        }
        run.windows = watcher.stop();
        EXPECT_EQ(run.windows, std::set<std::string>{}) << "the installer showed a window";
        return run;
    }

    std::string logText() const { return winsys_test::readFile(log); }

    void expectInstalled()
    {
        EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
        EXPECT_TRUE(fileExists(dataDir + "readme.txt"));
        EXPECT_EQ(profileValue(), shortPath(recordedEngine));
        EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"), recordedEngine + " /u");
    }

    void expectNothingInstalled()
    {
        EXPECT_FALSE(fileExists(engine));
        EXPECT_FALSE(directoryExists(dataDir));
        EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), "<missing>");
        EXPECT_EQ(profileValue(), savedProfile);
    }

    // A changed copy of the test installer in the scratch folder.
    std::string changedInstaller(const std::string& name, const std::function<void(outcome::InstallerImage&)>& edit,
                                 outcome::InstallerImage::Checksum checksum)
    {
        outcome::InstallerImage image(installer);
        edit(image);
        const std::string path = kScratch + name;
        image.save(path, checksum);
        return path;
    }
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The last line of the log, without its time.
std::string lastLogEntry(const std::string& text)
{
    std::string body = text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    const std::size_t start = body.rfind('\n');
    const std::string line = body.substr(start == std::string::npos ? 0 : start + 1);
    const std::size_t time = line.find(' ', line.find(' ') + 1); // "YYYY-MM-DD hh:mm:ss.mmm "
    return time == std::string::npos ? line : line.substr(time + 1);
}

TEST_F(SilentInstall, InstallsWithoutAWindowAndLogsEveryStep)
{
    // An earlier run's lines stay: the log is appended to.
    winsys_test::writeFile(log, "an earlier run\r\n");
    RestartSentinel sentinel;
    ASSERT_TRUE(sentinel.ready());

    // Either case, anywhere on the command line, a log path with a space.
    const std::string spaced = kScratch + "logs\\deploy log.txt";
    const SilentRun run = runSilent(installer, "/LOG=\"" + log + "\" /SILENT");
    EXPECT_EQ(run.code(), 0);
    expectInstalled();
    expectWorkDirectoryRemoved();

    const std::string text = logText();
    EXPECT_EQ(text.rfind("an earlier run\r\n", 0), 0u) << text;
    const std::string expected[] = {
        "installer: 1.0.0.0",
        std::string("Windows: ") + (on64BitWindows() ? "10.0." : "5.1."),
        on64BitWindows() ? "NT family, 64-bit\r\n" : "NT family, Service Pack 3, 32-bit\r\n",
        "command line: ",
        "/SILENT",
        "step work folder: ok",
        "step package table: ok",
        "step player check: ok",
        "step saver target: ok",
        "step install files: ok",
        "step data file members: ok",
        "step activation: ok",
        "step uninstall entry: ok",
        "file written: " + recordedEngine + "\r\n",
        "file written: " + recordedDataDir + "pics\\fish.txt\r\n",
        "file written: " + recordedDataDir + "readme.txt\r\n",
        "setting written: system.ini [boot] SCRNSAVE.EXE=" + shortPath(recordedEngine) + "\r\n",
        "registry value written: HKLM\\" + std::string(kUninstallKey) + " UninstallString=" + recordedEngine +
            " /u\r\n",
    };
    for (const std::string& part : expected) {
        EXPECT_TRUE(contains(text, part)) << "missing from the log: " << part << "\n" << text;
    }
    EXPECT_FALSE(contains(text, "message")) << "a successful install has nothing to tell";
    EXPECT_FALSE(contains(text, "readme opened"));
    EXPECT_EQ(lastLogEntry(text), "exit code: 0");

    // Nothing was opened for a user who is not there, and nothing restarted.
    EXPECT_EQ(waitForAnyWindow(kReadmeWindow, 5s), nullptr) << "the readme was opened";
    EXPECT_FALSE(sentinel.asked());

    // A second run with the other spelling logs to another file: each run's log is its own.
    removeInstalledSaver();
    EXPECT_EQ(runSilent(installer, "/silent /log=\"" + spaced + "\"").code(), 0);
    EXPECT_EQ(lastLogEntry(winsys_test::readFile(spaced)), "exit code: 0");
    EXPECT_EQ(winsys_test::readFile(log), text) << "another run's log was written to";
}

TEST_F(SilentInstall, DamagedInstallerFailsWithItsCodeAndTheMessageInTheLog)
{
    const std::string program = changedInstaller(
        "changed.exe", [](outcome::InstallerImage& image) { image.bytes().at(1000) ^= 0x10; },
        outcome::InstallerImage::Checksum::keep);
    const SilentRun run = runSilent(program, "/silent /log=" + log);
    EXPECT_EQ(run.code(), -608);
    expectNothingInstalled();
    expectWorkDirectoryRemoved();

    const std::string text = logText();
    EXPECT_TRUE(contains(text, "message not shown (Error):\r\nVantrel Error: The installer file is damaged: its "
                               "contents do not match the checksum recorded when it was made.\r\n\r\nFile: " +
                                   program + "\r\n\r\nNothing was installed. Please get a new copy of the installer.\r\n"))
        << text;
    EXPECT_TRUE(contains(text, "message not shown (Error):\r\nInstaller file is corrupted. Vantrel Error: -608. \r\n"))
        << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: -608");
}

// A name that would leave its folder is refused before anything of it is written.
TEST_F(SilentInstall, HostilePackageIsRefusedWithItsCode)
{
    const std::string escaped = winsys_test::windowsDir() + "escaped-member.txt";
    const std::string program = changedInstaller(
        "hostile.exe",
        [](outcome::InstallerImage& image) {
            image.editMember(2, [](format::DataFileIndexRecord& r) {
                format::setMemberName(r, "..\\..\\escaped-member.txt");
            });
        },
        outcome::InstallerImage::Checksum::reseal);
    const SilentRun run = runSilent(program, "/silent /log=" + log);
    EXPECT_EQ(run.code(), -601);
    EXPECT_FALSE(fileExists(escaped)) << "written outside its folder";
    DeleteFileA(escaped.c_str());
    expectNothingInstalled();
    expectWorkDirectoryRemoved();

    const std::string text = logText();
    EXPECT_TRUE(contains(text, "step data file members: -601")) << text;
    EXPECT_TRUE(contains(text, "message not shown (Error):\r\n")) << text;
    EXPECT_TRUE(contains(text, "taking the install back")) << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: -601");
}

// Without a player and without one to install, the run waits for the player's detection only,
// then ends with the code deployment tools see; the message that /q would show is in the log.
TEST_F(SilentInstall, NoPlayerAndNoneCarriedEndsWithItsCode)
{
    const no_player::PlayerRemoved noPlayer(system);
    ASSERT_TRUE(noPlayer.absent());
    const SilentRun run = runSilent(installer, "/silent /log=" + log);
    EXPECT_EQ(run.code(), -402);
    // Twenty attempts half a second apart to create the player's control.
    EXPECT_GE(run.took, std::chrono::milliseconds(10000)) << "ended before the detection's wait";
    expectNothingInstalled();
    expectWorkDirectoryRemoved();

    const std::string text = logText();
    EXPECT_TRUE(contains(text, "step player check: -402")) << text;
    EXPECT_TRUE(contains(text, "message not shown (Information):\r\n" + kFlashRequired + "\r\n")) << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: -402");
}

// The carried player's major update over a player in use needs a restart: the install ends with
// 3010, the restart question goes to the log, and the session is never asked to end.
TEST_F(SilentInstall, PlayerUpdateNeedingARestartEndsWith3010AndNoRestart)
{
    winsys_test::ScratchDir setupDir;
    const std::string setupLog = setupDir / "setup.log";
    const winsys_test::ScopedEnv setupLogEnv("FLASH_SETUP_LOG", setupLog.c_str());
    const PlayerInUse player(system);
    ASSERT_TRUE(player.held());
    RestartSentinel sentinel;
    ASSERT_TRUE(sentinel.ready());

    const SilentRun run = runSilent(fullPath(AQUARIUM_FLASH_EXE), "/silent /log=" + log);
    EXPECT_EQ(run.code(), 3010);
    expectInstalled();

    // The setup's own restart prompt was answered No; it finishes replacing the control at restart.
    EXPECT_TRUE(waitUntil([&] { return contains(winsys_test::readFile(setupLog), "replaced-at-restart"); }, 60s))
        << winsys_test::readFile(setupLog);
    EXPECT_TRUE(contains(winsys_test::readFile(setupLog), "answered 7")) << winsys_test::readFile(setupLog);
    EXPECT_FALSE(sentinel.asked()) << "Windows was asked to restart";

    const std::string text = logText();
    EXPECT_TRUE(contains(text, "message not shown (Installation Successful.):\r\n" + kRestartQuestion + "\r\n")) << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: 3010");
}

// A package whose header asks for a quiet install and offers Display Properties opens it after
// the install (the quiet suite shows the stand-in opening); under "/silent" it never opens.
TEST_F(SilentInstall, DisplayPropertiesIsNeverOpened)
{
    const DeskCplStandIn standIn(DESK_CPL_STAND_IN);
    ASSERT_TRUE(standIn.installed());
    const std::string program = patchedInstaller("mode4.exe", [](format::PackageTable& table) {
        table.header.mode = 4;
        table.header.offerDisplayProperties = 1;
    });
    EXPECT_EQ(runSilent(program, "/silent").code(), 0);
    expectInstalled();
    for (const char* title : {kDisplayPropertiesTitle, kScreenSaverSettingsTitle}) {
        HWND window = waitForDisplayProperties(5s, title);
        const OpenedWindow opened(window);
        EXPECT_EQ(window, nullptr) << title << " was opened";
    }
}

// "/q" stays as it was: its messages are shown (answered here), and a log records them as shown.
TEST_F(SilentInstall, QuietRunLogsTheMessagesItShows)
{
    const std::string program = changedInstaller(
        "changed.exe", [](outcome::InstallerImage& image) { image.bytes().at(1000) ^= 0x10; },
        outcome::InstallerImage::Checksum::keep);
    const outcome::Run run = outcome::runAnsweringDialogs(program, "/q /log=" + log);
    ASSERT_TRUE(run.exitCode.has_value()) << "the quiet install did not end";
    EXPECT_EQ(run.code(), -608);
    ASSERT_EQ(run.dialogs.size(), 2u);
    EXPECT_EQ(run.dialogs[1].text, "Installer file is corrupted. Vantrel Error: -608. ");
    const std::string text = logText();
    EXPECT_TRUE(contains(text, "message shown (Error):\r\nInstaller file is corrupted. Vantrel Error: -608. \r\n"))
        << text;
    EXPECT_FALSE(contains(text, "message not shown")) << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: -608");
}

// A windowed run with a log: its window and its question as ever, the question logged as shown.
TEST_F(SilentInstall, WindowedRunLogsTheQuestionItAsks)
{
    Process process(installer, "/log=" + log);
    HWND window = waitForWindowWithControl(process.id(), "Install Screen Saver: Coral Aquarium",
                                           installer_window::kInstallButtonId, 60s);
    ASSERT_NE(window, nullptr) << "the installer window was not shown";
    ASSERT_TRUE(pressButton(window, installer_window::kInstallButtonId));
    HWND question = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::confirmation), 60s);
    ASSERT_NE(question, nullptr) << "no question at the install's end";
    const std::string asked = controlText(question, ui::kDialogTextId);
    EXPECT_NE(asked, "");
    ASSERT_TRUE(pressButton(question, IDNO));
    EXPECT_EQ(process.waitForExit(60s), std::optional<DWORD>(0));
    expectInstalled();
    EXPECT_NE(waitForAnyWindow(kReadmeWindow, 60s), nullptr) << "a windowed install opens its readme";
    closeWindowsTitled(kReadmeWindow);

    const std::string text = logText();
    EXPECT_TRUE(contains(text, "message shown (Confirm):\r\n" + asked + "\r\n")) << text;
    EXPECT_TRUE(contains(text, "readme opened: " + recordedDataDir + "readme.txt\r\n")) << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: 0");
}

// A log that cannot be written changes nothing: the install succeeds, a missing folder is not made,
// and a folder named as the log stays as it was.
TEST_F(SilentInstall, UnwritableLogLeavesTheInstallUnaffected)
{
    const std::string missing = kScratch + "missing\\";
    winsys_test::writeFile(kScratch + "logs\\kept.txt", "kept");
    const struct {
        const char* label;
        std::string path;
    } cases[] = {{"in a missing folder", missing + "install.log"}, {"naming a folder", kScratch + "logs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        removeInstalledSaver();
        const SilentRun run = runSilent(installer, "/silent /log=" + c.path);
        EXPECT_EQ(run.code(), 0);
        expectInstalled();
        expectWorkDirectoryRemoved();
    }
    EXPECT_FALSE(directoryExists(missing)) << "the log's folder was made";
    std::set<std::string> names;
    for (const std::string& name : listNames(kScratch + "logs\\*")) {
        if (name != "." && name != "..") names.insert(name);
    }
    EXPECT_EQ(names, std::set<std::string>{"kept.txt"});
    EXPECT_EQ(winsys_test::readFile(kScratch + "logs\\kept.txt"), "kept");
}

} // namespace
