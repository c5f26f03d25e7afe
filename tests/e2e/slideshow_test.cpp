// The picture saver engine slideshow.scr, installed by the real installer from a package that
// carries it: the show full screen and in a preview window, its settings, and its uninstall run
// exactly as the command the installer recorded.
#include "driver.h"
#include "ui/win_handle.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace driver;
using winsys_test::profileValue;
using winsys_test::systemDir;

namespace {

constexpr char kTitle[] = "Tide Test";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tide Test";
constexpr char kSettingsKey[] = "Software\\Slideshow Saver\\Tide Test";
constexpr char kShowClass[] = "SlideshowSaverWindow";
constexpr int kMessageTextId = 0xFFFF; // the text of a system message box
constexpr DWORD kRemovedAtRestart = 3010;
constexpr DWORD kDeclined = 1602;
constexpr DWORD kNotAllRemoved = 1603;
constexpr DWORD kNotInstalled = 1605;
constexpr DWORD kUnsafeName = 123;
// What the running engine is renamed to before it is marked for deletion at restart.
constexpr char kRemovalNames[] = "~slideshow-removed-*.tmp";

// The same program runs in the 32-bit prefix and, through WoW64, in the 64-bit one.
bool underWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Where a 32-bit program's system files really are: what a restart, which sees no redirection,
// must be told.
std::string realSystemDir()
{
    char buffer[MAX_PATH] = {};
    if (underWow64() && GetSystemWow64DirectoryA(buffer, MAX_PATH) > 0) {
        return std::string(buffer) + "\\";
    }
    GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer) + "\\";
}

std::string lowerCase(std::string text)
{
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string readRegistryString(HKEY root, const char* path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<char> value(4096);
    DWORD size = static_cast<DWORD>(value.size() - 2);
    DWORD type = 0;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return {};
    }
    // Multi-strings are read as one text, their parts joined by NULs turned into "|".
    std::string text(value.data(), size);
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '\0') c = '|';
    }
    return text;
}

bool keyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void deleteTree(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        char child[256];
        DWORD length = sizeof child;
        while (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            deleteTree(key, child);
            length = sizeof child;
        }
        RegCloseKey(key);
    }
    RegDeleteKeyA(root, path.c_str());
}

void setNumber(const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

DWORD readNumber(const char* name)
{
    HKEY key = nullptr;
    DWORD value = 0xFFFFFFFF;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = sizeof value;
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
    }
    return value;
}

// Waits while handing this thread's messages on: a preview window of another process that is a
// child of one of ours sends its parent messages and waits for the answers.
template <typename Pred>
bool pumpUntil(Pred pred, Duration timeout)
{
    return waitUntil(
        [&] {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
            }
            return pred();
        },
        timeout);
}

// The screen, captured as 0x00RRGGBB pixels.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Screen captureScreen()
{
    Screen screen;
    screen.width = GetSystemMetrics(SM_CXSCREEN);
    screen.height = GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = screen.width;
    info.bmiHeader.biHeight = -screen.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC desktop = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(desktop);
    const HBITMAP bitmap = CreateDIBSection(desktop, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, screen.width, screen.height, desktop, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    screen.pixels.assign(first, first + static_cast<std::size_t>(screen.width) * screen.height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, desktop);
    for (std::uint32_t& pixel : screen.pixels) pixel &= 0xFFFFFF;
    return screen;
}

enum class Colour { black, red, blue, green, other };

Colour colourOf(std::uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (r < 24 && g < 24 && b < 24) return Colour::black;
    if (r > 200 && g < 60 && b < 60) return Colour::red;
    if (b > 200 && r < 60 && g < 60) return Colour::blue;
    if (g > 200 && r < 60 && b < 60) return Colour::green;
    return Colour::other;
}

Colour screenColourAt(int x, int y)
{
    const Screen screen = captureScreen();
    return colourOf(screen.at(x, y));
}


const char* name(Colour colour)
{
    switch (colour) {
    case Colour::black: return "black";
    case Colour::red: return "red";
    case Colour::blue: return "blue";
    case Colour::green: return "green";
    default: return "another colour";
    }
}

struct FoundWindow {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK findShowWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<FoundWindow*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner == search->processId && lstrcmpA(name, kShowClass) == 0 && IsWindowVisible(window)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND showWindowOf(DWORD processId)
{
    FoundWindow found{processId, nullptr};
    EnumWindows(findShowWindow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// The limited half of this process's split token, as an administrator's programs start on Vista
// and later unless elevated; empty where the token is not split.
ui::KernelHandle limitedToken()
{
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) {
        return {};
    }
    const ui::KernelHandle ownToken(own);
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) {
        return {};
    }
    const ui::KernelHandle linkedToken(linked.LinkedToken);
    TOKEN_ELEVATION_TYPE type{};
    if (!GetTokenInformation(linked.LinkedToken, TokenElevationType, &type, sizeof type, &size) ||
        type != TokenElevationTypeLimited) {
        return {};
    }
    HANDLE primary = nullptr;
    if (!DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                          &primary)) {
        return {};
    }
    return ui::KernelHandle(primary);
}

// A job whose processes all end when it is closed, so a run that goes wrong leaves none behind.
ui::KernelHandle closingJob()
{
    ui::KernelHandle job(CreateJobObjectA(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        job.reset();
    }
    return job;
}

// How many processes were ever in the job: the one started there and all it started.
DWORD processesEverIn(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                   nullptr)) {
        return 0;
    }
    return accounting.TotalProcesses;
}

