// The installer window end to end: installer.exe started without "/q" under Wine, its window found
// by caption and driven from outside as a user would, checked by its controls, its dialogs, the
// files, registry and system.ini it leaves, and its exit.
#include "control_panel.h"
#include "driver.h"
#include "forms/installer_window_ids.h"
#include "patched_installer.h"
#include "ui/message_dialog.h"
#include "winsys_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

using namespace driver;
namespace ids = installer_window;

namespace {

const std::string kCaption = "Install Screen Saver: Coral Aquarium";
const std::string kReadmeWindow = "readme.txt - Notepad";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Coral Aquarium";
const std::string kComplete = "Screen Saver Installation and Setup Complete.";
const std::string kControlPanelQuestion =
    "The installation of the screen saver was successful.\r\n\r\nWould you like to open the screen saver control panel?";

using Box = std::array<LONG, 4>; // left, top, right, bottom

Box box(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

std::string systemDir()
{
    char buffer[MAX_PATH] = {};
    GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer) + "\\";
}

std::string profileValue()
{
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "system.ini");
    return value;
}

bool uninstallEntryExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::set<std::string> workDirs(const std::string& temp)
{
    std::set<std::string> dirs;
    for (const std::string& name : listNames(temp + "\\ZQF*")) {
        dirs.insert(name);
    }
    return dirs;
}

DWORD windowStyle(HWND window)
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

class InstallerWindow : public ::testing::Test {
protected:
    const std::string installer = fullPath(AQUARIUM_EXE);
    const std::string temp = environment("TEMP");
    const std::string system = systemDir();
    const std::string engine = system + "Coral Aquarium.scr";
    const std::string dataDir = system + "Coral Aquarium dir\\";
    std::string savedProfile;
    std::set<std::string> workDirsBefore;
    std::vector<std::string> scratch;

    void SetUp() override
    {
        savedProfile = profileValue();
        removeInstalledSaver();
        workDirsBefore = workDirs(temp);
    }

    void TearDown() override
    {
        closeReadmeAndUninstall();
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile.c_str(), "system.ini");
        for (const std::string& file : scratch) {
            DeleteFileA(file.c_str());
        }
    }

    void removeInstalledSaver()
    {
        winsys_test::removeTree(engine);
        winsys_test::removeTree(dataDir);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
    }

    void closeReadmeAndUninstall()
    {
        if (fileExists(dataDir + "readme.txt")) {
            waitForAnyWindow(kReadmeWindow, 10s);
        }
        closeWindowsTitled(kReadmeWindow);
        removeInstalledSaver();
    }

    std::string patched(const std::string& name, const std::function<void(format::PackageTable&)>& edit)
    {
        const std::string path = temp + "\\" + name;
        EXPECT_TRUE(e2e::writePatchedInstaller(installer, path, edit));
        scratch.push_back(path);
        return path;
    }

    std::string withLicence()
    {
        return patched("licence.exe", [](format::PackageTable& table) { table.header.licenseFlag = 1; });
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
            for (const std::string& title : questions) {
                if (HWND dialog = waitForWindow(process.id(), title, 0ms)) {
                    watch.question = dialog;
                    return watch;
                }
            }
            if (IsWindow(window) && shown(window, ids::kStatusLabelId)) {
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
            Sleep(10);
        }
        return watch;
    }

    void expectWorkDirectoryRemoved()
    {
        EXPECT_EQ(workDirs(temp), workDirsBefore) << "a work directory was left in TEMP";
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

// Plain layout: single border, the button band right under the splash, Install 80 wide beside
// Cancel; centred, on top, system menu only.
TEST_F(InstallerWindow, PlainLayoutHasItsDesignedGeometry)
{
    Process process(installer);
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr) << "no installer window";

    RECT client{};
    GetClientRect(window, &client);
    const LONG w = client.right;
    EXPECT_EQ(client.bottom, 214);
    const RECT outer = windowRect(window);
    EXPECT_EQ(outer.right - outer.left, 359);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
    const DWORD style = windowStyle(window);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    EXPECT_EQ(box(controlRect(findControl(window, ids::kContentPanelId))), (Box{0, -1, w, 151}));
    EXPECT_EQ(box(controlRect(findControl(window, ids::kPictureId))), (Box{1, 1, 351, 151}));
    EXPECT_TRUE(shown(window, ids::kPictureId));
    EXPECT_FALSE(shown(window, ids::kMoviePanelId)) << "a picture mode hides the movie area";
    EXPECT_EQ(box(controlRect(findControl(window, ids::kButtonPanelId))), (Box{0, 151, w, 214}));
    EXPECT_EQ(box(controlRect(findControl(window, ids::kProgressBarId))), (Box{1, 20, w - 2, 31}));
    EXPECT_EQ(box(controlRect(findControl(window, ids::kCancelButtonId))), (Box{w - 82, 36, w - 2, 61}));
    EXPECT_EQ(box(controlRect(findControl(window, ids::kInstallButtonId))), (Box{w - 168, 36, w - 88, 61}));
    EXPECT_EQ(controlText(window, ids::kInstallButtonId), "Install");
    EXPECT_EQ(controlText(window, ids::kCancelButtonId), "Cancel");
    EXPECT_EQ(controlText(window, ids::kDoneButtonId), "Close");
    EXPECT_TRUE(enabled(window, ids::kInstallButtonId));
    EXPECT_FALSE(shown(window, ids::kDoneButtonId));
    EXPECT_FALSE(shown(window, ids::kStatusLabelId));
    EXPECT_FALSE(shown(window, ids::kLicenseBoxId));

    // Keyboard order: splash area, button band, licence; in the band progress, Install, Close, Cancel.
    std::vector<int> top;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        top.push_back(GetDlgCtrlID(child));
    }
    EXPECT_EQ(top, (std::vector<int>{ids::kContentPanelId, ids::kButtonPanelId, ids::kLicenseBoxId}));
    std::vector<int> band;
    for (HWND child = GetWindow(findControl(window, ids::kButtonPanelId), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) != ids::kStatusLabelId) {
            band.push_back(GetDlgCtrlID(child));
        }
    }
    EXPECT_EQ(band, (std::vector<int>{ids::kProgressBarId, ids::kInstallButtonId, ids::kDoneButtonId,
                                      ids::kCancelButtonId}));

    ASSERT_TRUE(pressButton(window, ids::kCancelButtonId));
    EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    expectWorkDirectoryRemoved();
}

