// Drives Windows programs from a test: starts them, finds their windows by title, reads control
// texts, presses buttons by control id, waits for exit codes and saves screenshots.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace driver {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// A started program. Ends it (and waits) on destruction if it is still running, so a failing test
// leaves nothing behind.
class Process {
public:
    Process(const std::string& program, const std::string& arguments = {});
    Process(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    DWORD id() const { return id_; }
    bool running() const;
    // The exit code once the program ended within the timeout.
    std::optional<DWORD> waitForExit(Duration timeout);
    void kill();

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// What a program run as its debugger loaded: the lowercase file names of its libraries, in order.
struct LibraryRun {
    DWORD exitCode = 0;
    std::vector<std::string> libraries;
};
// Runs the program to its end; nullopt (and the program ended) when it did not end within the timeout.
std::optional<LibraryRun> runRecordingLibraries(const std::string& program, const std::string& arguments,
                                                Duration timeout);

// A visible top-level window of the process with exactly this title, waiting up to timeout.
HWND waitForWindow(DWORD processId, const std::string& title, Duration timeout = 20s);
// The same, among windows with that title the one holding a control with this id (a program's
// task-bar window may carry the same title as its main window).
HWND waitForWindowWithControl(DWORD processId, const std::string& title, int controlId, Duration timeout = 20s);
// Visible top-level windows of the process, by title.
std::vector<std::string> windowTitles(DWORD processId);
// All its top-level windows, hidden ones too, by class name.
std::vector<std::string> windowClasses(DWORD processId);
bool windowExists(HWND window);

std::string windowText(HWND window);
// The control with this id among the window's children and their children; nullptr when none.
HWND findControl(HWND window, int id);
// The text of the control with this id (found as findControl does); empty when there is none.
std::string controlText(HWND parent, int id);
// A control's rectangle in the client coordinates of its parent.
RECT controlRect(HWND control);

// Presses the button with this id once the window is visible and enabled; presses again while the
// window still exists and the press changed nothing (a press sent too early is lost under Wine).
bool pressButton(HWND window, int buttonId, Duration timeout = 10s);
// Presses the button with this id once, as a click would: for buttons whose press changes nothing
// that can be seen at once (a second press would be a second click).
bool clickOnce(HWND window, int buttonId);
// Asks the window to close as its close box does.
void closeWindow(HWND window);
// Closes every visible top-level window with exactly this title, of any process (windows the
// program under test caused another program to open); returns how many there were.
int closeWindowsTitled(const std::string& title);
// A visible top-level window of any process with exactly this title, waiting up to timeout.
HWND waitForAnyWindow(const std::string& title, Duration timeout);

RECT windowRect(HWND window);

// Waits until pred() holds, polling; true when it did within the timeout.
template <typename Pred>
bool waitUntil(Pred pred, Duration timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// Saves the whole screen, or one area of it, as a 24-bit BMP file.
bool saveScreenshot(const std::string& path);
bool saveScreenshot(const std::string& path, RECT area);

// Paths and files.
std::string fullPath(const std::string& path);
std::string environment(const std::string& name);
std::vector<std::string> listNames(const std::string& pattern); // names matching a wildcard pattern
bool directoryExists(const std::string& path);
bool fileExists(const std::string& path);
std::vector<char> readFile(const std::string& path);

} // namespace driver
