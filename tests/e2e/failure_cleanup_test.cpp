// Quiet installs of damaged or refused installers: whatever fails, nothing is installed, nothing is
// written outside the work directory, and the work directory itself is gone when the installer ends.
#include "driver.h"
#include "earlier_saver.h"
#include "install_outcome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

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

// One changed byte anywhere in an installer the packer sealed is refused at start-up, before the
// package is read: in a stored member (which nothing else would notice), a compressed member, a
// compressed or stored entry, or the program itself.
TEST_F(FailedInstall, ChangedByteIsRefusedAsADamagedInstaller)
{
    struct Place {
        const char* label;
        std::function<std::size_t(outcome::InstallerImage&)> at;
    };
    const Place places[] = {
        {"stored member of the stored data file", [](auto& image) { return image.memberDataOffset(1) + 100; }},
        {"compressed member", [](auto& image) { return image.memberDataOffset(2) + 50; }},
        {"compressed engine",
         [](auto& image) {
             return std::size_t(image.table().entries[format::index(format::Slot::engine)].start) +
                    image.entrySize(format::Slot::engine) / 2;
         }},
        {"stored support file",
         [](auto& image) { return std::size_t(image.table().entries[format::index(format::Slot::support7)].start); }},
        {"compressed readme, written at start-up",
         [](auto& image) { return std::size_t(image.table().entries[format::index(format::Slot::readme)].start) + 10; }},
        {"the program", [](auto&) { return std::size_t(1000); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.label);
        outcome::InstallerImage image(installer);
        image.bytes().at(place.at(image)) ^= 0x10;
        const std::string program = scratch + "changed.exe";
        image.save(program, outcome::InstallerImage::Checksum::keep);

        const outcome::Run run = outcome::runAnsweringDialogs(program, "/q");
        ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        EXPECT_EQ(run.code(), -608);
        ASSERT_EQ(run.dialogs.size(), 2u);
        EXPECT_EQ(run.dialogs[0].caption, "Error");
        EXPECT_EQ(run.dialogs[0].text, "Vantrel Error: The installer file is damaged: its contents do not match the "
                                       "checksum recorded when it was made.\r\n\r\nFile: " +
                                           program + "\r\n\r\nNothing was installed. Please get a new copy of the "
                                                     "installer.");
        EXPECT_EQ(run.dialogs[1].text, "Installer file is corrupted. Vantrel Error: -608. ");
        expectNothingChanged();
    }
}

// An upgrade over an installed saver that fails late, after the earlier copy was set aside: the
// earlier saver is back as it was, byte for byte (the user's settings file too), with its
// uninstall entry and system.ini's line, nothing stays under a set-aside name and nothing in TEMP.
class FailedUpgrade : public FailedInstall {
protected:
    earlier::SaverImage earlierSaver;

    void SetUp() override
    {
        FailedInstall::SetUp();
        ASSERT_NO_FATAL_FAILURE(earlier::install(installer, kTitle));
        earlierSaver = earlier::SaverImage::capture(kTitle);
        ASSERT_TRUE(earlierSaver.files.contains(kTitle + " dir\\settings.ini"));
        ASSERT_NE(earlierSaver.screenSaver, "");
    }

    void TearDown() override
    {
        earlier::remove(kTitle);
        FailedInstall::TearDown();
    }

    void expectEarlierSaverBack(const std::string& label)
    {
        EXPECT_EQ(earlier::differences(earlierSaver, earlier::SaverImage::capture(kTitle)), std::vector<std::string>{})
            << label;
        EXPECT_EQ(earlier::setAsideLeftovers(kTitle), std::vector<std::string>{}) << label;
        EXPECT_EQ(outcome::differences(before.temp, outcome::SystemState::capture(temp, kTitle).temp),
                  std::vector<std::string>{})
            << label << ": in TEMP";
    }
};

TEST_F(FailedUpgrade, DamagedPackageLeavesTheEarlierSaverAsItWas)
{
    auto entry = [](format::Slot which, const std::function<void(format::PackageEntry&)>& edit) {
        return [which, edit](outcome::InstallerImage& image) { edit(image.table().entries[format::index(which)]); };
    };
    const FaultCase cases[] = {
        {"compressed engine expanding short", entry(format::Slot::engine, [](auto& e) { e.expandedSize += 10; }), -13,
         nullptr},
        {"compressed member expanding short",
         [](outcome::InstallerImage& image) {
             image.editMemberHeader(2, [](format::MemberHeader& h) { h.expandedSize += 10; });
         },
         -13, nullptr},
        {"member refused for its name",
         [](outcome::InstallerImage& image) {
             image.editMember(2, [](format::DataFileIndexRecord& r) { format::setMemberName(r, "..\\escaped.txt"); });
         },
         -601, nullptr},
    };
    for (const FaultCase& c : cases) {
        const outcome::Run run = outcome::runAnsweringDialogs(damaged("damaged.exe", c.edit), "/q");
        ASSERT_TRUE(run.exitCode.has_value()) << c.label << ": the installer did not end";
        EXPECT_EQ(run.code(), c.code) << c.label;
        expectEarlierSaverBack(c.label);
    }
}

// A file of the earlier saver held open by another program (a data file member, the readme)
// cannot be set aside: the upgrade is refused with the system's sharing violation before anything
// is written, and whatever had been moved aside comes back.
TEST_F(FailedUpgrade, FileInUseLeavesTheEarlierSaverAsItWas)
{
    const std::string dataDir = outcome::systemDir() + kTitle + " dir\\";
    for (const char* inUse : {"movie.swf", "readme.txt"}) {
        {
            const HANDLE lock =
                CreateFileA((dataDir + inUse).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE) << inUse;
            const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
            CloseHandle(lock);
            ASSERT_TRUE(run.exitCode.has_value()) << inUse << ": the installer did not end";
            EXPECT_EQ(run.code(), ERROR_SHARING_VIOLATION) << inUse;
        }
        expectEarlierSaverBack(inUse);
    }
}

// A package titled "Sea" whose engine entry is named after the installed saver would write over
// that saver's engine without setting it aside, and its clean-up would delete it: refused at
// start-up, the installed saver stays whole and nothing of "Sea" appears.
TEST_F(FailedUpgrade, AnEngineNamedAfterAnotherSaverIsRefusedAndThatSaverStaysWhole)
{
    const std::string sea = damaged("sea.exe", [](outcome::InstallerImage& image) {
        format::setTitle(image.table().header, "Sea");
    });
    const outcome::Run run = outcome::runAnsweringDialogs(sea, "/q");
    ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
    EXPECT_EQ(run.code(), -610);
    ASSERT_FALSE(run.dialogs.empty());
    EXPECT_NE(run.dialogs[0].text.find("is not named after the screen saver"), std::string::npos)
        << run.dialogs[0].text;
    expectEarlierSaverBack("engine named after the installed saver");
    EXPECT_FALSE(fileExists(outcome::systemDir() + "Sea.scr"));
    EXPECT_FALSE(directoryExists(outcome::systemDir() + "Sea dir"));
}

// The bytes of a file as read through a handle another program holds open.
std::vector<char> contentThrough(HANDLE file)
{
    std::vector<char> bytes(GetFileSize(file, nullptr));
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        got = 0;
    }
    bytes.resize(got);
    return bytes;
}