// A process started from a whole command line, as the list of installed programs runs the
// uninstall command: no quotes added, the system finds the program in it. With a token it runs
// with that token; with a job, it and every process it starts belong to the job.
class CommandLine {
public:
    explicit CommandLine(const std::string& command, HANDLE token = nullptr, HANDLE job = nullptr)
    {
        std::string line = command;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        const DWORD flags = job ? CREATE_SUSPENDED : 0;
        const BOOL started =
            token ? CreateProcessAsUserA(token, nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                         &startup, &info)
                  : CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                                   &info);
        if (started) {
            if (job) {
                AssignProcessToJobObject(job, info.hProcess);
                ResumeThread(info.hThread);
            }
            CloseHandle(info.hThread);
            process_ = info.hProcess;
            id_ = info.dwProcessId;
        }
    }
    ~CommandLine()
    {
        if (process_) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 1);
                WaitForSingleObject(process_, 5000);
            }
            CloseHandle(process_);
        }
    }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    std::optional<DWORD> waitForExit(Duration timeout)
    {
        if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// What an uninstall run with its window said: its question, answered Yes, then its report, closed.
struct UninstallDialogs {
    std::string question;
    std::string report;
};

// Nothing when the question or the report never came.
std::optional<UninstallDialogs> answerYesAndReadReport(const CommandLine& uninstall, const std::string& title)
{
    HWND question = waitForWindowWithControl(uninstall.id(), title, IDYES);
    if (question == nullptr) {
        return std::nullopt;
    }
    UninstallDialogs said{controlText(question, kMessageTextId), {}};
    if (!pressButton(question, IDYES)) {
        return std::nullopt;
    }
    HWND report = nullptr;
    if (!waitUntil(
            [&] {
                report = waitForWindow(uninstall.id(), title, 1s);
                return report && report != question && findControl(report, IDYES) == nullptr;
            },
            30s)) {
        return std::nullopt;
    }
    said.report = controlText(report, kMessageTextId);
    closeWindow(report);
    return said;
}

// A file moved aside for one test and put back after it.
class MovedAside {
public:
    explicit MovedAside(std::string path)
        : path_(std::move(path)), moved_(MoveFileA(path_.c_str(), aside().c_str()) != FALSE)
    {
    }
    ~MovedAside()
    {
        if (moved_) {
            MoveFileA(aside().c_str(), path_.c_str());
        }
    }
    MovedAside(const MovedAside&) = delete;
    MovedAside& operator=(const MovedAside&) = delete;

    bool moved() const { return moved_; }

private:
    std::string aside() const { return path_ + ".aside"; }

    std::string path_;
    bool moved_;
};

// What the installed saver has, to be compared before and after a run that must change nothing.
struct InstalledState {
    bool engine;
    std::vector<std::string> dataFiles;
    std::string uninstallCommand;
    std::string profile;
    DWORD seconds;

    bool operator==(const InstalledState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const InstalledState& state)
{
    out << "engine " << (state.engine ? "there" : "gone") << ", " << state.dataFiles.size() << " data files, entry \""
        << state.uninstallCommand << "\", SCRNSAVE.EXE \"" << state.profile << "\", seconds " << state.seconds;
    return out;
}

class Slideshow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(version_.set());
        savedProfile_ = profileValue();
        removeEverything();
        Process installer(fullPath(TIDE_EXE), "/q");
        ASSERT_EQ(installer.waitForExit(120s), std::optional<DWORD>(0)) << "the quiet install failed";
        ASSERT_TRUE(fileExists(engine_)) << engine_;
        ASSERT_TRUE(fileExists(dataDir_ + "a_red.jpg"));
        // What the uninstall must take away is there to begin with.
        ASSERT_NE(recordedUninstallCommand().find("/u"), std::string::npos);
        ASSERT_NE(lowerCase(profileValue()).find("tide"), std::string::npos) << profileValue();
        // Short enough for a test to see the change, long enough to see each picture.
        setNumber("SecondsPerPicture", 2);
    }

    void TearDown() override
    {
        removeEverything();
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile_.empty() ? nullptr : savedProfile_.c_str(),
                                   "system.ini");
    }

    void removeEverything()
    {
        DeleteFileA((folder_ + "d_green.png").c_str());
        RemoveDirectoryA(folder_.c_str());
        // A restart that never comes must not delete the next case's engine; asked while the
        // engine is still there, as its short name is known only then.
        if (!pendingDeletionMentionsEngine().empty() || !removalFiles().empty()) {
            clearPendingDeletion();
        }
        for (const std::string& removed : removalFiles()) {
            DeleteFileA(removed.c_str());
        }
        for (const std::string& name : listNames(dataDir_ + "*")) {
            DeleteFileA((dataDir_ + name).c_str());
        }
        RemoveDirectoryA(dataDir_.c_str());
        DeleteFileA(engine_.c_str());
        deleteTree(HKEY_LOCAL_MACHINE, kUninstallKey);
        deleteTree(HKEY_CURRENT_USER, kUninstallKey);
        deleteTree(HKEY_CURRENT_USER, kSettingsKey);
    }

    std::string recordedUninstallCommand() const
    {
        std::string command = readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString");
        return command.empty() ? readRegistryString(HKEY_CURRENT_USER, kUninstallKey, "UninstallString") : command;
    }

    // What is marked for deletion at the next start, in lower case: the session manager's list on
    // the NT family, wininit.ini on the 95 family.
    static std::string pendingDeletions()
    {
        const std::string pending = readRegistryString(
            HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations");
        const std::vector<char> wininit = readFile(windowsDir() + "wininit.ini");
        return lowerCase(pending + std::string(wininit.begin(), wininit.end()));
    }

    // Whether a file is marked for deletion at the next start, in its long or short form.
    static bool markedForDeletion(const std::string& path)
    {
        const std::string marks = pendingDeletions();
        char shortPath[MAX_PATH] = {};
        GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
        return marks.find(lowerCase(path)) != std::string::npos ||
               (shortPath[0] != '\0' && marks.find(lowerCase(shortPath)) != std::string::npos);
    }

    // What records the engine for deletion at the next start.
    std::string pendingDeletionMentionsEngine() const
    {
        const std::string both = pendingDeletions();
        char shortPath[MAX_PATH] = {};
        GetShortPathNameA(engine_.c_str(), shortPath, MAX_PATH);
        const std::string realEngine = realSystemDir() + "Tide Test.scr";
        for (const std::string& form : {lowerCase(engine_), lowerCase(shortPath), lowerCase(realEngine)}) {
            if (!form.empty() && both.find(form) != std::string::npos) {
                return form;
            }
        }
        return {};
    }

    // Engines moved aside by an uninstall, to be deleted at the restart.
    static std::vector<std::string> removalFiles()
    {
        std::vector<std::string> paths;
        for (const std::string& name : listNames(realSystemDir() + kRemovalNames)) {
            paths.push_back(realSystemDir() + name);
        }
        return paths;
    }

    // Every engine moved aside is marked for deletion at restart, in its long or short form.
    static bool removalFilesMarked()
    {
        const std::vector<std::string> files = removalFiles();
        return !files.empty() && std::all_of(files.begin(), files.end(), markedForDeletion);
    }

    // A restart of Windows: the prefix's boot actions, pending deletions among them, in this
    // session, as the demo makes it.
    static void restartWindows()
    {
        Process boot(systemDir() + "wineboot.exe", "-r");
        ASSERT_TRUE(boot.waitForExit(180s).has_value()) << "wineboot -r did not end";
    }

    void clearPendingDeletion()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_SET_VALUE,
                          &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "PendingFileRenameOperations");
            RegCloseKey(key);
        }
        DeleteFileA((windowsDir() + "wininit.ini").c_str());
    }

    static std::string windowsDir()
    {
        char buffer[MAX_PATH] = {};
        GetWindowsDirectoryA(buffer, MAX_PATH);
        return std::string(buffer) + "\\";
    }

    // The green PNG is the only picture left; the show must come to it.
    void expectThePngAloneShown()
    {
        ASSERT_TRUE(DeleteFileA((dataDir_ + "a_red.jpg").c_str()));
        ASSERT_TRUE(DeleteFileA((dataDir_ + "c_blue.bmp").c_str()));
        Process show(engine_, "/s");
        ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s));
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) == Colour::green; }, 15s))
            << "centre is " << name(screenColourAt(w / 2, h / 2));
    }

    // A quiet uninstall command ends by itself with no window, and nothing of the saver is left.
    void expectQuietUninstallLeavesNothing(const std::string& command)
    {
        CommandLine uninstall(command);
        ASSERT_TRUE(uninstall.started()) << command;
        const std::optional<DWORD> code = uninstall.waitForExit(60s);
        ASSERT_TRUE(code.has_value());
        EXPECT_TRUE(*code == 0 || *code == kRemovedAtRestart) << *code;
        EXPECT_TRUE(windowTitles(uninstall.id()).empty());
        expectNothingLeft(*code);
    }

    // Nothing of the saver is left, but the engine file where the exit code says it goes at restart.
    void expectNothingLeft(DWORD exitCode)
    {
        EXPECT_FALSE(directoryExists(dataDir_)) << dataDir_;
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
        EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kUninstallKey));
        EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kSettingsKey));
        EXPECT_EQ(lowerCase(profileValue()).find("tide"), std::string::npos) << profileValue();
        if (exitCode == kRemovedAtRestart) {
            // Moved aside first, so that a saver installed again before the restart keeps its engine.
            EXPECT_FALSE(fileExists(engine_)) << engine_;
            EXPECT_TRUE(pendingDeletionMentionsEngine().empty()) << "marked by its own name: " << pendingDeletionMentionsEngine();
            EXPECT_TRUE(removalFilesMarked()) << "the engine is not marked for deletion";
        } else {
            EXPECT_EQ(exitCode, 0u);
            EXPECT_FALSE(fileExists(engine_)) << engine_;
        }
    }

    InstalledState installedState() const
    {
        return {fileExists(engine_), listNames(dataDir_ + "*"), recordedUninstallCommand(), profileValue(),
                readNumber("SecondsPerPicture")};
    }

    const winsys_test::PrefixVersion version_{GetParam()};
    const std::string engine_ = systemDir() + "Tide Test.scr";
    const std::string dataDir_ = systemDir() + "Tide Test dir\\";
    const std::string folder_ = dataDir_ + "more\\";
    std::string savedProfile_;
};

