// The installer's first moments: the preparing window, the work directory and the end of the run.
#include "driver.h"
#include "forms/fPreparingInstallWnd.h"
#include "patched_installer.h"
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace driver;

namespace {

std::set<std::string> workDirs(const std::string& temp)
{
    std::set<std::string> dirs;
    for (const std::string& name : listNames(temp + "\\ZQF*")) {
        if (directoryExists(temp + "\\" + name)) {
            dirs.insert(name);
        }
    }
    return dirs;
}

std::set<std::string> added(const std::set<std::string>& before, const std::set<std::string>& after)
{
    std::set<std::string> result;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(result, result.end()));
    return result;
}

// Sets an environment variable for the programs this test starts, and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)), old_(environment(name_))
    {
        SetEnvironmentVariableA(name_.c_str(), value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableA(name_.c_str(), old_.c_str()); }

private:
    std::string name_;
    std::string old_;
};

class PreparingWindow : public ::testing::Test {
protected:
    const std::string temp = environment("TEMP");
    // The preparing window stays centred only while the start-up runs. A copy whose splash cannot
    // be loaded (a JPEG where the mode asks for a bitmap) holds the start-up at its report, with
    // the preparing window still centred, until the test answers it.
    const std::string installer = temp + "\\aquarium.exe";

    void SetUp() override
    {
        ASSERT_TRUE(e2e::writePatchedInstaller(fullPath(INSTALLER_EXE), installer,
                                               [](format::PackageTable& table) { table.header.mode = 1; }));
    }

    void TearDown() override { DeleteFileA(installer.c_str()); }

    // Answers the picture's report, so the start-up can run to its end.
    static void finishStartup(const Process& process)
    {
        HWND report = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::error));
        ASSERT_NE(report, nullptr) << "the start-up did not stop at the picture's report";
        EXPECT_EQ(controlText(report, ui::kDialogTextId), "CorruptFile: ");
        ASSERT_TRUE(pressButton(report, static_cast<int>(ui::DialogButton::abort)));
    }

    // Starts the program, waits for its preparing window to be centred, and checks what it shows.
    void expectCentredPreparingWindow(Process& process, const std::string& caption)
    {
        HWND window = waitForWindow(process.id(), caption);
        ASSERT_NE(window, nullptr) << "no window titled " << caption;
        RECT rc{};
        int width = 0;
        int height = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                rc = windowRect(window);
                width = rc.right - rc.left;
                height = rc.bottom - rc.top;
                return rc.left == (GetSystemMetrics(SM_CXSCREEN) - width) / 2 &&
                       rc.top == (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
            },
            10s))
            << "window at " << rc.left << "," << rc.top;
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, TpreparingInstallWnd::kClientWidth);
        EXPECT_EQ(client.bottom, TpreparingInstallWnd::kClientHeight);
        EXPECT_EQ(controlText(window, TpreparingInstallWnd::kLabelId), "Preparing installation...");
        LONG style = GetWindowLongA(window, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
        preparing = window;
    }

    HWND preparing = nullptr;
};

TEST_F(PreparingWindow, ShowsCentredWithOwnNameAndRemovesWorkDirectoryWhenClosed)
{
    const auto before = workDirs(temp);
    Process process(installer);
    ASSERT_NO_FATAL_FAILURE(expectCentredPreparingWindow(process, "aquarium.exe"));

    // The package is read after the preparing window is shown, so the title may come a little later.
    EXPECT_TRUE(waitUntil(
        [&] {
            auto titles = windowTitles(process.id());
            return std::find(titles.begin(), titles.end(), "Install Screen Saver: Coral Aquarium") != titles.end();
        },
        10s))
        << "the task-bar title follows the installer window's caption once the package is read";

    const auto created = added(before, workDirs(temp));
    ASSERT_EQ(created.size(), 1u);
    const std::string workDir = temp + "\\" + *created.begin();
    EXPECT_EQ(created.begin()->rfind("ZQF", 0), 0u);
    EXPECT_GT(std::stoi(created.begin()->substr(3)), 0);

    // Closed during the start-up (as the task bar's Close does while a dialog is up), the program
    // ends once the start-up is done.
    PostMessageA(preparing, WM_CLOSE, 0, 0);
    ASSERT_NO_FATAL_FAILURE(finishStartup(process));
    auto exitCode = process.waitForExit(20s);
    ASSERT_TRUE(exitCode.has_value()) << "the installer did not end after its window closed";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_FALSE(directoryExists(workDir)) << workDir << " was left behind";
}