// Licence layout: a sizeable window no smaller than 359 x 340 whose licence box takes every extra
// pixel of height while the splash keeps its 152 and the buttons follow the right edge.
TEST_F(InstallerWindow, LicenceLayoutShowsTheTextAndResizesAroundIt)
{
    Process process(withLicence());
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr) << "no installer window";

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, 151 + 103 + 4 + 63);
    const RECT outer = windowRect(window);
    EXPECT_EQ(outer.right - outer.left, 359);
    EXPECT_TRUE(windowStyle(window) & WS_THICKFRAME);
    EXPECT_TRUE(shown(window, ids::kLicenseBoxId));
    const std::vector<char> licence = readFile(fullPath(std::string(PACKAGE_SOURCE_DIR) + "/licence.txt"));
    EXPECT_EQ(controlText(window, ids::kLicenseBoxId), std::string(licence.begin(), licence.end()));
    EXPECT_EQ(controlText(window, ids::kInstallButtonId), "Accept and Install");
    EXPECT_TRUE(shown(window, ids::kCancelButtonId));

    struct Size {
        int width, height;      // asked for
        int outWidth, outHeight; // got
    };
    const Size sizes[] = {{500, 520, 500, 520}, {200, 150, 359, 340}, {359, 400, 359, 400}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(waitUntil(
            [&] {
                const RECT rc = windowRect(window);
                return rc.right - rc.left == size.outWidth && rc.bottom - rc.top == size.outHeight;
            },
            5s));
        GetClientRect(window, &client);
        const LONG w = client.right;
        const LONG h = client.bottom;
        EXPECT_EQ(box(controlRect(findControl(window, ids::kContentPanelId))), (Box{0, -1, w, 151}));
        EXPECT_EQ(box(controlRect(findControl(window, ids::kButtonPanelId))), (Box{0, h - 63, w, h}));
        const LONG boxHeight = std::max<LONG>(h - 63 - 151 - 6, 103);
        EXPECT_EQ(box(controlRect(findControl(window, ids::kLicenseBoxId))), (Box{0, 153, w, 153 + boxHeight}));
        EXPECT_EQ(box(controlRect(findControl(window, ids::kCancelButtonId))), (Box{w - 82, 36, w - 2, 61}));
        EXPECT_EQ(box(controlRect(findControl(window, ids::kInstallButtonId))), (Box{w - 203, 36, w - 88, 61}));
        EXPECT_EQ(box(controlRect(findControl(window, ids::kProgressBarId))), (Box{1, 20, w - 2, 31}));
    }

    closeWindow(window);
    EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    expectWorkDirectoryRemoved();
}

