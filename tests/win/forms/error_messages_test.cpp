// The texts of a failed file step, built from the string table: each code with a text of its own,
// and the general one that names the file twice.
#include <gtest/gtest.h>

#include <string>

#include "base/error_messages.h"

namespace {

TEST(InstallErrorText, EachCodeGetsItsOwnText)
{
    // code is passed to installErrorText, file fills its file slot, and expected is the whole
    // text, including the CRLF pairs between paragraphs.
    struct Case {
        int32_t code;
        std::string file;
        std::string expected;
    };
    // The rows show how the file is used: code 5 puts it only in the heading, -38 leaves it out
    // entirely, -523 names it once, and -13 and 100 fall to the general text, which names it
    // twice. With an empty file, both slots are empty. Codes 112 and 39 share one disk-space text,
    // and each places the file in the heading.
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
        {112, "C:\\Windows\\System32\\Reef.scr",
         "Installation Error: C:\\Windows\\System32\\Reef.scr\r\n\r\nThere is not enough free space on the disk. "
         "Free some space on it and run the installer again."},
        {39, "C:\\Temp\\ZQF1\\temp.dat",
         "Installation Error: C:\\Temp\\ZQF1\\temp.dat\r\n\r\nThere is not enough free space on the disk. Free "
         "some space on it and run the installer again."},
    };
    // Each failure is labelled with its code, so a wrong row can be found in the output.
    for (const Case& c : cases) {
        EXPECT_EQ(installErrorText(c.code, c.file), c.expected) << "code " << c.code;
    }
}

// A work directory that could not be made: the cause told by the system's code, the folder, what
// to do, and the code itself.
TEST(WorkDirFailureText, NamesTheFolderTheCauseAndTheRemedy)
{
    // Each cause pairs with an advice text below; the cases map several codes onto one pair.
    const std::string missing = "The folder for temporary files does not exist, so the installer cannot make its "
                                "work folder there.";
    const std::string missingAdvice = "Create this folder, or set the TEMP environment variable to a folder that "
                                      "exists, and run the installer again.";
    const std::string unwritable = "The installer cannot make its work folder in the folder for temporary files: "
                                   "the folder cannot be written to.";
    const std::string unwritableAdvice = "Make sure you may write to this folder and that its drive has free space, "
                                         "or set the TEMP environment variable to another folder, and run the "
                                         "installer again.";
    // The range in this text is fixed, so the expected string must match it character for
    // character.
    const std::string taken = "The folder for temporary files has no free name left for the installer's work "
                              "folder: ZQF1 to ZQF1000 are all taken.";
    const std::string takenAdvice = "Delete the ZQF folders that earlier installs left there, and run the installer "
                                    "again.";
    struct Case {
        int32_t code;
        std::string cause;
        std::string advice;
    };
    // Codes 3, 2 and 267 give the missing-folder pair, 183 and 80 the taken-names pair, and 5, 19
    // and 112 the unwritable pair.
    const Case cases[] = {
        {3, missing, missingAdvice},      {2, missing, missingAdvice},     {267, missing, missingAdvice},
        {183, taken, takenAdvice},        {80, taken, takenAdvice},        {5, unwritable, unwritableAdvice},
        {19, unwritable, unwritableAdvice}, {112, unwritable, unwritableAdvice},
    };
    // A folder with a space and a trailing backslash shows that it is inserted verbatim, with no
    // quoting or trimming.
    const std::string folder = "C:\\Temp dir\\";
    for (const Case& c : cases) {
        // The text is built as heading with cause, folder line, advice, then a closing sentence
        // with the code in decimal: for code 267 it ends "Error: 267.".
        EXPECT_EQ(workDirFailureText(c.code, folder),
                  "Installation Error: " + c.cause + "\r\n\r\nFolder: C:\\Temp dir\\\r\n\r\n" + c.advice +
                      "\r\n\r\nNothing was installed. Vantrel Error: " + std::to_string(c.code) + ".")
            << "code " << c.code;
    }
}

} // namespace
