// The installer window end to end: installer.exe started without "/q" under Wine, its window found
// by caption and driven from outside as a user would, checked by its controls, its dialogs, the
// files, registry and system.ini it leaves, and its exit.
#include "control_panel.h"
#include "earlier_saver.h"
#include "installer_window_fixture.h"
#include "winsys_test_support.h"

#include <set>

using namespace window_e2e;

namespace {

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
    Process process(patchedInstaller("no-offer.exe", [](format::PackageTable& table) {
        table.header.offerDisplayProperties = 0;
    }));
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    const InstallWatch watch = watchInstall(process, window, {ui::dialogCaption(ui::DialogKind::confirmation)});
    EXPECT_EQ(watch.question, nullptr);
    EXPECT_TRUE(watch.exited);
    // The success status shows only for the moment before the window closes; the full bar lasts
    // through the two pauses before it.
    EXPECT_EQ(watch.highestProgress, 10) << ::testing::PrintToString(watch.statuses);
    EXPECT_EQ(process.waitForExit(10s), std::optional<DWORD>(0));
    expectInstalled();
    expectWorkDirectoryRemoved();
}

} // namespace

namespace {

// Cancel during the install stops it between entries, removes what it wrote and, the step it
// interrupted having succeeded, ends the program without a question.
TEST_F(InstallerWindow, CancelDuringTheInstallRemovesWhatItWrote)
{
    Process process(installer);
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    bool cancelled = false;
    const InstallWatch watch = watchInstall(process, window, {kConfirmCaption}, [&](const std::string& text) {
        if (!cancelled && text == "Writing screen saver files...") {
            cancelled = clickOnce(window, ids::kCancelButtonId);
        }
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(watch.question, nullptr) << "a cancelled install asks nothing";
    EXPECT_NE(std::find(watch.statuses.begin(), watch.statuses.end(), kAborted), watch.statuses.end())
        << ::testing::PrintToString(watch.statuses);
    EXPECT_EQ(std::find(watch.statuses.begin(), watch.statuses.end(), kComplete), watch.statuses.end());
    EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    expectNothingInstalled();
    expectWorkDirectoryRemoved();
}

// Cancel during an upgrade: what was written goes, and the saver installed before is back as it
// was, byte for byte, with its uninstall entry and system.ini's line.
TEST_F(InstallerWindow, CancelDuringAnUpgradePutsBackTheEarlierSaver)
{
    ASSERT_NO_FATAL_FAILURE(earlier::install(installer, "Coral Aquarium"));
    const earlier::SaverImage earlierSaver = earlier::SaverImage::capture("Coral Aquarium");
    Process process(installer);
    HWND window = startConfirmedUpgrade(process);
    ASSERT_NE(window, nullptr);
    bool cancelled = false;
    const InstallWatch watch = watchInstall(process, window, {kConfirmCaption}, [&](const std::string& text) {
        if (!cancelled && text == "Expanding files...") {
            cancelled = clickOnce(window, ids::kCancelButtonId);
        }
    });
    EXPECT_TRUE(cancelled) << ::testing::PrintToString(watch.statuses);
    EXPECT_EQ(watch.question, nullptr) << "a cancelled install asks nothing";
    EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    EXPECT_EQ(earlier::differences(earlierSaver, earlier::SaverImage::capture("Coral Aquarium")),
              std::vector<std::string>{});
    EXPECT_EQ(earlier::setAsideLeftovers("Coral Aquarium"), std::vector<std::string>{});
    expectWorkDirectoryRemoved();
    earlier::remove("Coral Aquarium");
}

// An installer killed in the middle of an upgrade leaves the earlier saver set aside and its
// record beside it; the next run of the installer puts the earlier saver back as it was, before
// its window is even shown.
TEST_F(InstallerWindow, KilledUpgradeIsPutRightByTheNextRun)
{
    const std::string title = "Coral Aquarium";
    ASSERT_NO_FATAL_FAILURE(earlier::install(installer, title));
    const earlier::SaverImage earlierSaver = earlier::SaverImage::capture(title);
    const std::string record = system + title + ".zqr";
    {
        Process killed(installer);
        HWND window = startConfirmedUpgrade(killed);
        ASSERT_NE(window, nullptr);
        bool stopped = false;
        watchInstall(killed, window, {}, [&](const std::string& text) {
            if (!stopped && text == "Expanding files...") {
                killed.kill();
                stopped = true;
            }
        });
        ASSERT_TRUE(stopped) << "the install was not caught part way";
    }
    EXPECT_EQ(earlier::setAsideLeftovers(title).size(), 2u) << "the upgrade had not set the earlier saver aside";
    EXPECT_TRUE(fileExists(record));
    EXPECT_NE(earlier::differences(earlierSaver, earlier::SaverImage::capture(title)), std::vector<std::string>{});

    Process next(installer);
    HWND window = waitForInstallerWindow(next);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(earlier::differences(earlierSaver, earlier::SaverImage::capture(title)), std::vector<std::string>{});
    EXPECT_EQ(earlier::setAsideLeftovers(title), std::vector<std::string>{});
    EXPECT_FALSE(fileExists(record));
    ASSERT_TRUE(clickOnce(window, ids::kCancelButtonId));
    EXPECT_EQ(next.waitForExit(30s), std::optional<DWORD>(0));
    // The killed installer's work directory is all it leaves, as it never got to remove it.
    for (const std::string& dir : e2e::workDirs(temp)) {
        if (!workDirsBefore.contains(dir)) {
            winsys_test::removeTree(temp + "\\" + dir);
        }
    }
    earlier::remove(title);
}

// An installed copy is only replaced once the user agrees: Cancel keeps it and the window ready for
// another try, which asks again; OK replaces it.
TEST_F(InstallerWindow, OverwriteQuestionKeepsOrReplacesTheInstalledCopy)
{
    winsys_test::writeFile(engine, "old");
    Process process(installer);
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);

    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    InstallWatch watch = watchInstall(process, window, {kConfirmCaption});
    ASSERT_NE(watch.question, nullptr);
    EXPECT_EQ(controlText(watch.question, ui::kDialogTextId), "Coral Aquarium screen saver already exists. Overwrite?");
    EXPECT_EQ(controlText(watch.question, IDOK), "OK");
    EXPECT_EQ(controlText(watch.question, IDCANCEL), "Cancel");
    ASSERT_TRUE(pressButton(watch.question, IDCANCEL));
    ASSERT_TRUE(waitUntil([&] { return enabled(window, ids::kInstallButtonId); }, 10s)) << "Install stays disabled";
    EXPECT_EQ(status(window), "");
    EXPECT_TRUE(enabled(window, ids::kCancelButtonId));
    EXPECT_EQ(readFile(engine), (std::vector<char>{'o', 'l', 'd'})) << "declining must keep the installed copy";
    EXPECT_FALSE(uninstallEntryExists());

    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    watch = watchInstall(process, window, {kConfirmCaption});
    ASSERT_NE(watch.question, nullptr) << "the second try asks again";
    EXPECT_EQ(controlText(watch.question, ui::kDialogTextId), "Coral Aquarium screen saver already exists. Overwrite?");
    HWND overwrite = watch.question;
    ASSERT_TRUE(pressButton(overwrite, IDOK));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(overwrite); }, 10s));
    watch = watchInstall(process, window, {kConfirmCaption});
    ASSERT_NE(watch.question, nullptr);
    EXPECT_EQ(controlText(watch.question, ui::kDialogTextId), kControlPanelQuestion);
    ASSERT_TRUE(pressButton(watch.question, IDNO));
    EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    expectInstalled();
    expectWorkDirectoryRemoved();
}

