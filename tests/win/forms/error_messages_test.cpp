// The texts of a failed file step, built from the string table: each code with a text of its own,
// and the general one that names the file twice.
#include <gtest/gtest.h>

#include <string>

#include "base/error_messages.h"

namespace {

TEST(InstallErrorText, EachCodeGetsItsOwnText)
{
    struct Case {
        int32_t code;
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {5, "5",
         "Installation Error: 5\r\n\r\nInsufficient user account privileges.\r\n\r\nThe current user account has "
         "insufficient privileges to install screen savers. Please contact your system administrator for help in "
         "performing this installation."},
        {-38, "C:\\not used",
         "Installation Error: Screen saver cannot be replaced.\r\n\r\nPlease close the screen saver control panel "
         "and try again. If the install fails again, you may have insufficient privileges to install screen savers. "
         "Please contact your system administrator for assistance."},
        {-523, "C:\\Temp\\ZQF1\\temp.dat",
         "Installation Error: C:\\Temp\\ZQF1\\temp.dat\r\n\r\nPlease retry installation. If this message appears "
         "again, the installation cannot be completed because your user account has limited installation "
         "privileges. To complete this installation, login with administrative privileges and rerun this "
         "installer."},
        {-13, "C:\\Windows\\System32\\Reef dir\\a.dll",
         "Installation Error: C:\\Windows\\System32\\Reef dir\\a.dll\r\n\r\nProblem with file "
         "C:\\Windows\\System32\\Reef dir\\a.dll. "},
        {100, "", "Installation Error: \r\n\r\nProblem with file . "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(installErrorText(c.code, c.file), c.expected) << "code " << c.code;
    }
}

} // namespace