// What cannot go back is reported and kept under its set-aside name: here the new engine, held
// open by another program as soon as it is written, can be neither removed nor replaced.
TEST_F(FailedUpgrade, WhatCannotBePutBackIsReportedAndKept)
{
    const std::string system = outcome::systemDir();
    const std::string engine = system + kTitle + ".scr";
    const std::string engineAside = engine + ".zqa";
    const std::vector<char> earlierEngine(earlierSaver.files.at(kTitle + ".scr").begin(),
                                          earlierSaver.files.at(kTitle + ".scr").end());
    const std::string program = damaged("short-member.exe", [](outcome::InstallerImage& image) {
        image.editMemberHeader(2, [](format::MemberHeader& h) { h.expandedSize += 10; });
    });
    // The holder has only the moment between the new engine's write and the take-back; on a busy
    // machine it may come too late, and then the earlier saver is simply back: try again.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        std::atomic<bool> ended{false};
        std::atomic<HANDLE> held{INVALID_HANDLE_VALUE};
        std::thread holder([&] {
            driver::waitUntil([&] { return ended || fileExists(engineAside); }, driver::Duration(60000));
            driver::waitUntil([&] {
                held = CreateFileA(engine.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                return ended || held != INVALID_HANDLE_VALUE;
            }, driver::Duration(60000));
        });
        const outcome::Run run = outcome::runAnsweringDialogs(program, "/q");
        ended = true;
        holder.join();
        const bool heldTheNewEngine = held != INVALID_HANDLE_VALUE && contentThrough(held) != earlierEngine;
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held.load());
        }
        EXPECT_EQ(run.code(), -13);
        if (!heldTheNewEngine) {
            EXPECT_EQ(earlier::differences(earlierSaver, earlier::SaverImage::capture(kTitle)), std::vector<std::string>{});
            continue;
        }
        ASSERT_FALSE(run.dialogs.empty());
        EXPECT_EQ(run.dialogs.back().caption, "Error");
        EXPECT_EQ(run.dialogs.back().text, "The screen saver that was installed before could not be put back "
                                           "completely. What could not be put back is kept under these names:\r\n\r\n" +
                                               engineAside);
        EXPECT_EQ(readFile(engineAside), earlierEngine);
        // Everything else is back.
        EXPECT_EQ(earlier::differences(earlierSaver, earlier::SaverImage::capture(kTitle)),
                  (std::vector<std::string>{"~ " + kTitle + ".scr"}));
        return;
    }
    FAIL() << "the new engine was never held between its write and the take-back";
}

TEST_F(FailedUpgrade, SuccessfulUpgradeLeavesNoSetAsideCopy)
{
    const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
    driver::waitForAnyWindow("readme.txt - Notepad", driver::Duration(10000));
    driver::closeWindowsTitled("readme.txt - Notepad");
    EXPECT_EQ(run.code(), 0);
    EXPECT_EQ(earlier::setAsideLeftovers(kTitle), std::vector<std::string>{});
    const earlier::SaverImage upgraded = earlier::SaverImage::capture(kTitle);
    EXPECT_NE(upgraded.files.at(kTitle + ".scr"), earlierSaver.files.at(kTitle + ".scr")) << "the engine was not replaced";
    EXPECT_NE(upgraded.files.at(kTitle + " dir\\saver1.dll"), earlierSaver.files.at(kTitle + " dir\\saver1.dll"));
    EXPECT_FALSE(upgraded.files.contains(kTitle + " dir\\settings.ini")) << "the earlier data directory goes, as ever";
    EXPECT_EQ(upgraded.screenSaver, earlierSaver.screenSaver);
}

} // namespace