using SlideshowShow = Slideshow;
using SlideshowUninstall = Slideshow;

// The red picture is upright (48x64) and the blue one wide (64x32): fitted to a 4:3 screen, each
// leaves black bars on the sides it does not reach. Between them lies a file that is no picture.
TEST_P(SlideshowShow, ShowsEachPictureFittedInTurnSkippingWhatDoesNotDecodeAndEndsOnAKey)
{
    setNumber("SecondsPerPicture", 4);
    Process show(engine_, "/s");
    HWND window = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (window = showWindowOf(show.id())) != nullptr; }, 20s)) << "no show window";
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) == Colour::red; }, 15s))
        << "centre is " << name(screenColourAt(w / 2, h / 2));
    const Screen upright = captureScreen();
    EXPECT_STREQ(name(colourOf(upright.at(w / 20, h / 2))), name(Colour::black)) << "the upright picture was stretched sideways";
    EXPECT_STREQ(name(colourOf(upright.at(w / 2, h / 20))), name(Colour::red)) << "the upright picture does not reach the top";

    // Four seconds per picture: still the same picture two seconds on.
    Sleep(2000);
    EXPECT_STREQ(name(screenColourAt(w / 2, h / 2)), name(Colour::red)) << "changed before its time";

    // The file between the two is no picture: no frame without a picture may come between them.
    bool blackFrame = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Colour centre = screenColourAt(w / 2, h / 2);
            blackFrame = blackFrame || centre == Colour::black;
            return centre == Colour::blue;
        },
        15s))
        << "the show did not change to the blue picture; centre is " << name(screenColourAt(w / 2, h / 2));
    EXPECT_FALSE(blackFrame) << "an empty frame was shown for the file that is no picture";
    Sleep(1500); // until any cross-fade has ended
    const Screen wide = captureScreen();
    EXPECT_STREQ(name(colourOf(wide.at(w / 2, h / 2))), name(Colour::blue));
    EXPECT_STREQ(name(colourOf(wide.at(w / 2, h / 20))), name(Colour::black)) << "the wide picture was stretched upwards";
    EXPECT_STREQ(name(colourOf(wide.at(w / 20, h / 2))), name(Colour::blue)) << "the wide picture does not reach the sides";
    EXPECT_TRUE(show.running());

    // A cursor nudge of a pixel is no real movement.
    POINT cursor{};
    GetCursorPos(&cursor);
    mouse_event(MOUSEEVENTF_MOVE, 1, 0, 0, 0);
    Sleep(1000);
    EXPECT_TRUE(show.running()) << "ended at a one-pixel mouse movement";

    SetForegroundWindow(window);
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(show.waitForExit(10s), std::optional<DWORD>(0)) << "did not end at a key";
}