// A failed install shows its status (and, for 5 and -38, an error dialog), removes what it wrote
// and stays open with Install disabled until the user cancels.
TEST_F(InstallerWindow, FailedInstallShowsItsStatusAndWaitsForCancel)
{
    struct Case {
        const char* name;
        std::function<std::string()> prepare; // gives the installer to run
        std::vector<std::string> dialogs;     // captions answered in order; the last one's text checked
        std::string lastError;
        std::string status;
    };
    const Case cases[] = {
        {"engine in use (-38)",
         [&] {
             winsys_test::writeFile(engine, "old");
             return installer;
         },
         {kConfirmCaption, kErrorCaption},
         "Installation Error: Screen saver cannot be replaced.\r\n\r\nPlease close the screen saver control panel "
         "and try again. If the install fails again, you may have insufficient privileges to install screen savers. "
         "Please contact your system administrator for assistance.",
         "Installation Aborted: Screen saver cannot be replaced."},
        {"engine's place taken by a directory (5, access denied)",
         [&] {
             CreateDirectoryA(engine.c_str(), nullptr);
             // Stored rather than compressed, so the file layer itself meets the refusal.
             return patchedInstaller("stored-engine.exe", [](format::PackageTable& table) {
                 table.entries[format::index(format::Slot::engine)].compressed = 0;
             });
         },
         {kErrorCaption, kErrorCaption},
         "Installation Error: 5\r\n\r\nInsufficient user account privileges.\r\n\r\nThe current user account has "
         "insufficient privileges to install screen savers. Please contact your system administrator for help in "
         "performing this installation.",
         "Installation Aborted: Insufficient user account privileges."},
        {"engine expands short (-13)",
         [&] {
             return patchedInstaller("short-engine.exe", [](format::PackageTable& table) {
                 table.entries[format::index(format::Slot::engine)].expandedSize += 10;
             });
         },
         {},
         "",
         "Install failed. Error: -13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = c.prepare();
        std::optional<winsys_test::LockedFile> lock;
        if (fileExists(engine)) {
            lock.emplace(engine);
        }
        Process process(program);
        HWND window = waitForInstallerWindow(process);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
        for (const std::string& caption : c.dialogs) {
            HWND dialog = waitForWindow(process.id(), caption, 60s);
            ASSERT_NE(dialog, nullptr) << "no " << caption << " dialog";
            if (&caption == &c.dialogs.back()) {
                EXPECT_EQ(controlText(dialog, ui::kDialogTextId), c.lastError);
            }
            ASSERT_TRUE(pressButton(dialog, caption == kErrorCaption ? IDABORT : IDOK));
            ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10s));
        }
        ASSERT_TRUE(waitUntil([&] { return status(window) == c.status; }, 60s)) << status(window);
        EXPECT_FALSE(enabled(window, ids::kInstallButtonId));
        EXPECT_TRUE(shown(window, ids::kCancelButtonId));
        ASSERT_TRUE(clickOnce(window, ids::kCancelButtonId)) << "Cancel is not usable after the failure";
        EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
        EXPECT_FALSE(directoryExists(dataDir));
        EXPECT_FALSE(uninstallEntryExists());
        expectWorkDirectoryRemoved();
        lock.reset();
        removeInstalledSaver();
    }
}

