// Opening and closing Display Properties. Wine has no desk.cpl: the stand-in applet (built from
// testing/stand-ins/desk_cpl) is placed in the prefix's system directory for the cases that need
// it and removed afterwards; every window and process it opens is closed by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "control_panel.h"
#include "winsys/display_properties.h"
#include "winsys/existing_saver.h"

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

} // namespace
