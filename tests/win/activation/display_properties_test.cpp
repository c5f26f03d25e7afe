// Opening and closing Display Properties. Wine has no desk.cpl: the stand-in applet (built from
// testing/stand-ins/desk_cpl) is placed in the prefix's system directory for the cases that need
// it and removed afterwards; every window and process it opens is closed by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "control_panel.h"
#include "winsys/display_properties.h"
#include "winsys/existing_saver.h"
#include "winsys_test_support.h"

#include <vector>

namespace {

using namespace std::chrono_literals;
using driver::DeskCplStandIn;
using driver::OpenedWindow;
using driver::waitForDisplayProperties;

constexpr const char* kTitle = driver::kDisplayPropertiesTitle;
constexpr int kArgumentLabelId = 100;

TEST(DisplayProperties, NotOfferedStartsNothing)
{
    const DeskCplStandIn standIn(DESK_CPL_STAND_IN);
    ASSERT_TRUE(standIn.installed());
    EXPECT_FALSE(openDisplayProperties(false));
    // The offered case below shows the window well within this time.
    const OpenedWindow opened(waitForDisplayProperties(5s));
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
}

TEST(DisplayProperties, OfferedStartsTheControlPanelOnItsPageAndCancelClosesIt)
{
    const DeskCplStandIn standIn(DESK_CPL_STAND_IN);
    ASSERT_TRUE(standIn.installed());
    openDisplayProperties(true);
    HWND window = waitForDisplayProperties(20s);
    const OpenedWindow opened(window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(driver::controlText(window, kArgumentLabelId), "1");

    EXPECT_TRUE(closeDisplayProperties());
    EXPECT_TRUE(driver::waitUntil([&] { return !IsWindow(window); }, 10s));
    EXPECT_TRUE(opened.ended(10s));
}

TEST(DisplayProperties, WithoutAControlPanelThePollingEndsAndNothingIsLeftOpen)
{
    if (GetFileAttributesA(driver::systemDeskCpl().c_str()) != INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this prefix has a desk.cpl";
    }
    EXPECT_FALSE(openDisplayProperties(true));
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
}

TEST(DisplayProperties, ClosingWithNoWindowOpenDoesNothing)
{
    ASSERT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    EXPECT_FALSE(closeDisplayProperties());
}

// From Windows Vista on, the control panel command opens a window titled "Screen Saver Settings",
// whose preview holds the old engine just the same: it is looked for after the existing titles and
// cancelled. Before Vista no window of the system has that title, and one of another program's is
// left alone. Runs under each Windows version the ctest entries choose.
TEST(DisplayPropertiesTitles, FromVistaOnScreenSaverSettingsIsFoundAndCancelledToo)
{
    const std::string& chosen = winsys_test::expectedWindowsVersion();
    if (chosen.empty()) {
        GTEST_SKIP() << "runs under a chosen Windows version (--windows-version)";
    }
    const OSVERSIONINFOA version = winsys_test::systemVersion();
    const bool vista = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 6;
    ASSERT_EQ(vista, chosen == "win7" || chosen == "win10") << "the prefix does not report " << chosen;
    const std::vector<std::string> expected = vista
        ? std::vector<std::string>{kTitle, driver::kScreenSaverSettingsTitle}
        : std::vector<std::string>{kTitle};
    EXPECT_EQ(displayPropertiesTitles(), expected);

    const DeskCplStandIn standIn(DESK_CPL_STAND_IN);
    ASSERT_TRUE(standIn.installed());
    const winsys_test::ScopedEnv title("DESK_CPL_STAND_IN_TITLE", driver::kScreenSaverSettingsTitle);
    bool found = openDisplayProperties(true);
    if (vista && !found) {
        // A prefix's first control panel start can outlast the polling; the window that comes late
        // shows it, and the next start is quick.
        HWND late = waitForDisplayProperties(20s, driver::kScreenSaverSettingsTitle);
        const OpenedWindow lateOne(late);
        ASSERT_NE(late, nullptr) << "no window, late or not";
        ASSERT_TRUE(closeDisplayProperties());
        ASSERT_TRUE(lateOne.ended(10s));
        found = openDisplayProperties(true);
    }
    EXPECT_EQ(found, vista) << "the polling waits for the window only where it is the system's";
    HWND window = waitForDisplayProperties(20s, driver::kScreenSaverSettingsTitle);
    const OpenedWindow opened(window);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(closeDisplayProperties(), vista);
    if (vista) {
        EXPECT_TRUE(driver::waitUntil([&] { return !IsWindow(window); }, 10s));
        EXPECT_TRUE(opened.ended(10s));
    } else {
        Sleep(500);
        EXPECT_TRUE(IsWindow(window)) << "another program's window was cancelled";
    }
}

} // namespace
