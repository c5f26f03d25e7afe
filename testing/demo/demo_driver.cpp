// The demo's hands: starts a sample installer without "/q", waits for its window and saves
// screenshots of it as a user sees it; with "install" it presses Install, shoots the window while
// the install runs and again at the control panel question, and answers No.
//   demo_driver.exe INSTALLER CAPTION OUTDIR ready-name [install during-name question-name]
#include "driver.h"
#include "forms/installer_window_ids.h"

#include <commctrl.h>

#include <cstdio>

using namespace driver;
namespace ids = installer_window;

namespace {

// The window with a margin, and a dialog over it when there is one.
RECT shotArea(HWND window, HWND dialog = nullptr)
{
    RECT area = windowRect(window);
    if (dialog) {
        const RECT over = windowRect(dialog);
        UnionRect(&area, &area, &over);
    }
    InflateRect(&area, 24, 24);
    return area;
}

bool shoot(const std::string& path, RECT area)
{
    Sleep(300); // let the last repaint reach the screen
    if (!saveScreenshot(path, area)) {
        std::fprintf(stderr, "demo_driver: cannot save %s\n", path.c_str());
        return false;
    }
    std::printf("saved %s\n", path.c_str());
    return true;
}

int progress(HWND window)
{
    DWORD_PTR position = 0;
    SendMessageTimeoutA(findControl(window, ids::kProgressBarId), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position);
    return static_cast<int>(position);
}

int fail(const char* what)
{
    std::fprintf(stderr, "demo_driver: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 8) {
        std::fprintf(stderr, "usage: demo_driver INSTALLER CAPTION OUTDIR ready-name [install during-name question-name]\n");
        return 2;
    }
    const std::string caption = argv[2];
    const std::string out = std::string(argv[3]) + "\\";
    Process process(argv[1]);
    HWND window = waitForWindowWithControl(process.id(), caption, ids::kInstallButtonId, 60s);
    if (!window || !waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 60s)) {
        return fail("the installer window did not appear");
    }
    if (!shoot(out + argv[4], shotArea(window))) {
        return 1;
    }
    if (argc == 5) {
        clickOnce(window, ids::kCancelButtonId);
        return process.waitForExit(30s) ? 0 : fail("the installer did not end after Cancel");
    }
    if (!pressButton(window, ids::kInstallButtonId)) {
        return fail("Install could not be pressed");
    }
    // Half way: a few entries written, so the bar shows where the install stands.
    if (!waitUntil([&] { return progress(window) >= 3; }, 60s) || !shoot(out + argv[6], shotArea(window))) {
        return fail("the install showed no progress");
    }
    HWND question = waitForWindow(process.id(), "Confirm", 60s);
    if (!question || !shoot(out + argv[7], shotArea(window, question))) {
        return fail("no control panel question");
    }
    pressButton(question, IDNO);
    return process.waitForExit(30s) ? 0 : fail("the installer did not end after the question");
}
