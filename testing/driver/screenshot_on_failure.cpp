// Saves the screen when a test fails, before its fixtures close the windows it shows.
#include "screenshot_on_failure.h"

#include "driver.h"

#include <cstdio>

namespace driver {

void ScreenshotOnFailure::OnTestEnd(const ::testing::TestInfo& info)
{
    if (!info.result()->Failed()) {
        return;
    }
    CreateDirectoryA(directory_.c_str(), nullptr);
    std::string path = directory_ + "\\" + info.test_suite_name() + "." + info.name() + ".bmp";
    for (char& c : path) {
        if (c == '/') {
            c = '_';
        }
    }
    if (saveScreenshot(path)) {
        std::printf("screenshot saved: %s\n", path.c_str());
    }
}

} // namespace driver
