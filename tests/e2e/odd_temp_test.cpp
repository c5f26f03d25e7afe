// Quiet installs under odd TEMP values: with spaces or characters of the ANSI code page beyond
// ASCII the install works and leaves the folder as it was; a missing folder, an unwritable one, or
// one whose 1000 work directory names are all taken, ends the start-up with the system's error code
// and a report that names the folder, the cause and the remedy, installs nothing and writes nothing
// anywhere. And an install killed part way, then run again.
#include "driver.h"
#include "install_outcome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace driver;

namespace {

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Coral Aquarium";

void removeTree(const std::string& dir)
{
    for (const std::string& name : listNames(dir + "\\*")) {
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "\\" + name;
        if (directoryExists(path))
            removeTree(path);
        else
            DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(dir.c_str());
}

struct TempCase {
    const char* label;
    std::string temp;
    int takenNames;       // work directory names ZQF1.. made beforehand
    bool create;          // whether the folder exists (an unwritable one is made by system_faults.sh)
    std::int32_t code;    // the exit code
    const char* cause;    // the report's first line after "Installation Error: ", for failures
    const char* advice;   // what it tells the user to do
};

// The unwritable folder the test's wrapper provides, when it could.
const char kUnwritableFolder[] = "C:\\e2e-unwritable";

void writeFile(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

bool unwritableFolderProvided()
{
    return environment("E2E_FAULTS") == "unwritable-folder";
}

class InstallEnvironment : public ::testing::Test {
protected:
    const std::string installer = fullPath(AQUARIUM_EXE);
    const std::string engine = outcome::systemDir() + "Coral Aquarium.scr";
    const std::string dataDir = outcome::systemDir() + "Coral Aquarium dir\\";
    const std::string savedTemp = environment("TEMP");
    const std::string savedTmp = environment("TMP");
    std::string savedProfile;

    void SetUp() override
    {
        savedProfile = outcome::SystemState::capture(savedTemp, "Coral Aquarium").screenSaver;
    }

    void TearDown() override
    {
        SetEnvironmentVariableA("TEMP", savedTemp.c_str());
        SetEnvironmentVariableA("TMP", savedTmp.c_str());
        uninstall();
    }

    void uninstall()
    {
        if (fileExists(dataDir + "readme.txt"))
            waitForAnyWindow("readme.txt - Notepad", 10s);
        closeWindowsTitled("readme.txt - Notepad");
        removeTree(dataDir.substr(0, dataDir.size() - 1));
        DeleteFileA(engine.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile.c_str(), "system.ini");
    }
};

TEST_F(InstallEnvironment, InstallsOrFailsCleanlyWhateverTempHolds)
{
    const char* missing = "The folder for temporary files does not exist, so the installer cannot make its work "
                          "folder there.";
    const char* missingAdvice = "Create this folder, or set the TEMP environment variable to a folder that exists, "
                                "and run the installer again.";
    const TempCase cases[] = {
        {"spaces", "C:\\e2e temp with spaces", 0, true, 0, nullptr, nullptr},
        {"ANSI letters beyond ASCII", "C:\\e2e-t\xE9mp-\xC5\xF1", 0, true, 0, nullptr, nullptr},
        {"missing", "C:\\e2e-no-such-temp", 0, false, ERROR_PATH_NOT_FOUND, missing, missingAdvice},
        {"missing parent", "C:\\e2e-no-such-parent\\temp", 0, false, ERROR_PATH_NOT_FOUND, missing, missingAdvice},
        {"a file, not a folder", "C:\\e2e-temp-file.txt", 0, false, ERROR_PATH_NOT_FOUND, missing, missingAdvice},
        {"unwritable", kUnwritableFolder, 0, true, ERROR_ACCESS_DENIED,
         "The installer cannot make its work folder in the folder for temporary files: the folder cannot be "
         "written to.",
         "Make sure you may write to this folder and that its drive has free space, or set the TEMP environment "
         "variable to another folder, and run the installer again."},
        {"every work directory name taken", "C:\\e2e-full-temp", 1000, true, ERROR_ALREADY_EXISTS,
         "The folder for temporary files has no free name left for the installer's work folder: ZQF1 to ZQF1000 "
         "are all taken.",
         "Delete the ZQF folders that earlier installs left there, and run the installer again."},
    };
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.label);
        const bool unwritable = c.temp == kUnwritableFolder;
        if (unwritable && !unwritableFolderProvided()) {
            std::printf("%s: skipped, no unwritable folder (run through system_faults.sh)\n", c.label);
            continue;
        }
        if (!unwritable) {
            removeTree(c.temp);
            DeleteFileA(c.temp.c_str());
        }
        if (c.create && !unwritable)
            ASSERT_TRUE(CreateDirectoryA(c.temp.c_str(), nullptr));
        if (std::string(c.label) == "a file, not a folder")
            writeFile(c.temp, "not a folder");
        if (unwritable) {
            const std::string probe = c.temp + "\\probe.txt";
            ASSERT_EQ(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
                      INVALID_HANDLE_VALUE)
                << c.temp << " can be written to";
        }
        for (int n = 1; n <= c.takenNames; ++n)
            CreateDirectoryA((c.temp + "\\ZQF" + std::to_string(n)).c_str(), nullptr);
        const auto before = outcome::treeOf(c.temp);
        const outcome::SystemState elsewhere = outcome::SystemState::capture(savedTemp, "Coral Aquarium");
        SetEnvironmentVariableA("TEMP", c.temp.c_str());
        SetEnvironmentVariableA("TMP", c.temp.c_str());

        const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
        SetEnvironmentVariableA("TEMP", savedTemp.c_str());
        SetEnvironmentVariableA("TMP", savedTmp.c_str());

        ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        EXPECT_EQ(run.code(), c.code);
        EXPECT_EQ(fileExists(engine), c.code == 0);
        EXPECT_EQ(outcome::differences(before, outcome::treeOf(c.temp)), std::vector<std::string>{})
            << "left in " << c.temp;
        EXPECT_EQ(directoryExists(c.temp), c.create) << "TEMP was created or removed";
        if (c.code != 0) {
            // One report, telling what is wrong with which folder and what to do; not a damaged installer.
            ASSERT_EQ(run.dialogs.size(), 1u);
            EXPECT_EQ(run.dialogs[0].caption, "Error");
            EXPECT_EQ(run.dialogs[0].text, std::string("Installation Error: ") + c.cause + "\r\n\r\nFolder: " +
                                               c.temp + "\\\r\n\r\n" + c.advice +
                                               "\r\n\r\nNothing was installed. Vantrel Error: " +
                                               std::to_string(c.code) + ".");
            const outcome::SystemState after = outcome::SystemState::capture(savedTemp, "Coral Aquarium");
            EXPECT_EQ(outcome::differences(elsewhere.temp, after.temp), std::vector<std::string>{})
                << "written to the usual TEMP";
            EXPECT_EQ(outcome::differences(elsewhere.system, after.system), std::vector<std::string>{})
                << "written to the system directory";
            EXPECT_EQ(after.screenSaver, elsewhere.screenSaver);
            EXPECT_FALSE(after.uninstallEntry);
        }
        uninstall();
        if (!unwritable) {
            removeTree(c.temp);
            DeleteFileA(c.temp.c_str());
        }
    }
}

// An installer killed part way (in its start-up, or while it writes the saver) leaves at most files
// the user can delete, and a second run installs.
TEST_F(InstallEnvironment, KilledPartWayThenRunAgainInstalls)
{
    struct KillPoint {
        const char* label;
        std::function<bool()> reached;
    };
    const std::string temp = savedTemp;
    auto workDirs = [&] { return outcome::treeOf(temp); };
    const auto tempBefore = workDirs();
    const KillPoint points[] = {
        {"work directory made", [&] { return workDirs().size() != tempBefore.size(); }},
        {"engine written", [&] { return fileExists(engine); }},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.label);
        {
            Process first(installer, "/q");
            const bool reached = waitUntil([&] { return point.reached() || !first.running(); }, 60s);
            const bool killedRunning = reached && first.running();
            first.kill();
            if (!killedRunning)
                std::printf("%s: the installer ended before it could be killed there\n", point.label);
        }
        const outcome::Run second = outcome::runAnsweringDialogs(installer, "/q");
        ASSERT_TRUE(second.exitCode.has_value());
        EXPECT_EQ(second.code(), 0) << "the second run did not install";
        EXPECT_TRUE(fileExists(engine));
        // Whatever the killed run left in TEMP can be removed by the user.
        for (const std::string& line : outcome::differences(tempBefore, workDirs())) {
            const std::string path = temp + "\\" + line.substr(2);
            if (line.back() == '\\' || directoryExists(path))
                continue;
            EXPECT_TRUE(DeleteFileA(path.c_str())) << path;
        }
        for (const std::string& line : outcome::differences(tempBefore, workDirs()))
            removeTree(temp + "\\" + line.substr(2, line.size() - 3));
        EXPECT_EQ(outcome::differences(tempBefore, workDirs()), std::vector<std::string>{});
        uninstall();
    }
}

} // namespace