TEST_F(PreparingWindow, CaptionIsTheFileNameTheProgramWasStartedAs)
{
    const std::string copy = temp + "\\Aquarium Setup.exe";
    ASSERT_TRUE(CopyFileA(installer.c_str(), copy.c_str(), FALSE));
    {
        Process process(copy);
        ASSERT_NO_FATAL_FAILURE(expectCentredPreparingWindow(process, "Aquarium Setup.exe"));
        PostMessageA(preparing, WM_CLOSE, 0, 0);
        ASSERT_NO_FATAL_FAILURE(finishStartup(process));
        EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    }
    DeleteFileA(copy.c_str());
}

TEST_F(PreparingWindow, WorkDirectoryNumberSkipsLeftOversAndPlainFiles)
{
    // A file named like the first free number cannot become the work directory; the next free
    // number (left-overs of earlier runs skipped) does.
    auto taken = [&](int number) {
        const std::string path = temp + "\\ZQF" + std::to_string(number);
        return directoryExists(path) || fileExists(path);
    };
    int n = 1;
    while (taken(n)) {
        ++n;
    }
    const std::string blocker = temp + "\\ZQF" + std::to_string(n);
    HANDLE file = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    int next = n + 1;
    while (taken(next)) {
        ++next;
    }

    const auto before = workDirs(temp);
    {
        Process process(installer);
        ASSERT_NO_FATAL_FAILURE(expectCentredPreparingWindow(process, "aquarium.exe"));
        const auto created = added(before, workDirs(temp));
        EXPECT_EQ(created, std::set<std::string>{"ZQF" + std::to_string(next)});
        PostMessageA(preparing, WM_CLOSE, 0, 0);
        ASSERT_NO_FATAL_FAILURE(finishStartup(process));
        EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    }
    EXPECT_TRUE(fileExists(blocker)) << "the plain file must be left alone";
    DeleteFileA(blocker.c_str());
}

TEST_F(PreparingWindow, MissingTempDirectoryIsReportedAndEndsTheRun)
{
    Process process = [&] {
        ScopedEnvironment missingTemp("TEMP", "C:\\no such directory");
        return Process(installer);
    }();
    HWND dialog = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::error));
    ASSERT_NE(dialog, nullptr) << "no error dialog";
    // Creating C:\no such directory\ZQFn fails with ERROR_PATH_NOT_FOUND (3) every time: a TEMP
    // problem, said as one, not a damaged installer.
    EXPECT_EQ(controlText(dialog, ui::kDialogTextId),
              "Installation Error: The folder for temporary files does not exist, so the installer cannot make its "
              "work folder there.\r\n\r\nFolder: C:\\no such directory\\\r\n\r\nCreate this folder, or set the "
              "TEMP environment variable to a folder that exists, and run the installer again.\r\n\r\nNothing was "
              "installed. Vantrel Error: 3.");
    EXPECT_EQ(controlText(dialog, static_cast<int>(ui::DialogButton::abort)), "&Abort");
    ASSERT_TRUE(pressButton(dialog, static_cast<int>(ui::DialogButton::abort)));
    // The failed start-up's result is the exit code, so a script sees the failure.
    EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(ERROR_PATH_NOT_FOUND));
}

} // namespace