// GDI+ is in the system directory under Wine, as on Windows Vista and later. The picture is in a
// folder of its own.
TEST_P(SlideshowShow, ShowsAPngInAFolderThroughGdiPlus)
{
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    ASSERT_TRUE(MoveFileA((dataDir_ + "d_green.png").c_str(), (folder_ + "d_green.png").c_str()));
    expectThePngAloneShown();
}

// Windows XP has GDI+ only as a side-by-side assembly, not in its system directory: so has this
// prefix with the system directory's copy moved aside.
TEST_P(SlideshowShow, ShowsAPngWhereGdiPlusIsOnlyASideBySideAssembly)
{
    const std::string systemCopy = systemDir() + "gdiplus.dll";
    const MovedAside aside(systemCopy);
    ASSERT_TRUE(aside.moved()) << systemCopy;
    const HMODULE direct = LoadLibraryA(systemCopy.c_str());
    if (direct) {
        FreeLibrary(direct);
    }
    ASSERT_EQ(direct, nullptr) << "GDI+ still loads from the system directory";
    expectThePngAloneShown();
}

// A photo stored turned, as a camera held sideways or upside down stores it, with its EXIF
// orientation: the show stands it upright, fitted with its upright proportions (3:4 on a 4:3
// screen). Upright it has a red band over its top quarter, blue below on the left, green on the right.
TEST_P(SlideshowShow, ShowsAPhotoStoredTurnedUprightByItsExifOrientation)
{
    for (const char* picture : {"a_red.jpg", "c_blue.bmp", "d_green.png"}) {
        ASSERT_TRUE(DeleteFileA((dataDir_ + picture).c_str())) << picture;
    }
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const int quarterWidth = h * 3 / 16; // a quarter of the upright picture's width on the screen
    const struct {
        int x;
        int y;
        Colour expected;
        const char* where;
    } points[] = {
        {w / 2, h / 8, Colour::red, "top band"},
        {w / 2 - quarterWidth, h * 5 / 8, Colour::blue, "lower left"},
        {w / 2 + quarterWidth, h * 5 / 8, Colour::green, "lower right"},
        {w / 2 - 3 * quarterWidth, h / 2, Colour::black, "left of the picture"},
        {w / 2 + 3 * quarterWidth, h / 2, Colour::black, "right of the picture"},
    };
    for (const char* stored : {"stored-6.jpg", "stored-8.jpg", "stored-3.jpg"}) {
        SCOPED_TRACE(stored);
        const std::string photo = dataDir_ + "e_photo.jpg";
        ASSERT_TRUE(CopyFileA(fullPath(std::string(EXIF_PICTURES) + "/" + stored).c_str(), photo.c_str(), FALSE));
        Process show(engine_, "/s");
        ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s)) << "no show window";
        // The desktop's own colour is none of the picture's.
        ASSERT_TRUE(waitUntil(
            [&] {
                const Colour seen = screenColourAt(w / 2 - quarterWidth, h * 5 / 8);
                return seen != Colour::black && seen != Colour::other;
            },
            15s))
            << "no picture shown";
        const Screen screen = captureScreen();
        for (const auto& point : points) {
            EXPECT_STREQ(name(colourOf(screen.at(point.x, point.y))), name(point.expected)) << point.where;
        }
        show.kill();
        ASSERT_TRUE(show.waitForExit(10s).has_value());
        ASSERT_TRUE(DeleteFileA(photo.c_str()));
    }
}

// Each input comes once the first picture is on the screen, so the show is surely past its start.
TEST_P(SlideshowShow, EndsAtARealMouseMovementAndAtAClick)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* name;
        std::function<void()> give;
    } inputs[] = {
        {"a move of 200 pixels",
         [&] {
             POINT cursor{};
             GetCursorPos(&cursor);
             mouse_event(MOUSEEVENTF_MOVE, cursor.x > w / 2 ? -200 : 200, 0, 0, 0);
         }},
        {"a click where the cursor is",
         [] {
             mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
             mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
         }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        Process show(engine_, "/s");
        ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s));
        ASSERT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) == Colour::red; }, 15s))
            << "centre is " << name(screenColourAt(w / 2, h / 2));
        ASSERT_TRUE(show.running());
        POINT before{};
        GetCursorPos(&before);
        input.give();
        POINT after{};
        GetCursorPos(&after);
        EXPECT_EQ(show.waitForExit(10s), std::optional<DWORD>(0))
            << "did not end; the cursor went from x " << before.x << " to " << after.x << "; show window "
            << (showWindowOf(show.id()) ? "still there" : "gone") << ", centre " << name(screenColourAt(w / 2, h / 2));
    }
}

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_P(SlideshowShow, RunsThePreviewInItsParentAndEndsWhenTheParentGoes)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = parentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "PreviewParentForTest";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "Preview parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                                  240, 180, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    Process preview(engine_, "/p " + std::to_string(reinterpret_cast<std::uintptr_t>(parent)));
    HWND child = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            child = FindWindowExA(parent, nullptr, kShowClass, nullptr);
            return child && IsWindowVisible(child);
        },
        20s))
        << "no preview window in the parent";
    // Under Wine a child window of another process is not drawn on the screen (seen in X's own
    // screenshots too), so only its place, size and life are checked here.
    const RECT parentArea = windowRect(parent);
    const RECT childArea = windowRect(child);
    EXPECT_TRUE(EqualRect(&parentArea, &childArea)) << "the preview does not fill its parent";
    pumpUntil([] { return false; }, 3s); // the preview's show runs meanwhile
    EXPECT_TRUE(preview.running());
    EXPECT_TRUE(SendMessageTimeoutA(child, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr)) << "the preview hangs";
    DestroyWindow(parent);
    std::optional<DWORD> code;
    pumpUntil([&] { return (code = preview.waitForExit(0ms)).has_value(); }, 10s);
    EXPECT_EQ(code, std::optional<DWORD>(0)) << "the preview did not end with its parent";
}

