// Opening and closing Display Properties. Wine has no desk.cpl: the stand-in applet (built from
// testing/stand-ins/desk_cpl) is placed in the prefix's system directory for the cases that need
// it and removed afterwards; every window and process it opens is closed by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "driver.h"
#include "winsys/display_properties.h"
#include "winsys/existing_saver.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Display Properties";
constexpr int kArgumentLabelId = 100;

std::string systemDeskCpl()
{
    char dir[MAX_PATH] = {};
    GetSystemDirectoryA(dir, MAX_PATH);
    return std::string(dir) + "\\desk.cpl";
}

// The build tree's path of the stand-in, as Wine sees the host's file system (drive Z:).
std::string standInPath()
{
    std::string path = DESK_CPL_STAND_IN;
    if (!path.empty() && path.front() == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// The stand-in in the system directory for the life of this object; the directory is left as found.
class InstalledStandIn {
public:
    InstalledStandIn()
    {
        if (GetFileAttributesA(systemDeskCpl().c_str()) != INVALID_FILE_ATTRIBUTES) {
            return;  // a desk.cpl is there already: not ours to replace
        }
        installed_ = CopyFileA(standInPath().c_str(), systemDeskCpl().c_str(), TRUE) != 0;
    }
    ~InstalledStandIn()
    {
        if (installed_) {
            DeleteFileA(systemDeskCpl().c_str());
        }
    }
    InstalledStandIn(const InstalledStandIn&) = delete;
    InstalledStandIn& operator=(const InstalledStandIn&) = delete;
    bool installed() const { return installed_; }

private:
    bool installed_ = false;
};

// Whatever Display Properties window the case opened: closed, and its process ended, at scope end.
class OpenedWindow {
public:
    explicit OpenedWindow(HWND window) : window_(window)
    {
        DWORD processId = 0;
        if (window_ != nullptr) {
            GetWindowThreadProcessId(window_, &processId);
            process_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
        }
    }
    ~OpenedWindow()
    {
        if (process_ == nullptr) {
            return;
        }
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            PostMessageA(window_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process_, 5000) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 1);
            }
        }
        CloseHandle(process_);
    }
    OpenedWindow(const OpenedWindow&) = delete;
    OpenedWindow& operator=(const OpenedWindow&) = delete;
    bool ended(DWORD timeoutMs) const { return process_ != nullptr && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0; }

private:
    HWND window_;
    HANDLE process_ = nullptr;
};

HWND waitForDisplayProperties(driver::Duration timeout)
{
    HWND window = nullptr;
    driver::waitUntil([&] { return (window = FindWindowA(nullptr, kTitle)) != nullptr; }, timeout);
    return window;
}

TEST(DisplayProperties, NotOfferedStartsNothing)
{
    const InstalledStandIn standIn;
    ASSERT_TRUE(standIn.installed());
    EXPECT_FALSE(openDisplayProperties(false));
    // The offered case below shows the window well within this time.
    const OpenedWindow opened(waitForDisplayProperties(5s));
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
}

TEST(DisplayProperties, OfferedStartsTheControlPanelOnItsPageAndCancelClosesIt)
{
    const InstalledStandIn standIn;
    ASSERT_TRUE(standIn.installed());
    openDisplayProperties(true);
    HWND window = waitForDisplayProperties(20s);
    const OpenedWindow opened(window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(driver::controlText(window, kArgumentLabelId), "1");

    EXPECT_TRUE(closeDisplayProperties());
    EXPECT_TRUE(driver::waitUntil([&] { return !IsWindow(window); }, 10s));
    EXPECT_TRUE(opened.ended(10000));
}

TEST(DisplayProperties, WithoutAControlPanelThePollingEndsAndNothingIsLeftOpen)
{
    if (GetFileAttributesA(systemDeskCpl().c_str()) != INVALID_FILE_ATTRIBUTES) {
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
