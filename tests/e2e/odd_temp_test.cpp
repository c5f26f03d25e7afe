// Quiet installs under odd TEMP values: with spaces or characters of the ANSI code page beyond
// ASCII the install works and leaves the folder as it was; a missing folder, or one whose 1000 work
// directory names are all taken, ends the start-up with the system's error code, installs nothing
// and writes nothing there. And an install killed part way, then run again.
#include "driver.h"
#include "install_outcome.h"

#include <gtest/gtest.h>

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
    bool create;          // whether the folder exists
    std::int32_t code;    // the exit code
};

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
    const TempCase cases[] = {
        {"spaces", "C:\\e2e temp with spaces", 0, true, 0},
        {"ANSI letters beyond ASCII", "C:\\e2e-t\xE9mp-\xC5\xF1", 0, true, 0},
        {"missing", "C:\\e2e-no-such-temp", 0, false, ERROR_PATH_NOT_FOUND},
        {"every work directory name taken", "C:\\e2e-full-temp", 1000, true, ERROR_ALREADY_EXISTS},
    };
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.label);
        removeTree(c.temp);
        if (c.create)
            ASSERT_TRUE(CreateDirectoryA(c.temp.c_str(), nullptr));
        for (int n = 1; n <= c.takenNames; ++n)
            CreateDirectoryA((c.temp + "\\ZQF" + std::to_string(n)).c_str(), nullptr);
        const auto before = outcome::treeOf(c.temp);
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
            ASSERT_FALSE(run.dialogs.empty()) << "the failure was not reported";
            EXPECT_NE(run.dialogs.back().text.find(std::to_string(c.code)), std::string::npos)
                << run.dialogs.back().text;
        }
        uninstall();
        removeTree(c.temp);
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