TEST_P(SlideshowShow, WithoutPicturesTheTitleDriftsOverBlack)
{
    ASSERT_TRUE(DeleteFileA((dataDir_ + "a_red.jpg").c_str()));
    ASSERT_TRUE(DeleteFileA((dataDir_ + "c_blue.bmp").c_str()));
    ASSERT_TRUE(DeleteFileA((dataDir_ + "d_green.png").c_str()));
    Process show(engine_, "/s");
    ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s));
    Sleep(1500);
    auto litBox = [](const Screen& screen, std::size_t& lit) {
        RECT box{screen.width, screen.height, 0, 0};
        lit = 0;
        for (int y = 0; y < screen.height; ++y) {
            for (int x = 0; x < screen.width; ++x) {
                if (colourOf(screen.at(x, y)) != Colour::black) {
                    ++lit;
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                               std::max<LONG>(box.bottom, y)};
                }
            }
        }
        return box;
    };
    std::size_t litBefore = 0, litAfter = 0;
    const Screen before = captureScreen();
    const RECT boxBefore = litBox(before, litBefore);
    Sleep(1500);
    const RECT boxAfter = litBox(captureScreen(), litAfter);
    const std::size_t all = static_cast<std::size_t>(before.width) * before.height;
    EXPECT_GT(litBefore, 100u) << "no title to be seen";
    EXPECT_LT(litBefore, all / 10) << "the screen is not black";
    EXPECT_TRUE(boxBefore.left != boxAfter.left || boxBefore.top != boxAfter.top) << "the title did not move";
    EXPECT_TRUE(show.running());
}

// Saved by the dialog, shown again by it, and used by the show: filled, the upright red picture
// covers the screen's sides too.
TEST_P(SlideshowShow, KeepsItsSettingsAndTheShowUsesThem)
{
    {
        Process dialog(engine_, "/c");
        HWND box = waitForWindowWithControl(dialog.id(), "Screen Saver Settings", IDOK);
        ASSERT_NE(box, nullptr);
        SendMessageA(findControl(box, 201), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("9"));
        SendMessageA(findControl(box, 203), BM_CLICK, 0, 0);
        SendMessageA(findControl(box, 205), BM_CLICK, 0, 0);
        ASSERT_TRUE(pressButton(box, IDOK));
        EXPECT_EQ(dialog.waitForExit(10s), std::optional<DWORD>(0));
    }
    EXPECT_EQ(readNumber("SecondsPerPicture"), 9u);
    EXPECT_EQ(readNumber("Shuffled"), 1u);
    EXPECT_EQ(readNumber("Fill"), 1u);
    {
        Process dialog(engine_, "/c");
        HWND box = waitForWindowWithControl(dialog.id(), "Screen Saver Settings", IDOK);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(controlText(box, 201), "9");
        EXPECT_EQ(SendMessageA(findControl(box, 203), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageA(findControl(box, 205), BM_GETCHECK, 0, 0), BST_CHECKED);
        ASSERT_TRUE(pressButton(box, IDCANCEL));
        EXPECT_EQ(dialog.waitForExit(10s), std::optional<DWORD>(0));
    }
    // Shuffled, either picture may come first: both fill the whole screen.
    setNumber("SecondsPerPicture", 60);
    Process show(engine_, "/s");
    ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s));
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) != Colour::black; }, 15s));
    const Screen filled = captureScreen();
    const Colour centre = colourOf(filled.at(w / 2, h / 2));
    EXPECT_STREQ(name(colourOf(filled.at(w / 20, h / 2))), name(centre)) << "not filled at the sides";
    EXPECT_STREQ(name(colourOf(filled.at(w / 2, h / 20))), name(centre)) << "not filled at the top";
}

