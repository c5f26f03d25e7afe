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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <regex>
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
// it saw (a window without a title shows as its class name). Without a process, it keeps the
// windows of every other process that were not visible when it started (a crash dialog is
// another process's window).
class WindowWatcher {
public:
    explicit WindowWatcher(std::optional<DWORD> processId) : processId_(processId)
    {
        if (!processId_) EnumWindows(remember, reinterpret_cast<LPARAM>(this));
        thread_ = std::thread([this] { watch(); });
    }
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
    static BOOL CALLBACK remember(HWND window, LPARAM param)
    {
        if (IsWindowVisible(window)) reinterpret_cast<WindowWatcher*>(param)->before_.insert(window);
        return TRUE;
    }

    bool watched(HWND window, DWORD owner) const
    {
        if (processId_) return owner == *processId_;
        return owner != GetCurrentProcessId() && before_.count(window) == 0;
    }

    static BOOL CALLBACK visit(HWND window, LPARAM param)
    {
        auto* self = reinterpret_cast<WindowWatcher*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (self->watched(window, owner) && IsWindowVisible(window)) {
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

    const std::optional<DWORD> processId_;
    std::set<HWND> before_;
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
    DWORD processId = 0;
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

    // Whose windows a run must not show: the installer's, or (where a crash would show the
    // system's dialog) any process's new one.
    enum class Watch { installer, everyProcess };

    SilentRun runSilent(const std::string& program, const std::string& arguments, Duration limit = 180s,
                        Watch watch = Watch::installer)
    {
        const auto start = std::chrono::steady_clock::now();
        std::optional<WindowWatcher> everyProcess;
        if (watch == Watch::everyProcess) everyProcess.emplace(std::nullopt);
        Process process(program, arguments);
        std::optional<WindowWatcher> installerOnly;
        if (watch == Watch::installer) installerOnly.emplace(process.id());
        WindowWatcher& watcher = everyProcess ? *everyProcess : *installerOnly;
        SilentRun run;
        run.processId = process.id();
        run.exitCode = process.waitForExit(limit);
        run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (!run.exitCode) {
            ADD_FAILURE() << "the silent install did not end within its time limit";
            process.kill();
        }
        run.windows = watcher.stop();
        EXPECT_EQ(run.windows, std::set<std::string>{}) << "a window was shown during the run";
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

// One line of the log: "YYYY-MM-DD hh:mm:ss.mmm [run id] event".
struct LogLine {
    DWORD runId = 0;
    std::string event;
};

std::optional<LogLine> parseLogLine(const std::string& line)
{
    static const std::regex format(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(\d+)\] (.+))");
    std::smatch match;
    if (!std::regex_match(line, match, format)) return std::nullopt;
    return LogLine{static_cast<DWORD>(std::stoul(match[1])), match[2]};
}

// The log's lines after skip of them, each of which must be in the format above.
std::vector<LogLine> logLines(const std::string& text, std::size_t skip = 0)
{
    std::vector<LogLine> lines;
    std::size_t at = 0;
    for (std::size_t index = 0; at < text.size(); ++index) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        if (index < skip) continue;
        const auto parsed = parseLogLine(line);
        EXPECT_TRUE(parsed) << "not a log line: " << line;
        if (parsed) lines.push_back(*parsed);
    }
    return lines;
}

// The last line of the log, without its time and run id.
std::string lastLogEntry(const std::string& text)
{
    std::string body = text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    const std::size_t start = body.rfind('\n');
    const auto line = parseLogLine(body.substr(start == std::string::npos ? 0 : start + 1));
    return line ? line->event : "<not a log line>";
}

// A text as a message line shows it: backslashes doubled, line breaks as "\n".
std::string escapedMessage(const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\') {
            out += "\\\\";
        } else if (text.compare(at, 2, "\r\n") == 0) {
            out += "\\n";
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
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
        "registry value written: HKLM\\" + std::string(kUninstallKey) + (on64BitWindows() ? " [32-bit view]" : "") +
            " UninstallString=" + recordedEngine + " /u\r\n",
        "installer file: " + installer + "\r\n",
        "account: ",
        "elevated: ",
        "work folder removed: ",
    };
    for (const std::string& part : expected) {
        EXPECT_TRUE(contains(text, part)) << "missing from the log: " << part << "\n" << text;
    }
    EXPECT_FALSE(contains(text, "message")) << "a successful install has nothing to tell";
    EXPECT_FALSE(contains(text, "readme opened"));
    EXPECT_EQ(lastLogEntry(text), "exit code: 0");
    // Every line of this run has its time and this run's id; the header keeps its order.
    const std::vector<LogLine> lines = logLines(text, 1);
    ASSERT_GE(lines.size(), 6u);
    for (const LogLine& line : lines) EXPECT_EQ(line.runId, run.processId) << line.event;
    const char* const header[] = {"installer: ", "Windows: ", "command line: ", "installer file: ", "account: ",
                                  "elevated: "};
    for (std::size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(lines[i].event.rfind(header[i], 0), 0u) << lines[i].event;
    // Windows before Vista has no elevation to report (Wine answers the question at any version).
    EXPECT_TRUE(std::set<std::string>({"elevated: yes", "elevated: no", "elevated: not applicable"}).count(lines[5].event))
        << lines[5].event;

    // The entry as the list of installed programs shows it.
    EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString"),
              "\"" + recordedEngine + "\" /u /q");
    EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon"), recordedEngine);
    EXPECT_TRUE(contains(text, " NoModify=1\r\n")) << text;
    EXPECT_TRUE(contains(text, " NoRepair=1\r\n")) << text;
    EXPECT_TRUE(contains(text, " EstimatedSize=")) << text;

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
    EXPECT_TRUE(contains(text, "message not shown (Error): " +
                                   escapedMessage("Vantrel Error: The installer file is damaged: its contents do not "
                                                  "match the checksum recorded when it was made.\r\n\r\nFile: " +
                                                  program +
                                                  "\r\n\r\nNothing was installed. Please get a new copy of the "
                                                  "installer.") +
                                   "\r\n"))
        << text;
    EXPECT_TRUE(contains(text, "message not shown (Error): Installer file is corrupted. Vantrel Error: -608. \r\n"))
        << text;
    EXPECT_TRUE(contains(text, "work folder removed: ")) << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: -608");
}

// Where a byte of each section of the program lies: the middle of its bytes in the file.
std::vector<std::pair<std::string, std::size_t>> sectionMiddles(const std::vector<std::uint8_t>& bytes)
{
    const auto u16 = [&](std::size_t at) { return std::size_t(bytes.at(at) | bytes.at(at + 1) << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t pe = u32(0x3C);
    const std::size_t count = u16(pe + 6);
    const std::size_t table = pe + 24 + u16(pe + 20);
    std::vector<std::pair<std::string, std::size_t>> middles;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t header = table + 40 * i;
        const std::string name(reinterpret_cast<const char*>(&bytes.at(header)), 8);
        // The bytes the program has, not the file's padding after them.
        const std::size_t size = std::min(u32(header + 8), u32(header + 16));
        if (size != 0) middles.emplace_back(name.c_str(), u32(header + 20) + size / 2);
    }
    return middles;
}

// A damaged copy never hangs a deployment: a byte flipped in the headers, in each section of the
// program or in the package, and each run ends by itself, with the damaged-installer code (or the
// code of a fault it met first), showing no window of any process, with nothing installed.
TEST_F(SilentInstall, DamagedCopiesEndByThemselves)
{
    // In the headers, bytes the system's loader does not act on: damage it acts on (the entry
    // point, the import table in .idata, the start-up tables .CRT and .tls where a build has them)
    // stops the program before its first line, which no program can answer for.
    outcome::InstallerImage image(installer);
    const std::vector<std::uint8_t>& bytes = image.bytes();
    const std::size_t pe = bytes.at(0x3C) | bytes.at(0x3D) << 8;
    std::vector<std::pair<std::string, std::size_t>> flips = {{"DOS stub", 0x4E}, {"PE time stamp", pe + 8}};
    for (const auto& section : sectionMiddles(bytes))
        if (section.first != ".idata" && section.first != ".CRT" && section.first != ".tls") flips.push_back(section);
    flips.emplace_back("package (engine entry)", std::size_t(image.entryData(format::Slot::engine) - bytes.data()) + 10);
    ASSERT_GE(flips.size(), 6u) << "headers, code, data, resources and the package";
    for (const auto& [where, offset] : flips) {
        SCOPED_TRACE(where + " at " + std::to_string(offset));
        DeleteFileA(log.c_str());
        const std::string program = changedInstaller(
            "damaged.exe", [offset = offset](outcome::InstallerImage& image) { image.bytes().at(offset) ^= 0x10; },
            outcome::InstallerImage::Checksum::keep);
        const SilentRun run = runSilent(program, "/silent /log=" + log, 120s, Watch::everyProcess);
        EXPECT_TRUE(run.code() == -608 || run.code() == -700) << run.code();
        expectNothingInstalled();
        if (run.code() == -608) EXPECT_EQ(lastLogEntry(logText()), "exit code: -608") << logText();
    }
}

// A fault under /silent waits on no crash dialog: it is logged, and the run ends with its code.
TEST_F(SilentInstall, AFaultIsLoggedAndEndsTheRun)
{
    const SilentRun run = runSilent(fullPath(FAULT_PROBE), "/silent /log=" + log, 60s, Watch::everyProcess);
    EXPECT_EQ(run.code(), -700);
    const std::string text = logText();
    // An access violation; under qemu-user, Wine reports the emulated fault as an illegal instruction.
    EXPECT_TRUE(contains(text, "fault: exception 0xC0000005 at ") || contains(text, "fault: exception 0xC000001D at "))
        << text;
    EXPECT_EQ(lastLogEntry(text), "exit code: -700");
}

// Two runs writing one log at once: every line is whole, and each run's lines carry its own id
// from its header to its exit code.
TEST_F(SilentInstall, TwoRunsSharingALogAreToldApartByTheirIds)
{
    const std::string damaged = changedInstaller(
        "changed.exe", [](outcome::InstallerImage& image) { image.bytes().at(1000) ^= 0x10; },
        outcome::InstallerImage::Checksum::keep);
    Process first(installer, "/silent /log=" + log);
    Process second(damaged, "/silent /log=" + log);
    EXPECT_EQ(first.waitForExit(180s), std::optional<DWORD>(0));
    EXPECT_EQ(second.waitForExit(180s), std::optional<DWORD>(static_cast<DWORD>(-608)));
    const std::vector<LogLine> lines = logLines(logText());
    for (const DWORD id : {first.id(), second.id()}) {
        std::vector<std::string> events;
        for (const LogLine& line : lines) if (line.runId == id) events.push_back(line.event);
        ASSERT_GE(events.size(), 2u) << id;
        EXPECT_EQ(events.front().rfind("installer: ", 0), 0u) << events.front();
        EXPECT_EQ(events.back(), id == first.id() ? "exit code: 0" : "exit code: -608");
    }
    std::size_t others = 0;
    for (const LogLine& line : lines) others += line.runId != first.id() && line.runId != second.id();
    EXPECT_EQ(others, 0u);
}

// An upgrade says what it set aside and that the copy went once the new saver was in; a failed
// one says what it put back.
TEST_F(SilentInstall, UpgradeLogsWhatItSetAsideAndPutBack)
{
    ASSERT_EQ(runSilent(installer, "/silent").code(), 0);
    ASSERT_EQ(runSilent(installer, "/silent /log=" + log).code(), 0);
    std::string text = logText();
    EXPECT_TRUE(contains(text, "set aside: " + recordedEngine + " -> ")) << text;
    EXPECT_TRUE(contains(text, "set aside: " + recordedDataDir + " -> ")) << text;
    EXPECT_TRUE(contains(text, "set-aside copy removed: ")) << text;

    DeleteFileA(log.c_str());
    const std::string hostile = changedInstaller(
        "hostile.exe",
        [](outcome::InstallerImage& image) {
            image.editMember(2, [](format::DataFileIndexRecord& r) { format::setMemberName(r, "..\\..\\x.txt"); });
        },
        outcome::InstallerImage::Checksum::reseal);
    EXPECT_EQ(runSilent(hostile, "/silent /log=" + log).code(), -601);
    text = logText();
    EXPECT_TRUE(contains(text, "set aside: " + recordedEngine + " -> ")) << text;
    EXPECT_TRUE(contains(text, " -> " + recordedEngine + "\r\n")) << "put back: " << text;
    EXPECT_TRUE(contains(text, "put back: ")) << text;
    expectInstalled();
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
    EXPECT_TRUE(contains(text, "message not shown (Error): ")) << text;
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
    EXPECT_TRUE(contains(text, "message not shown (Information): " + escapedMessage(kFlashRequired) + "\r\n")) << text;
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
    EXPECT_TRUE(contains(text, "message not shown (Installation Successful.): " + escapedMessage(kRestartQuestion) + "\r\n"))
        << text;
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
    EXPECT_TRUE(contains(text, "message shown (Error): Installer file is corrupted. Vantrel Error: -608. \r\n"))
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
    EXPECT_TRUE(contains(text, "message shown (Confirm): " + escapedMessage(asked) + "\r\n")) << text;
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