struct MenuSearch {
    DWORD processId;
    bool found;
};

// A named stdcall function: on i686 a lambda converts only to a cdecl function pointer.
BOOL CALLBACK matchPopupMenu(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<MenuSearch*>(param);
    char cls[32] = {};
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    GetClassNameA(window, cls, sizeof cls);
    if (owner == search->processId && IsWindowVisible(window) && std::string(cls) == "#32768") {
        search->found = true;
    }
    return TRUE;
}

// A visible menu window (the system's popup menu class) of the process.
bool popupMenuShown(DWORD processId)
{
    MenuSearch search{processId, false};
    EnumWindows(matchPopupMenu, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A right click on the licence text opens no menu; the same menu asked for directly does open,
// so the check would see one.
TEST_F(InstallerWindow, RightClickHasNoEffect)
{
    Process process(withLicence());
    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    HWND box = findControl(window, ids::kLicenseBoxId);
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageA(box, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_FALSE(waitUntil([&] { return popupMenuShown(process.id()); }, 1500ms)) << "a right click opened a menu";

    RECT rc = windowRect(box);
    PostMessageA(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(rc.left + 20, rc.top + 20));
    EXPECT_TRUE(waitUntil([&] { return popupMenuShown(process.id()); }, 10s)) << "the check cannot see a menu";
    // Escape ends the menu; then the window closes as usual.
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    waitUntil([&] { return !popupMenuShown(process.id()); }, 5s);
    closeWindow(window);
    EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    expectWorkDirectoryRemoved();
}

} // namespace

namespace {

// Picture modes show the package's one-colour picture stretched over the whole picture area; a
// mode without a splash leaves the splash area white.
TEST_F(InstallerWindow, SplashAreaShowsThePictureOfItsMode)
{
    struct Case {
        const char* name;
        std::function<std::string()> program;
        int area; // the control whose surface is looked at
        COLORREF colour;
    };
    const Case cases[] = {
        {"JPEG (mode 8)", [&] { return installer; }, ids::kPictureId, RGB(70, 130, 180)},
        {"bitmap (mode 1)", [&] { return fullPath(AQUARIUM_BMP_EXE); }, ids::kPictureId, RGB(46, 139, 87)},
        {"no splash (mode 0)",
         [&] { return patchedInstaller("mode0.exe", [](format::PackageTable& table) { table.header.mode = 0; }); },
         ids::kMoviePanelId, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Process process(c.program());
        HWND window = waitForInstallerWindow(process);
        ASSERT_NE(window, nullptr);
        HWND area = findControl(window, c.area);
        ASSERT_TRUE(area && IsWindowVisible(area));
        RECT rc{};
        GetClientRect(area, &rc);
        // Centre and far corners: a picture drawn at its own 96 x 48 would leave the far corner bare.
        for (const POINT point : {POINT{rc.right / 2, rc.bottom / 2}, POINT{2, 2}, POINT{rc.right - 3, rc.bottom - 3}}) {
            COLORREF seen = 0;
            EXPECT_TRUE(waitUntil([&] { return similar(seen = screenColour(area, point.x, point.y), c.colour); }, 5s))
                << "at " << point.x << "," << point.y << ": " << hex(seen) << " instead of " << hex(c.colour);
        }
        closeWindow(window);
        EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    }
    expectWorkDirectoryRemoved();
}

// A picture that cannot be loaded (a JPEG where the mode asks for a bitmap) is reported, leaves the
// picture area empty, and the install still works.
TEST_F(InstallerWindow, UnloadablePictureIsReportedAndTheInstallStillWorks)
{
    Process process(patchedInstaller("bad-picture.exe", [](format::PackageTable& table) { table.header.mode = 1; }));
    HWND report = waitForWindow(process.id(), kErrorCaption, 30s);
    ASSERT_NE(report, nullptr) << "no report of the picture";
    EXPECT_EQ(controlText(report, ui::kDialogTextId), "CorruptFile: ");
    EXPECT_EQ(controlText(report, IDABORT), "&Abort");
    ASSERT_TRUE(pressButton(report, IDABORT));

    HWND window = waitForInstallerWindow(process);
    ASSERT_NE(window, nullptr);
    HWND picture = findControl(window, ids::kPictureId);
    ASSERT_TRUE(picture && IsWindowVisible(picture));
    EXPECT_TRUE(waitUntil([&] { return similar(screenColour(picture, 175, 75), GetSysColor(COLOR_BTNFACE)); }, 5s))
        << hex(screenColour(picture, 175, 75));
    ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
    const InstallWatch watch = watchInstall(process, window, {kConfirmCaption});
    ASSERT_NE(watch.question, nullptr);
    ASSERT_TRUE(pressButton(watch.question, IDNO));
    EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
    expectInstalled();
    expectWorkDirectoryRemoved();
}

} // namespace

namespace {

// The window and its install work alike on the Windows versions the installer tells apart.
TEST_F(InstallerWindow, InstallsThroughTheWindowOnEachWindowsVersion)
{
    for (const char* version : {"win98", "win2k", "winxp"}) {
        SCOPED_TRACE(version);
        const winsys_test::PrefixVersion switched(version);
        ASSERT_TRUE(switched.set());
        Process process(withLicence());
        HWND window = waitForInstallerWindow(process);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(controlText(window, ids::kInstallButtonId), "Accept and Install");
        ASSERT_TRUE(pressButton(window, ids::kInstallButtonId));
        const InstallWatch watch = watchInstall(process, window, {kConfirmCaption});
        ASSERT_NE(watch.question, nullptr) << ::testing::PrintToString(watch.statuses);
        EXPECT_EQ(status(window), kComplete);
        ASSERT_TRUE(pressButton(watch.question, IDNO));
        EXPECT_EQ(process.waitForExit(30s), std::optional<DWORD>(0));
        expectInstalled();
        EXPECT_EQ(readFile(dataDir + "licence.txt"), readFile(fullPath(std::string(PACKAGE_SOURCE_DIR) + "/licence.txt")))
            << "the licence layout copies the licence beside the saver";
        expectWorkDirectoryRemoved();
        closeReadmeAndUninstall();
    }
}

} // namespace