// The author's slideshow.ini in the data directory sets the show and the settings dialog for a user
// who saved nothing (a minute per picture, filling the screen); the user's own settings win over it.
TEST_P(SlideshowShow, TakesTheAuthorsDefaultsUnderTheUsersOwnSettings)
{
    const std::string ini = dataDir_ + "slideshow.ini";
    const std::string text = "[Slideshow]\r\nSeconds=60\r\nOrder=name\r\nFit=fill\r\n";
    {
        const HANDLE file = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    deleteTree(HKEY_CURRENT_USER, kSettingsKey);
    {
        Process dialog(engine_, "/c");
        HWND box = waitForWindowWithControl(dialog.id(), "Screen Saver Settings", IDOK);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(controlText(box, 201), "60") << "the settings dialog does not start from the author's defaults";
        EXPECT_EQ(SendMessageA(findControl(box, 205), BM_GETCHECK, 0, 0), BST_CHECKED);
        ASSERT_TRUE(pressButton(box, IDCANCEL));
        EXPECT_EQ(dialog.waitForExit(10s), std::optional<DWORD>(0));
    }
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    {
        Process show(engine_, "/s");
        ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s));
        ASSERT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) == Colour::red; }, 15s))
            << "centre is " << name(screenColourAt(w / 2, h / 2));
        EXPECT_STREQ(name(screenColourAt(w / 20, h / 2)), name(Colour::red)) << "the upright picture was not filled";
        // The six seconds built in would have brought the next picture by now.
        Sleep(8000);
        EXPECT_STREQ(name(screenColourAt(w / 2, h / 2)), name(Colour::red)) << "the author's seconds were not taken";
    }
    setNumber("SecondsPerPicture", 1);
    setNumber("Fill", 0);
    {
        Process show(engine_, "/s");
        ASSERT_TRUE(waitUntil([&] { return showWindowOf(show.id()) != nullptr; }, 20s));
        ASSERT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) == Colour::red; }, 15s))
            << "centre is " << name(screenColourAt(w / 2, h / 2));
        EXPECT_STREQ(name(screenColourAt(w / 20, h / 2)), name(Colour::black)) << "filled against the user's setting";
        EXPECT_TRUE(waitUntil([&] { return screenColourAt(w / 2, h / 2) == Colour::blue; }, 20s))
            << "the user's one second per picture was not taken";
    }
}

TEST_P(SlideshowUninstall, QuietUninstallFromTheRecordedCommandLeavesNothing)
{
    const std::string command = recordedUninstallCommand();
    ASSERT_NE(command.find("/u"), std::string::npos) << command;
    expectQuietUninstallLeavesNothing(command + " /q");
}

std::optional<DWORD> readRegistryNumber(HKEY root, const char* path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0, size = sizeof value, type = REG_NONE;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD ? std::optional(value) : std::nullopt;
}

// The entry as the list of installed programs shows it: the engine's icon, version and maker, the
// saver's size, no change or repair, and a quoted quiet command that removes it all.
TEST_P(SlideshowUninstall, TheEntryDescribesTheSaverAndItsQuietCommandRemovesIt)
{
    const std::string icon = readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon");
    ASSERT_GT(icon.size(), 14u);
    EXPECT_EQ(lowerCase(icon.substr(icon.size() - 14)), "\\tide test.scr") << icon;
    EXPECT_EQ(readFile(icon), readFile(engine_)) << "the icon is not the installed engine: " << icon;
    EXPECT_EQ(readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion"), PRODUCT_VERSION);
    EXPECT_EQ(readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "Publisher"), "Slideshow Saver Project");
    EXPECT_EQ(readRegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, "NoModify"), 1u);
    EXPECT_EQ(readRegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, "NoRepair"), 1u);
    std::uint64_t bytes = readFile(engine_).size();
    for (const std::string& name : listNames(dataDir_ + "*")) {
        const DWORD attributes = GetFileAttributesA((dataDir_ + name).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            bytes += readFile(dataDir_ + name).size();
    }
    EXPECT_EQ(readRegistryNumber(HKEY_LOCAL_MACHINE, kUninstallKey, "EstimatedSize"), DWORD((bytes + 1023) / 1024));

    const std::string quiet = readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString");
    EXPECT_EQ(quiet, "\"" + icon + "\" /u /q");
    expectQuietUninstallLeavesNothing(quiet);
}

// An entry of the same name in another place whose command runs another program is not the
// saver's; on 64-bit Windows the saver's entry may also be in the 64-bit view, where a 32-bit
// installer's writes never land.
TEST_P(SlideshowUninstall, RemovesItsEntriesInEveryViewAndKeepsAnotherProgramsOfTheSameName)
{
    const std::string command = recordedUninstallCommand();
    const std::string other = "C:\\Program Files\\Other\\remove.exe /x";
    auto writeEntry = [](HKEY root, REGSAM view, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, kUninstallKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    };
    auto existsInView = [](REGSAM view) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    };
    writeEntry(HKEY_CURRENT_USER, 0, other);
    if (underWow64()) {
        writeEntry(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, command);
        ASSERT_TRUE(existsInView(KEY_WOW64_64KEY));
    }
    CommandLine uninstall(command + " /q");
    ASSERT_TRUE(uninstall.started()) << command;
    const std::optional<DWORD> code = uninstall.waitForExit(60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(*code == 0 || *code == kRemovedAtRestart) << *code;
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, kUninstallKey, "UninstallString"), other);
    if (underWow64()) {
        EXPECT_FALSE(existsInView(KEY_WOW64_64KEY)) << "the entry in the 64-bit view is left";
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_64KEY, 0);
    }
}

TEST_P(SlideshowUninstall, UninstallAnsweredYesRemovesEverythingAndSaysSo)
{
    const std::string command = recordedUninstallCommand();
    CommandLine uninstall(command);
    ASSERT_TRUE(uninstall.started()) << command;
    const std::optional<UninstallDialogs> dialogs = answerYesAndReadReport(uninstall, kTitle);
    ASSERT_TRUE(dialogs.has_value()) << "no question, or no report of what was removed";
    EXPECT_EQ(dialogs->question, "Remove the Tide Test screen saver from this computer?");
    const std::string& said = dialogs->report;
    EXPECT_NE(said.find("was removed"), std::string::npos) << said;
    EXPECT_NE(said.find("Tide Test dir"), std::string::npos) << said;
    const std::optional<DWORD> code = uninstall.waitForExit(20s);
    ASSERT_TRUE(code.has_value());
    if (*code == kRemovedAtRestart) {
        EXPECT_NE(said.find("restarts"), std::string::npos) << said;
    }
    expectNothingLeft(*code);
}

