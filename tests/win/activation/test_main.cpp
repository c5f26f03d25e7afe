// Entry of the activation tests: run as is, or with --windows-version=NAME to run the
// version-dependent cases (the uninstall command, renames and marks for deletion at restart) once
// more under that Windows version.
#include <gtest/gtest.h>

#include "activation_support.h"
#include "winsys_test_support.h"

int main(int argc, char** argv)
{
    if (const auto code =
            winsys_test::runUnderWindowsVersion(
                argc, argv,
                "Names/RegisterUninstall.*:UninstallEntry.*:DisplayPropertiesTitles.*:ExistingSaver.*:RestartDeletion.*")) {
        return *code;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
