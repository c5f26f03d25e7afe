// What the installer window's end-to-end cases share: the test saver's window found and watched
// from outside, its status and progress sampled during an install, and the screen's colours.
#pragma once

#include "driver.h"
#include "forms/installer_window_ids.h"
#include "saver_fixture.h"
#include "ui/message_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace window_e2e {

using namespace driver;
using e2e::kUninstallKey;
using e2e::profileValue;
namespace ids = installer_window;

inline const std::string kCaption = "Install Screen Saver: Coral Aquarium";
inline const std::string kConfirmCaption = ui::dialogCaption(ui::DialogKind::confirmation);
inline const std::string kComplete = "Screen Saver Installation and Setup Complete.";
inline const std::string kControlPanelQuestion =
    "The installation of the screen saver was successful.\r\n\r\nWould you like to open the screen saver control panel?";

using Box = std::array<LONG, 4>; // left, top, right, bottom

inline Box box(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

inline bool uninstallEntryExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

inline DWORD windowStyle(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

// What the window showed while an install ran, sampled whenever it answered.
struct InstallWatch {
    std::vector<std::string> statuses; // each new status text, in order
    int highestProgress = 0;
    bool installDisabledSeen = false;
    HWND question = nullptr; // a dialog of the installer that ended the watch
    bool exited = false;
};

class InstallerWindow : public e2e::SaverFixture {
protected:
    explicit InstallerWindow(const std::string& program = AQUARIUM_EXE) : SaverFixture(program) {}

    std::string withLicence()
    {
        return patchedInstaller("licence.exe", [](format::PackageTable& table) { table.header.licenseFlag = 1; });
    }

    // The installer window once it is shown and waits for the user.
    static HWND waitForInstallerWindow(const Process& process)
    {
        HWND window = waitForWindowWithControl(process.id(), kCaption, ids::kInstallButtonId, 30s);
        if (window) {
            waitUntil([&] { return IsWindowVisible(findControl(window, ids::kInstallButtonId)) != FALSE; }, 10s);
        }
        return window;
    }

    // Starts an upgrade in the installer's window: Install, then OK to the overwrite question. The
    // window, or nullptr (a failure recorded) when one of them did not come.
    static HWND startConfirmedUpgrade(const Process& process)
    {
        HWND window = waitForInstallerWindow(process);
        if (window == nullptr || !pressButton(window, ids::kInstallButtonId)) {
            ADD_FAILURE() << "no installer window to press Install in";
            return nullptr;
        }
        HWND overwrite = waitForWindow(process.id(), kConfirmCaption, 30s);
        if (overwrite == nullptr || !pressButton(overwrite, IDOK)) {
            ADD_FAILURE() << "no overwrite question";
            return nullptr;
        }
        return window;
    }

    static std::string status(HWND window) { return controlText(window, ids::kStatusLabelId); }

    static bool shown(HWND window, int id)
    {
        HWND control = findControl(window, id);
        return control && IsWindowVisible(control);
    }

    static bool enabled(HWND window, int id)
    {
        HWND control = findControl(window, id);
        return control && IsWindowEnabled(control);
    }

    static int progress(HWND window)
    {
        DWORD_PTR position = 0;
        SendMessageTimeoutA(findControl(window, ids::kProgressBarId), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000,
                            &position);
        return static_cast<int>(position);
    }

    static void sample(HWND window, InstallWatch& watch, const std::function<void(const std::string&)>& onStatus)
    {
        if (!IsWindow(window) || !shown(window, ids::kStatusLabelId)) {
            return;
        }
        const std::string text = status(window);
        if (watch.statuses.empty() || watch.statuses.back() != text) {
            watch.statuses.push_back(text);
            if (onStatus) {
                onStatus(text);
            }
        }
        watch.highestProgress = std::max(watch.highestProgress, progress(window));
        watch.installDisabledSeen |= !enabled(window, ids::kInstallButtonId);
    }

    // Samples the window until a dialog titled one of questions appears or the installer ends;
    // onStatus sees each new status as it comes.
    static InstallWatch watchInstall(Process& process, HWND window, const std::vector<std::string>& questions,
                                     const std::function<void(const std::string&)>& onStatus = {})
    {
        InstallWatch watch;
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!process.running()) {
                watch.exited = true;
                return watch;
            }
            sample(window, watch, onStatus);
            for (const std::string& title : questions) {
                if (HWND dialog = waitForWindow(process.id(), title, 0ms)) {
                    // The status was set before the question came up.
                    sample(window, watch, onStatus);
                    watch.question = dialog;
                    return watch;
                }
            }
            Sleep(10);
        }
        return watch;
    }

    void expectNothingInstalled()
    {
        EXPECT_FALSE(fileExists(engine));
        EXPECT_FALSE(directoryExists(dataDir));
        EXPECT_FALSE(uninstallEntryExists());
    }

    void expectInstalled()
    {
        EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
        EXPECT_TRUE(fileExists(dataDir + "saver.dat"));
        EXPECT_TRUE(fileExists(dataDir + "pics\\fish.txt"));
        EXPECT_TRUE(uninstallEntryExists());
        char shortEngine[MAX_PATH] = {};
        GetShortPathNameA(engine.c_str(), shortEngine, MAX_PATH);
        EXPECT_EQ(profileValue(), shortEngine);
    }
};

inline const std::string kAborted = "Installation Aborted. Cleaning up files...";
inline const std::string kErrorCaption = ui::dialogCaption(ui::DialogKind::error);

// The colour on the screen at a point of a control (the window stays on top, so it is its own).
inline COLORREF screenColour(HWND control, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(control, &point);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

inline bool similar(COLORREF a, COLORREF b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

inline std::string hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

} // namespace window_e2e