// An administrator's programs start with the limited token. The settings stay in the process
// started; the uninstall starts itself again elevated, and that run removes everything. Counted
// in a job: a run that did not ask, or an elevated one that asked again, gives another count.
TEST_P(SlideshowUninstall, StartedWithoutElevationOnlyTheUninstallRunsItselfElevated)
{
    if (!underWow64()) {
        GTEST_SKIP() << "Windows before Vista has no elevation";
    }
    const ui::KernelHandle limited = limitedToken();
    ASSERT_TRUE(limited) << "this prefix gives no split administrator's token";
    {
        const ui::KernelHandle settingsJob = closingJob();
        ASSERT_TRUE(settingsJob);
        CommandLine settings("\"" + engine_ + "\" /c", limited.get(), settingsJob.get());
        HWND box = waitForWindowWithControl(settings.id(), "Screen Saver Settings", IDOK);
        ASSERT_NE(box, nullptr) << "no settings in the process started";
        ASSERT_TRUE(pressButton(box, IDCANCEL));
        EXPECT_EQ(settings.waitForExit(10s), std::optional<DWORD>(0));
        EXPECT_EQ(processesEverIn(settingsJob.get()), 1u) << "the settings asked for elevation";
    }
    const ui::KernelHandle job = closingJob();
    ASSERT_TRUE(job);
    const std::string command = recordedUninstallCommand();
    CommandLine uninstall(command + " /q", limited.get(), job.get());
    ASSERT_TRUE(uninstall.started()) << command << ": error " << GetLastError();
    const std::optional<DWORD> code = uninstall.waitForExit(60s);
    ASSERT_TRUE(code.has_value()) << processesEverIn(job.get()) << " processes were started";
    EXPECT_TRUE(*code == 0 || *code == kRemovedAtRestart) << *code;
    EXPECT_EQ(processesEverIn(job.get()), 2u);
    expectNothingLeft(*code);
}

TEST_P(SlideshowUninstall, UninstallAnsweredNoChangesNothing)
{
    const std::string command = recordedUninstallCommand();
    const std::string profileBefore = profileValue();
    const std::vector<std::string> filesBefore = listNames(dataDir_ + "*");
    CommandLine uninstall(command);
    ASSERT_TRUE(uninstall.started()) << command;
    HWND question = waitForWindowWithControl(uninstall.id(), kTitle, IDNO);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(pressButton(question, IDNO));
    EXPECT_EQ(uninstall.waitForExit(20s), std::optional<DWORD>(kDeclined));
    EXPECT_TRUE(fileExists(engine_));
    EXPECT_EQ(listNames(dataDir_ + "*"), filesBefore);
    EXPECT_EQ(recordedUninstallCommand(), command);
    EXPECT_EQ(profileValue(), profileBefore);
    EXPECT_EQ(readNumber("SecondsPerPicture"), 2u);
    EXPECT_TRUE(pendingDeletionMentionsEngine().empty()) << pendingDeletions();
}

// Copies of the installed engine that are not it: one in another folder (the user's own, where
// any program may put one), and one in the system directory whose name Windows cannot spell in
// the ANSI code page, which comes out with a "?" that file searches take as a wildcard. Neither
// removes anything of the installed saver; each says why, with a code of its own.
TEST_P(SlideshowUninstall, ACopyThatIsNotTheInstalledEngineRemovesNothing)
{
    const winsys_test::ScratchDir downloads;
    const std::string systemFiles = realSystemDir();
    const std::wstring wideSystemDir(systemFiles.begin(), systemFiles.end());
    const std::wstring oddName = wideSystemDir + L"Tide Test\x4E00.scr";
    const struct {
        std::string name;
        std::function<std::string()> place; // the copy's path, for the command line
        DWORD code;
        const char* says;
        const char* caption; // the title, or the file name where no data file gives one
    } copies[] = {
        {"a copy in another folder",
         [&] {
             const std::string copy = downloads / "Tide Test.scr";
             EXPECT_TRUE(CopyFileA(engine_.c_str(), copy.c_str(), FALSE));
             CreateDirectoryA((downloads / "Tide Test dir").c_str(), nullptr);
             EXPECT_TRUE(CopyFileA((dataDir_ + "saver.dat").c_str(), (downloads / "Tide Test dir\\saver.dat").c_str(),
                                   FALSE));
             return copy;
         },
         kNotInstalled, "not the installed one", kTitle},
        {"a copy in the system directory with a name the code page lacks",
         [&] {
             const std::wstring source(engine_.begin(), engine_.end());
             EXPECT_TRUE(CopyFileW(source.c_str(), oddName.c_str(), FALSE));
             char shortName[MAX_PATH] = {};
             EXPECT_GT(GetShortPathNameW(oddName.c_str(), nullptr, 0), 0u);
             std::vector<wchar_t> wideShort(MAX_PATH);
             GetShortPathNameW(oddName.c_str(), wideShort.data(), MAX_PATH);
             WideCharToMultiByte(CP_ACP, 0, wideShort.data(), -1, shortName, MAX_PATH, nullptr, nullptr);
             return std::string(shortName);
         },
         kUnsafeName, "wildcard", "Tide Test?"},
        {"a copy in the system directory named \".scr\", whose settings would be every saver's",
         [&] {
             const std::string copy = systemFiles + ".scr";
             EXPECT_TRUE(CopyFileA(engine_.c_str(), copy.c_str(), FALSE));
             return copy;
         },
         kUnsafeName, "no name of its own", ".scr"},
    };
    const InstalledState before = installedState();
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.name);
        const std::string path = copy.place();
        for (const bool quiet : {true, false}) {
            SCOPED_TRACE(quiet ? "/u /q" : "/u");
            CommandLine uninstall("\"" + path + "\" /u" + (quiet ? " /q" : ""));
            ASSERT_TRUE(uninstall.started()) << path;
            if (!quiet) {
                HWND box = waitForWindowWithControl(uninstall.id(), copy.caption, IDOK);
                ASSERT_NE(box, nullptr) << "nothing said";
                EXPECT_NE(controlText(box, kMessageTextId).find(copy.says), std::string::npos)
                    << controlText(box, kMessageTextId);
                EXPECT_NE(controlText(box, kMessageTextId).find("Nothing was removed"), std::string::npos);
                ASSERT_TRUE(pressButton(box, IDOK));
            }
            EXPECT_EQ(uninstall.waitForExit(30s), std::optional<DWORD>(copy.code));
            if (quiet) {
                EXPECT_TRUE(windowTitles(uninstall.id()).empty());
            }
            EXPECT_EQ(installedState(), before);
            EXPECT_TRUE(pendingDeletionMentionsEngine().empty());
            EXPECT_TRUE(removalFiles().empty()) << "an engine was moved aside";
        }
    }
    DeleteFileW(oddName.c_str());
    DeleteFileA((systemFiles + ".scr").c_str());
    winsys_test::removeTree(downloads / "Tide Test dir");
}