// Before an install, Cancel and the close box both end the program and take the work directory.
TEST_F(InstallerWindow, CancelOrCloseBeforeInstallingEndsWithoutInstalling)
{
    for (const bool useCancel : {true, false}) {
        SCOPED_TRACE(useCancel ? "Cancel" : "close box");
        Process process(installer);
        HWND window = waitForInstallerWindow(process);
        ASSERT_NE(window, nullptr);
        if (useCancel) {
            ASSERT_TRUE(clickOnce(window, ids::kCancelButtonId));
        } else {
            closeWindow(window);
        }
        EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
        expectNothingInstalled();
        expectWorkDirectoryRemoved();
    }
}

// The install from the window: statuses in order, the bar filling, Install disabled and the close
// box refused while it runs; then the control panel question, whose answer ends the program.
TEST_F(InstallerWindow, InstallShowsItsProgressAndEndsWithTheControlPanelQuestion)
{
    const DeskCplStandIn standIn(DESK_CPL_STAND_IN);
    ASSERT_TRUE(standIn.installed());
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Process process(installer);
        HWND window = waitForInstallerWindow(process);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
        bool closeTried = false;
        const InstallWatch watch = watchInstall(process, window, {ui::dialogCaption(ui::DialogKind::confirmation)},
                                                [&](const std::string& text) {
                                                    if (!closeTried && text == "Writing screen saver files...") {
                                                        closeWindow(window);
                                                        closeTried = true;
                                                    }
                                                });
        ASSERT_NE(watch.question, nullptr) << "no control panel question; statuses: "
                                           << ::testing::PrintToString(watch.statuses);
        EXPECT_TRUE(closeTried);
        EXPECT_TRUE(IsWindow(window)) << "the window closed while installing";
        // Statuses that last through a pause are seen; each in its order.
        const std::vector<std::string> expected = {"Writing screen saver files...", "Expanding files...",
                                                   "Writing saver data file...", kComplete};
        std::vector<std::string> seen;
        std::copy_if(watch.statuses.begin(), watch.statuses.end(), std::back_inserter(seen),
                     [&](const std::string& s) { return std::find(expected.begin(), expected.end(), s) != expected.end(); });
        EXPECT_EQ(seen, expected) << ::testing::PrintToString(watch.statuses);
        EXPECT_EQ(watch.highestProgress, 10) << "the bar fills at the end";
        EXPECT_TRUE(watch.installDisabledSeen);
        EXPECT_EQ(status(window), kComplete);
        EXPECT_TRUE(shown(window, ids::kDoneButtonId));
        EXPECT_FALSE(shown(window, ids::kInstallButtonId));
        EXPECT_FALSE(shown(window, ids::kCancelButtonId));
        EXPECT_EQ(progress(window), 0);

        EXPECT_EQ(controlText(watch.question, ui::kDialogTextId), kControlPanelQuestion);
        EXPECT_EQ(controlText(watch.question, IDYES), "&Yes");
        EXPECT_EQ(controlText(watch.question, IDNO), "&No");
        ASSERT_TRUE(pressButton(watch.question, yes ? IDYES : IDNO));
        EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
        HWND panel = waitForDisplayProperties(yes ? 20s : 2s);
        const OpenedWindow opened(panel);
        EXPECT_EQ(panel != nullptr, yes);
        expectInstalled();
        expectWorkDirectoryRemoved();
        closeReadmeAndUninstall();
    }
}

// Without the offer to open Display Properties, a successful install closes without a question.
TEST_F(InstallerWindow, NoQuestionWhenTheControlPanelIsNotOffered)
{
    Process process(patched("no-offer.exe", [](format::PackageTable& table) {
        table.header.offerDisplayProperties = 0;
    }));
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    const InstallWatch watch = watchInstall(process, window, {ui::dialogCaption(ui::DialogKind::confirmation)});
    EXPECT_EQ(watch.question, nullptr);
    EXPECT_TRUE(watch.exited);
    ASSERT_FALSE(watch.statuses.empty());
    EXPECT_EQ(watch.statuses.back(), kComplete);
    EXPECT_EQ(process.waitForExit(10s), std::optional<DWORD>(0));
    expectInstalled();
    expectWorkDirectoryRemoved();
}

} // namespace
