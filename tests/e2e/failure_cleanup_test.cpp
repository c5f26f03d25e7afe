// Quiet installs of damaged or refused installers: whatever fails, nothing is installed, nothing is
// written outside the work directory, and the work directory itself is gone when the installer ends.
#include "driver.h"
#include "install_outcome.h"

#include <gtest/gtest.h>

#include <functional>

using namespace driver;

namespace {

const std::string kTitle = "Coral Aquarium";

struct FaultCase {
    const char* label;
    std::function<void(outcome::InstallerImage&)> edit;
    std::int32_t code;
    const char* escapeTarget; // a file a refused name would have written, or nullptr
};

class FailedInstall : public ::testing::Test {
protected:
    const std::string installer = fullPath(AQUARIUM_EXE);
    const std::string temp = environment("TEMP");
    const std::string scratch = "C:\\e2e-damaged\\";
    outcome::SystemState before;

    void SetUp() override
    {
        CreateDirectoryA(scratch.c_str(), nullptr);
        before = outcome::SystemState::capture(temp, kTitle);
        ASSERT_FALSE(before.uninstallEntry) << "an earlier case left the saver installed";
    }

    void TearDown() override
    {
        for (const std::string& name : listNames(scratch + "*"))
            DeleteFileA((scratch + name).c_str());
        RemoveDirectoryA(scratch.c_str());
    }

    // A copy of the test installer changed by edit.
    std::string damaged(const std::string& name, const std::function<void(outcome::InstallerImage&)>& edit)
    {
        outcome::InstallerImage image(installer);
        edit(image);
        const std::string path = scratch + name;
        image.save(path);
        return path;
    }

    // Nothing installed, nothing left in TEMP, nothing added to the system directory.
    void expectNothingChanged()
    {
        const outcome::SystemState after = outcome::SystemState::capture(temp, kTitle);
        EXPECT_EQ(outcome::differences(before.temp, after.temp), std::vector<std::string>{}) << "in TEMP " << temp;
        EXPECT_EQ(outcome::differences(before.system, after.system), std::vector<std::string>{})
            << "in the system directory";
        EXPECT_EQ(after.screenSaver, before.screenSaver);
        EXPECT_FALSE(after.uninstallEntry);
    }

    // Runs the damaged installer quietly: the expected exit code, and no trace.
    void expectCleanFailure(const FaultCase& c)
    {
        SCOPED_TRACE(c.label);
        const outcome::Run run = outcome::runAnsweringDialogs(damaged("damaged.exe", c.edit), "/q");
        ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        EXPECT_EQ(run.code(), c.code);
        if (c.escapeTarget) {
            EXPECT_FALSE(fileExists(c.escapeTarget)) << "written outside its directory";
            DeleteFileA(c.escapeTarget);
        }
        expectNothingChanged();
    }
};

// Each member fault is met after the engine and the support files are in place and while the data
// file is open: the failed install must still take everything back and leave no work directory.
TEST_F(FailedInstall, MemberFaultsLeaveNothingInstalledAndNothingInTemp)
{
    auto rename = [](const char* name) {
        return [name](outcome::InstallerImage& image) {
            image.editMember(2, [name](format::DataFileIndexRecord& r) { format::setMemberName(r, name); });
        };
    };
    const FaultCase cases[] = {
        {"parent directories", rename("..\\..\\escaped-member.txt"), -601, "C:\\windows\\escaped-member.txt"},
        {"drive", rename("C:\\escaped-member.txt"), -601, "C:\\escaped-member.txt"},
        {"compressed member expanding short",
         [](outcome::InstallerImage& image) {
             image.editMemberHeader(2, [](format::MemberHeader& h) { h.expandedSize += 10; });
         },
         -13, nullptr},
        {"member header outside the file",
         [](outcome::InstallerImage& image) {
             image.editMember(2, [](format::DataFileIndexRecord& r) { r.offset = 0x7FFFFF00; });
         },
         -602, nullptr},
    };
    for (const FaultCase& c : cases)
        expectCleanFailure(c);
}

// Faults in the package table are met at start-up or while the entries are written.
TEST_F(FailedInstall, EntryFaultsLeaveNothingInstalledAndNothingInTemp)
{
    auto slot = [](format::Slot which, const std::function<void(format::PackageEntry&)>& edit) {
        return [which, edit](outcome::InstallerImage& image) { edit(image.table().entries[format::index(which)]); };
    };
    const FaultCase cases[] = {
        {"entry name leaving its directory",
         slot(format::Slot::support7, [](auto& e) { format::setEntryName(e, "..\\escaped-entry.txt"); }), -601,
         "C:\\windows\\system32\\escaped-entry.txt"},
        {"required entry missing", slot(format::Slot::support9, [](auto& e) { e.nameLength = 0; }), -531, nullptr},
        {"compressed engine expanding short", slot(format::Slot::engine, [](auto& e) { e.expandedSize += 10; }), -13,
         nullptr},
        {"package cut short",
         [](outcome::InstallerImage& image) { image.bytes().resize(image.bytes().size() - 60000); }, -602, nullptr},
    };
    for (const FaultCase& c : cases)
        expectCleanFailure(c);
}

} // namespace
