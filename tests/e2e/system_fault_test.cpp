// Quiet installs while the system directory fills up part way, or is read-only (both made by
// system_faults.sh outside Wine): the result code, nothing half-written left installed, nothing
// left in TEMP, system.ini and the uninstall entry untouched.
#include "driver.h"
#include "earlier_saver.h"
#include "install_outcome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace driver;

namespace {

const std::string kTitle = "Coral Aquarium";
constexpr std::uint64_t kPage = 4096; // the small filesystem counts whole pages
constexpr std::uint64_t kSmallDrive = 16 * 1024 * 1024; // more than system_faults.sh gives it

std::uint64_t freeBytes(const std::string& dir)
{
    ULARGE_INTEGER available{};
    GetDiskFreeSpaceExA(dir.c_str(), &available, nullptr, nullptr);
    return available.QuadPart;
}

std::uint64_t pages(std::uint64_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

class SystemFault : public ::testing::Test {
protected:
    const std::string installer = fullPath(AQUARIUM_EXE);
    const std::string temp = environment("TEMP");
    const std::string system = outcome::systemDir();
    const std::string filler = system + "e2e-filler.bin";

    // The cases run only where the wrapper made the fault.
    bool faultInPlace(const char* fault)
    {
        if (environment("E2E_FAULTS") == fault)
            return true;
        std::printf("skipped: no %s fault in place (run through system_faults.sh)\n", fault);
        return false;
    }

    // Fills the system directory's filesystem until leave bytes are free.
    void fillLeaving(std::uint64_t leave)
    {
        const std::uint64_t available = freeBytes(system);
        ASSERT_GT(available, leave + kPage) << "the small filesystem is smaller than the case needs";
        // Never fill a real drive: the wrapper's is 4 MB.
        ASSERT_LT(available, kSmallDrive) << "the system directory is not on the small filesystem";
        HANDLE file = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::vector<char> block(kPage, 'f');
        for (std::uint64_t written = 0; written < available - leave; written += kPage) {
            DWORD done = 0;
            if (!WriteFile(file, block.data(), kPage, &done, nullptr) || done != kPage)
                break;
        }
        CloseHandle(file);
        EXPECT_EQ(freeBytes(system), leave);
    }

    void TearDown() override { DeleteFileA(filler.c_str()); }

    // Runs the installer quietly with TEMP at tempDir: the code, and everything as it was. Returns
    // the dialogs it showed (a quiet install reports a failure by its exit code; some steps also
    // show one).
    std::vector<outcome::DialogSeen> expectFailureLeavingNothing(const std::string& tempDir, std::int32_t code)
    {
        const outcome::SystemState before = outcome::SystemState::capture(tempDir, kTitle);
        EXPECT_FALSE(before.uninstallEntry) << "an earlier case left the saver installed";
        SetEnvironmentVariableA("TEMP", tempDir.c_str());
        SetEnvironmentVariableA("TMP", tempDir.c_str());
        const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
        SetEnvironmentVariableA("TEMP", temp.c_str());
        SetEnvironmentVariableA("TMP", temp.c_str());

        EXPECT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        EXPECT_EQ(run.code(), code);
        const outcome::SystemState after = outcome::SystemState::capture(tempDir, kTitle);
        EXPECT_EQ(outcome::differences(before.temp, after.temp), std::vector<std::string>{}) << "in TEMP " << tempDir;
        EXPECT_EQ(outcome::differences(before.system, after.system), std::vector<std::string>{})
            << "in the system directory";
        EXPECT_EQ(after.screenSaver, before.screenSaver);
        EXPECT_FALSE(after.uninstallEntry);
        return run.dialogs;
    }
};

using SystemDirectoryFull = SystemFault;
using ReadOnlySystemDirectory = SystemFault;

// The drive fills up while the engine is written, after it, and while the data file's members are
// written; and a TEMP on that drive too small for the installer's copy of itself.
TEST_F(SystemDirectoryFull, FailsAndTakesBackWhatItWrote)
{
    if (!faultInPlace("system-full"))
        GTEST_SKIP();
    struct Case {
        const char* label;
        std::uint64_t leave; // bytes left free before the install
        bool tempOnTheDrive;
    };
    // The sizes of what is written first, from the test installer's own table: the engine, then
    // the support files, then the data file's members.
    outcome::InstallerImage image(installer);
    auto written = [&](format::Slot slot) {
        return pages(static_cast<std::uint64_t>(image.table().entries[format::index(slot)].expandedSize));
    };
    const std::uint64_t engine = written(format::Slot::engine);
    const std::uint64_t supportFiles =
        written(format::Slot::support7) + written(format::Slot::support9) + written(format::Slot::support10);
    const Case cases[] = {
        {"engine written part way", 64 * 1024, false},
        {"engine written, a support file part way", engine + 2 * kPage, false},
        {"engine and support files written, a member part way", engine + supportFiles + 2 * kPage,
         false},
        {"TEMP on the full drive", 64 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string tempDir = c.tempOnTheDrive ? system + "e2e-temp" : temp;
        if (c.tempOnTheDrive) {
            ASSERT_TRUE(CreateDirectoryA(tempDir.c_str(), nullptr));
        }
        ASSERT_NO_FATAL_FAILURE(fillLeaving(c.leave));
        const auto dialogs = expectFailureLeavingNothing(tempDir, ERROR_DISK_FULL);
        // Whatever is shown tells of the full disk, not of a damaged installer or file.
        for (const outcome::DialogSeen& dialog : dialogs) {
            EXPECT_NE(dialog.text.find("There is not enough free space on the disk."), std::string::npos)
                << dialog.text;
        }
        if (c.tempOnTheDrive) {
            ASSERT_EQ(dialogs.size(), 2u) << "a failed start-up is reported";
            EXPECT_EQ(dialogs[0].text, "Installation Error: " + tempDir + "\\ZQF1\\temp.dat\r\n\r\nThere is not "
                                       "enough free space on the disk. Free some space on it and run the installer "
                                       "again.");
        }
        DeleteFileA(filler.c_str());
        if (c.tempOnTheDrive)
            RemoveDirectoryA(tempDir.c_str());
    }
}

// An upgrade that runs out of space while it writes the data file's members puts back the saver
// it replaced, byte for byte, with its uninstall entry and system.ini's line.
TEST_F(SystemDirectoryFull, UpgradePutsBackTheEarlierSaver)
{
    if (!faultInPlace("system-full"))
        GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(earlier::install(installer, kTitle));
    const earlier::SaverImage earlierSaver = earlier::SaverImage::capture(kTitle);
    outcome::InstallerImage image(installer);
    auto written = [&](format::Slot slot) {
        return pages(static_cast<std::uint64_t>(image.table().entries[format::index(slot)].expandedSize));
    };
    ASSERT_NO_FATAL_FAILURE(fillLeaving(written(format::Slot::engine) + written(format::Slot::support7) +
                                        written(format::Slot::support9) + written(format::Slot::support10) +
                                        2 * kPage));
    const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
    DeleteFileA(filler.c_str());
    EXPECT_EQ(run.code(), ERROR_DISK_FULL);
    EXPECT_EQ(earlier::differences(earlierSaver, earlier::SaverImage::capture(kTitle)), std::vector<std::string>{});
    EXPECT_EQ(earlier::setAsideLeftovers(kTitle), std::vector<std::string>{});
    earlier::remove(kTitle);
}

TEST_F(ReadOnlySystemDirectory, FailsAndLeavesNothing)
{
    if (!faultInPlace("system-read-only"))
        GTEST_SKIP();
    const std::string probe = system + "e2e-probe.txt";
    ASSERT_EQ(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE)
        << "the system directory can be written to";
    expectFailureLeavingNothing(temp, ERROR_ACCESS_DENIED);
}

} // namespace
