// Entry of the Flash tests: run as is, or with --windows-version=NAME to check the Windows kind
// once more under that Windows version.
#include <gtest/gtest.h>

#include "winsys_test_support.h"

int main(int argc, char** argv)
{
    if (const auto code = winsys_test::runUnderWindowsVersion(argc, argv, "SwitchedWindows.*")) return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