// The engine in use is renamed before it is marked: a saver installed again before the restart
// keeps its engine through it, and is whole afterwards.
TEST_P(SlideshowUninstall, ReinstalledBeforeTheRestartTheSaverIsWholeAfterIt)
{
    CommandLine uninstall(recordedUninstallCommand() + " /q");
    ASSERT_TRUE(uninstall.started());
    // A running program's file cannot be deleted, on Windows as under Wine: it goes at the restart.
    ASSERT_EQ(uninstall.waitForExit(60s), std::optional<DWORD>(kRemovedAtRestart));
    expectNothingLeft(kRemovedAtRestart);
    {
        Process installer(fullPath(TIDE_EXE), "/q");
        ASSERT_EQ(installer.waitForExit(120s), std::optional<DWORD>(0)) << "the second install failed";
    }
    const std::vector<std::string> dataFiles = listNames(dataDir_ + "*");
    restartWindows();
    EXPECT_TRUE(fileExists(engine_)) << "the restart deleted the engine installed again";
    EXPECT_EQ(listNames(dataDir_ + "*"), dataFiles);
    EXPECT_NE(recordedUninstallCommand().find("/u"), std::string::npos);
    EXPECT_TRUE(removalFiles().empty()) << "the engine moved aside was not deleted at the restart";
    // Still a working saver: its settings open.
    Process dialog(engine_, "/c");
    HWND box = waitForWindowWithControl(dialog.id(), "Screen Saver Settings", IDOK);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pressButton(box, IDCANCEL));
    EXPECT_EQ(dialog.waitForExit(10s), std::optional<DWORD>(0));
}

// A picture held open without sharing deletion (a viewer showing it): marked for deletion at
// restart, and the entry and the engine stay, so that the same entry finishes after the restart.
TEST_P(SlideshowUninstall, AFileInUseGoesAtTheRestartAndTheEntryFinishesTheJob)
{
    const std::string command = recordedUninstallCommand();
    const std::string held = dataDir_ + "a_red.jpg";
    const std::string realHeld = realSystemDir() + "Tide Test dir\\a_red.jpg"; // as the restart sees it
    {
        const winsys_test::LockedFile viewer(held);
        ASSERT_TRUE(viewer.locked());
        CommandLine uninstall(command + " /q");
        ASSERT_TRUE(uninstall.started());
        EXPECT_EQ(uninstall.waitForExit(60s), std::optional<DWORD>(kNotAllRemoved));
        EXPECT_EQ(recordedUninstallCommand(), command) << "the entry went with files left";
        EXPECT_TRUE(fileExists(engine_));
        EXPECT_TRUE(fileExists(dataDir_ + "saver.dat"));
        EXPECT_FALSE(fileExists(dataDir_ + "c_blue.bmp"));
        EXPECT_TRUE(markedForDeletion(realHeld)) << "the file in use is not marked for deletion: " << pendingDeletions();
    }
    restartWindows();
    EXPECT_FALSE(fileExists(held)) << "not deleted at the restart";
    CommandLine again(command + " /q");
    ASSERT_TRUE(again.started());
    const std::optional<DWORD> code = again.waitForExit(60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(*code == 0 || *code == kRemovedAtRestart) << *code;
    expectNothingLeft(*code);
}

// Asked, the uninstall says which file is left for the restart and how to finish.
TEST_P(SlideshowUninstall, AFileInUseIsReportedWithHowToFinish)
{
    const winsys_test::LockedFile viewer(dataDir_ + "a_red.jpg");
    ASSERT_TRUE(viewer.locked());
    CommandLine uninstall(recordedUninstallCommand());
    ASSERT_TRUE(uninstall.started());
    const std::optional<UninstallDialogs> dialogs = answerYesAndReadReport(uninstall, kTitle);
    ASSERT_TRUE(dialogs.has_value()) << "no question, or no report";
    const std::string& said = dialogs->report;
    EXPECT_NE(said.find("could not be removed completely"), std::string::npos) << said;
    EXPECT_NE(said.find("a_red.jpg (deleted when Windows restarts)"), std::string::npos) << said;
    EXPECT_NE(said.find("remove it again after the restart"), std::string::npos) << said;
    EXPECT_EQ(uninstall.waitForExit(20s), std::optional<DWORD>(kNotAllRemoved));
    EXPECT_NE(recordedUninstallCommand().find("/u"), std::string::npos);
    EXPECT_TRUE(fileExists(engine_));
}

std::vector<const char*> showVersions()
{
    return underWow64() ? std::vector<const char*>{"win10"} : std::vector<const char*>{"winxp", "win98"};
}

std::vector<const char*> uninstallVersions()
{
    return underWow64() ? std::vector<const char*>{"win10"} : std::vector<const char*>{"winxp", "win98"};
}

INSTANTIATE_TEST_SUITE_P(Windows, SlideshowShow, ::testing::ValuesIn(showVersions()));
INSTANTIATE_TEST_SUITE_P(Windows, SlideshowUninstall, ::testing::ValuesIn(uninstallVersions()));

} // namespace
