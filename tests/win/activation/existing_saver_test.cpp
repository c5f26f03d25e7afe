// An earlier copy of the saver: detection in the system and Windows directories, the overwrite
// question, setting it aside and putting it back or deleting it, the data directory, and the
// licence and readme copies. Two scratch
// directories stand in for the system and Windows directories.
#include <gtest/gtest.h>

#include <windows.h>

#include "activation_support.h"
#include "base/result_codes.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/existing_saver.h"
#include "winsys/saver_activation.h"
#include "winsys/saver_set_aside.h"
#include "winsys/set_aside_record.h"
#include "winsys_test_support.h"

namespace {

using winsys_test::exists;
using winsys_test::writeFile;

const std::string kName = "Harbor Lights";

class ExistingSaver : public ::testing::Test {
protected:
    void SetUp() override
    {
        installPaths().SystemDir = system.path();
        installPaths().WindowsDir = windows.path();
    }

    static void makeEngine(const winsys_test::ScratchDir& dir) { writeFile(dir / (kName + ".scr"), "old engine"); }
    static void makeDataDir(const winsys_test::ScratchDir& dir)
    {
        const std::string data = dir / (kName + " dir\\");
        CreateDirectoryA(data.c_str(), nullptr);
        CreateDirectoryA((data + "media").c_str(), nullptr);
        writeFile(data + "saver.dat", "old data");
        writeFile(data + "media\\clip.swf", "old movie");
    }

    int32_t prepare(bool confirm)
    {
        return prepareSaverTarget(system.path(), kName, confirm, confirm ? saverExistsQuestion() : std::string());
    }

    activation_test::PathsGuard paths;
    winsys_test::ScratchDir system;
    winsys_test::ScratchDir windows;
};

TEST_F(ExistingSaver, InstalledMeansAnEngineFileOrADataDirectory)
{
    EXPECT_FALSE(saverInstalledIn(system.path(), kName));
    writeFile(system / (kName + " dir"), "a file, not a directory");
    EXPECT_FALSE(saverInstalledIn(system.path(), kName));
    writeFile(system / "Other.scr", "another saver");
    EXPECT_FALSE(saverInstalledIn(system.path(), kName));

    makeEngine(windows);
    EXPECT_TRUE(saverInstalledIn(windows.path(), kName));
    DeleteFileA((system / (kName + " dir")).c_str());
    makeDataDir(system);
    EXPECT_TRUE(saverInstalledIn(system.path(), kName));
}

TEST_F(ExistingSaver, WithNoEarlierCopyNoQuestionIsAskedAndTheDataDirectoryIsCreated)
{
    activation_test::DialogAnswerer unexpected("Confirm", IDCANCEL, 1500);
    EXPECT_EQ(prepare(true), result::ok);
    unexpected.join();
    EXPECT_FALSE(unexpected.answered());
    EXPECT_TRUE(winsys_test::isDirectory(system / (kName + " dir")));
}

TEST_F(ExistingSaver, AnOldDataDirectoryInTheWindowsDirectoryIsRemovedAfterOk)
{
    makeDataDir(windows);
    activation_test::DialogAnswerer answerer("Confirm", IDOK);
    EXPECT_EQ(prepare(true), result::ok);
    answerer.join();
    ASSERT_TRUE(answerer.answered());
    EXPECT_EQ(answerer.text(), "Harbor Lights screen saver already exists. Overwrite?");
    EXPECT_FALSE(exists(windows / (kName + " dir")));
    EXPECT_FALSE(saverInstalledIn(windows.path(), kName));
    EXPECT_TRUE(winsys_test::isDirectory(system / (kName + " dir")));
    // Set aside until the install is known to have worked.
    EXPECT_EQ(winsys_test::readFile(windows / (kName + " dir.zqa\\media\\clip.swf")), "old movie");
    discardSetAsideSaver();
    EXPECT_FALSE(exists(windows / (kName + " dir.zqa")));
}

TEST_F(ExistingSaver, CancelGivesUserDeclinedAndChangesNothing)
{
    makeEngine(system);
    makeDataDir(windows);
    makeEngine(windows);
    activation_test::DialogAnswerer answerer("Confirm", IDCANCEL);
    EXPECT_EQ(prepare(true), result::userDeclined);
    answerer.join();
    EXPECT_TRUE(answerer.answered());
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "old engine");
    EXPECT_EQ(winsys_test::readFile(windows / (kName + ".scr")), "old engine");
    EXPECT_EQ(winsys_test::readFile(windows / (kName + " dir\\media\\clip.swf")), "old movie");
    EXPECT_FALSE(exists(system / (kName + " dir")));
}

TEST_F(ExistingSaver, QuietReplacementSetsBothCopiesAsideWithoutAQuestion)
{
    makeEngine(system);
    makeDataDir(system);
    makeEngine(windows);
    makeDataDir(windows);
    activation_test::DialogAnswerer unexpected("Confirm", IDCANCEL, 1500);
    EXPECT_EQ(prepare(false), result::ok);
    unexpected.join();
    EXPECT_FALSE(unexpected.answered());
    EXPECT_FALSE(exists(system / (kName + ".scr")));
    EXPECT_FALSE(saverInstalledIn(windows.path(), kName));
    // The data directory is there again, empty, for the new copy.
    EXPECT_TRUE(winsys_test::isDirectory(system / (kName + " dir")));
    EXPECT_FALSE(exists(system / (kName + " dir\\saver.dat")));
    for (const auto* dir : {&system, &windows}) {
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + ".scr.zqa")), "old engine");
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + " dir.zqa\\saver.dat")), "old data");
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + " dir.zqa\\media\\clip.swf")), "old movie");
    }
    // Once the new copy is in, the earlier one goes, as a plain removal would have done.
    discardSetAsideSaver();
    for (const auto* dir : {&system, &windows}) {
        EXPECT_FALSE(exists(*dir / (kName + ".scr.zqa")));
        EXPECT_FALSE(exists(*dir / (kName + " dir.zqa")));
    }
    EXPECT_FALSE(saverInstalledIn(windows.path(), kName));
}

TEST_F(ExistingSaver, AnEngineInUseGivesSaverInUseAndChangesNothing)
{
    makeEngine(system);
    makeDataDir(system);
    makeEngine(windows);
    const winsys_test::LockedFile preview(system / (kName + ".scr"));
    ASSERT_TRUE(preview.locked());
    EXPECT_EQ(prepare(false), result::saverInUse);
    EXPECT_TRUE(exists(system / (kName + ".scr")));
    EXPECT_EQ(winsys_test::readFile(windows / (kName + ".scr")), "old engine");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\media\\clip.swf")), "old movie");
    EXPECT_FALSE(exists(system / (kName + ".scr.zqa")));
    EXPECT_FALSE(exists(windows / (kName + ".scr.zqa")));
    EXPECT_FALSE(exists(system / (kName + " dir.zqa")));
}

// A failed install's clean-up removes what it wrote; then both copies come back where they were,
// with the uninstall entry and system.ini's line naming the earlier engine.
TEST_F(ExistingSaver, RestorePutsBackBothCopiesTheirUninstallEntryAndTheScreenSaverLine)
{
    const activation_test::SystemSettingsGuard settings;
    const activation_test::KeyGuard key(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyBase) + kName);
    makeEngine(system);
    makeDataDir(system);
    makeEngine(windows);
    makeDataDir(windows);
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyBase) + kName, "DisplayVersion", "1.0");
    const std::string earlierLine = shortPathOf(system / (kName + ".scr"));
    putActiveSaverSetting(earlierLine);
    installPaths().SaverName = kName;
    installPaths().SaverDataDir = system / (kName + " dir\\");

    ASSERT_EQ(prepare(false), result::ok);
    // What a failed install may leave before its clean-up.
    writeFile(system / (kName + ".scr"), "new engine");
    writeFile(system / (kName + " dir\\saver.dat"), "new data");
    ASSERT_EQ(writeActivationSetting(system / (kName + ".scr")), result::ok);
    cleanUpFailedInstall(kName + ".scr");
    EXPECT_FALSE(activation_test::keyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyBase) + kName));

    EXPECT_EQ(restoreSetAsideSaver(), std::vector<std::string>{});
    for (const auto* dir : {&system, &windows}) {
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + ".scr")), "old engine");
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + " dir\\saver.dat")), "old data");
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + " dir\\media\\clip.swf")), "old movie");
        EXPECT_FALSE(exists(*dir / (kName + ".scr.zqa")));
        EXPECT_FALSE(exists(*dir / (kName + " dir.zqa")));
    }
    EXPECT_EQ(activation_test::stringValue(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyBase) + kName, "DisplayVersion"),
              std::optional<std::string>("1.0"));
    EXPECT_EQ(activeSaverSetting(), shortPathOf(system / (kName + ".scr")));
}

// Without an earlier copy, a clean-up after activation must not leave system.ini naming the engine
// it removed: the line goes back to what it was.
TEST_F(ExistingSaver, RestoreWithoutAnEarlierCopyPutsBackTheScreenSaverLine)
{
    const activation_test::SystemSettingsGuard settings;
    putActiveSaverSetting("C:\\OTHER.SCR");
    ASSERT_EQ(prepare(false), result::ok);
    writeFile(system / (kName + ".scr"), "new engine");
    ASSERT_EQ(writeActivationSetting(system / (kName + ".scr")), result::ok);
    EXPECT_EQ(restoreSetAsideSaver(), std::vector<std::string>{});
    EXPECT_EQ(activeSaverSetting(), "C:\\OTHER.SCR");
}

// Setting aside is all or nothing: when one file of the data directory is held open by another
// program (an antivirus reading a picture), everything moved so far goes back, the user is told
// which file, and the upgrade is refused with the system's code. Left in place, the file would be
// lost if the upgrade failed later and its clean-up took it for the new saver's.
TEST_F(ExistingSaver, AFileInUseInTheDataDirectoryRefusesTheUpgradeAndMovesNothing)
{
    makeEngine(system);
    makeDataDir(system);
    writeFile(system / (kName + " dir\\media\\zz last.jpg"), "old picture");
    const std::string busy = system / (kName + " dir\\media\\clip.swf");
    const winsys_test::LockedFile lock(busy);
    ASSERT_TRUE(lock.locked());
    activation_test::DialogAnswerer error("Error", IDABORT);
    EXPECT_EQ(prepare(false), ERROR_SHARING_VIOLATION);
    error.join();
    ASSERT_TRUE(error.answered());
    EXPECT_NE(error.text().find(busy), std::string::npos) << error.text();
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "old engine");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\saver.dat")), "old data");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\media\\zz last.jpg")), "old picture");
    EXPECT_TRUE(exists(busy));
    for (const std::string& aside : {kName + ".scr.zqa", kName + " dir.zqa"}) {
        EXPECT_FALSE(exists(system / aside)) << aside;
    }
    EXPECT_FALSE(exists(setAsideRecordPath(system.path(), kName)));
    EXPECT_EQ(restoreSetAsideSaver(), std::vector<std::string>{});
}

// The one exception: a file the package itself writes into the data directory (a support DLL),
// held open by another program, stays where it is, since writing the package's file over it skips
// it and the install goes on with the old one; the rest is set aside and comes back around it.
TEST_F(ExistingSaver, APackageFileInUseStaysInPlaceAndTheRestIsSetAside)
{
    makeEngine(system);
    makeDataDir(system);
    const std::string support = system / (kName + " dir\\saver1.dll");
    writeFile(support, "old support");
    const winsys_test::LockedFile lock(support);
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(prepareSaverTarget(system.path(), kName, false, "", {"SAVER1.DLL", "saver.cfg"}), result::ok);
    EXPECT_TRUE(exists(support));
    EXPECT_FALSE(exists(system / (kName + " dir\\saver.dat")));
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir.zqa\\saver.dat")), "old data");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir.zqa\\media\\clip.swf")), "old movie");
    EXPECT_EQ(restoreSetAsideSaver(), std::vector<std::string>{});
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\saver.dat")), "old data");
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "old engine");
    EXPECT_TRUE(exists(support));
    EXPECT_FALSE(exists(system / (kName + " dir.zqa")));
}

// What an earlier run could not put back stays under its set-aside name for the user: a new
// install never merges into it (its success would delete it with its own copy).
TEST_F(ExistingSaver, ASetAsideNameAlreadyTakenRefusesTheUpgradeAndTouchesNeither)
{
    struct Case {
        const char* label;
        std::string taken;
    };
    for (const Case& c : {Case{"data directory", kName + " dir.zqa\\"}, Case{"engine", kName + ".scr.zqa"}}) {
        SCOPED_TRACE(c.label);
        makeEngine(system);
        makeDataDir(system);
        const std::string taken = system / c.taken;
        if (taken.back() == '\\') {
            CreateDirectoryA(taken.c_str(), nullptr);
            writeFile(taken + "kept.jpg", "kept from before");
        } else {
            writeFile(taken, "kept from before");
        }
        activation_test::DialogAnswerer error("Error", IDABORT);
        EXPECT_EQ(prepare(false), ERROR_ALREADY_EXISTS);
        error.join();
        EXPECT_TRUE(error.answered());
        EXPECT_EQ(winsys_test::readFile(taken.back() == '\\' ? taken + "kept.jpg" : taken), "kept from before");
        EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "old engine");
        EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\saver.dat")), "old data");
        EXPECT_FALSE(exists(setAsideRecordPath(system.path(), kName)));
        if (taken.back() == '\\') {
            DeleteFileA((taken + "kept.jpg").c_str());
            RemoveDirectoryA(taken.c_str());
        } else {
            DeleteFileA(taken.c_str());
        }
    }
}

// What cannot go back (its place is taken by a file in use) is reported and kept under its
// set-aside name, never deleted.
TEST_F(ExistingSaver, WhatCannotBePutBackStaysUnderItsSetAsideName)
{
    makeEngine(system);
    makeDataDir(system);
    ASSERT_EQ(prepare(false), result::ok);
    writeFile(system / (kName + ".scr"), "new engine");
    writeFile(system / (kName + " dir\\saver.dat"), "new data");
    const winsys_test::LockedFile engineInUse(system / (kName + ".scr"));
    const winsys_test::LockedFile dataInUse(system / (kName + " dir\\saver.dat"));
    ASSERT_TRUE(engineInUse.locked() && dataInUse.locked());
    EXPECT_EQ(restoreSetAsideSaver(),
              (std::vector<std::string>{system / (kName + ".scr.zqa"), system / (kName + " dir.zqa\\")}));
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr.zqa")), "old engine");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir.zqa\\saver.dat")), "old data");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\media\\clip.swf")), "old movie");
}

TEST_F(ExistingSaver, ADataDirectoryThatCannotBeCreatedGivesTheSystemError)
{
    EXPECT_EQ(createSaverDataDir(system / "missing\\", kName), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(prepareSaverTarget(system / "missing\\", kName, false, ""), ERROR_PATH_NOT_FOUND);
    makeDataDir(system);
    EXPECT_EQ(createSaverDataDir(system.path(), kName), result::ok);
    EXPECT_TRUE(exists(system / (kName + " dir\\saver.dat")));
}

TEST_F(ExistingSaver, NamesThatLeaveTheDirectoryAreRefusedBeforeAnythingIsRemoved)
{
    // "..\Victim" in system\inner\ names system\Victim.scr and system\Victim dir\.
    const std::string inner = system / "inner\\";
    CreateDirectoryA(inner.c_str(), nullptr);
    writeFile(system / "Victim.scr", "not ours");
    CreateDirectoryA((system / "Victim dir").c_str(), nullptr);
    writeFile(system / "Victim dir\\keep.txt", "not ours");
    for (const std::string& name : {std::string("..\\Victim"), std::string("C:Victim"), std::string()}) {
        SCOPED_TRACE("name '" + name + "'");
        EXPECT_EQ(prepareSaverTarget(inner, name, false, ""), result::unsafeName);
    }
    EXPECT_TRUE(exists(system / "Victim.scr"));
    EXPECT_TRUE(exists(system / "Victim dir\\keep.txt"));
}

// A killed installer leaves its set-aside copy and record; the next run reads the record and
// either puts the copy back (the new saver was not complete) or deletes it (it was), and leaves
// alone a record that a running installer holds.
class KilledInstall : public ExistingSaver {
protected:
    const std::string record = system / (kName + ".zqr");
    const std::string key = std::string(kUninstallKeyBase) + kName;

    // Sets the earlier copy aside, writes part of a new saver, and lets the record go as a killed
    // installer's would: still on disk, held by nobody. state is the record's state letter (with
    // 'M', the install was killed while it still moved the copy aside, so it wrote nothing new).
    void killDuringUpgrade(char state)
    {
        makeEngine(system);
        makeDataDir(system);
        makeDataDir(windows);
        activation_test::setStringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion", "1.0");
        putActiveSaverSetting(shortPathOf(system / (kName + ".scr")));
        ASSERT_EQ(prepare(false), result::ok);
        if (state == 'M') {
            // Half of the data directory still in place.
            ASSERT_TRUE(MoveFileA((system / (kName + " dir.zqa\\saver.dat")).c_str(),
                                  (system / (kName + " dir\\saver.dat")).c_str()));
        } else {
            writeFile(system / (kName + ".scr"), "new engine");
            writeFile(system / (kName + " dir\\saver.dat"), "new data");
            activation_test::setStringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion", "2.0");
            putActiveSaverSetting("C:\\NEW.SCR");
        }
        // Shared for writing, as this process holds the record open for writing.
        const HANDLE held = CreateFileA(record.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << "no record";
        std::string text(4096, '\0');
        DWORD got = 0;
        ReadFile(held, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
        CloseHandle(held);
        text.resize(got);
        ASSERT_EQ(text.substr(0, 23), "ZQ-SET-ASIDE 1\r\nstate=A");
        text[22] = state;
        removeSetAsideRecord();
        writeFile(record, text);
    }

    void expectEarlierCopyBack();

    const activation_test::SystemSettingsGuard settings;
    const activation_test::KeyGuard uninstallKey{HKEY_LOCAL_MACHINE, std::string(kUninstallKeyBase) + kName};
};

TEST_F(KilledInstall, AnIncompleteUpgradeIsTakenBackAndTheEarlierCopyRestored)
{
    for (const char state : {'A', 'M'}) {
        SCOPED_TRACE(std::string("state ") + state);
        ASSERT_NO_FATAL_FAILURE(killDuringUpgrade(state));
        recoverSetAsideSaver(system.path(), kName);
        expectEarlierCopyBack();
        for (const auto* dir : {&system, &windows}) {
            winsys_test::removeTree(*dir / (kName + ".scr"));
            winsys_test::removeTree(*dir / (kName + " dir"));
        }
    }
}

void KilledInstall::expectEarlierCopyBack()
{
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "old engine");
    for (const auto* dir : {&system, &windows}) {
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + " dir\\saver.dat")), "old data");
        EXPECT_EQ(winsys_test::readFile(*dir / (kName + " dir\\media\\clip.swf")), "old movie");
        EXPECT_FALSE(exists(*dir / (kName + " dir.zqa")));
    }
    EXPECT_FALSE(exists(system / (kName + ".scr.zqa")));
    EXPECT_FALSE(exists(record));
    EXPECT_EQ(activation_test::stringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion"), std::optional<std::string>("1.0"));
    EXPECT_EQ(activeSaverSetting(), shortPathOf(system / (kName + ".scr")));
}

TEST_F(KilledInstall, ACompleteUpgradeKeepsTheNewSaverAndDeletesTheEarlierCopy)
{
    ASSERT_NO_FATAL_FAILURE(killDuringUpgrade('D'));
    recoverSetAsideSaver(system.path(), kName);
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "new engine");
    EXPECT_EQ(winsys_test::readFile(system / (kName + " dir\\saver.dat")), "new data");
    EXPECT_FALSE(exists(windows / (kName + " dir")));
    for (const auto* dir : {&system, &windows}) {
        EXPECT_FALSE(exists(*dir / (kName + ".scr.zqa")));
        EXPECT_FALSE(exists(*dir / (kName + " dir.zqa")));
    }
    EXPECT_FALSE(exists(record));
    EXPECT_EQ(activation_test::stringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion"), std::optional<std::string>("2.0"));
    EXPECT_EQ(activeSaverSetting(), "C:\\NEW.SCR");
}

TEST_F(KilledInstall, ARecordThatARunningInstallerHoldsIsLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(killDuringUpgrade('A'));
    const HANDLE running = CreateFileA(record.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    recoverSetAsideSaver(system.path(), kName);
    CloseHandle(running);
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr")), "new engine");
    EXPECT_EQ(winsys_test::readFile(system / (kName + ".scr.zqa")), "old engine");
    EXPECT_TRUE(exists(record));
}

class SaverDocuments : public ExistingSaver {
protected:
    void SetUp() override
    {
        ExistingSaver::SetUp();
        installPaths().WorkDir = work.path();
        installPaths().SaverDataDir = system / (kName + " dir\\");
        CreateDirectoryA(installPaths().SaverDataDir.c_str(), nullptr);
    }
    std::string copied(const std::string& name) { return winsys_test::readFile(installPaths().SaverDataDir + name); }

    winsys_test::ScratchDir work;
};

TEST_F(SaverDocuments, CopiesTheWantedDocumentsOverReadOnlyOldCopies)
{
    writeFile(work / "license.txt", "licence text");
    writeFile(work / "readme.txt", "readme text");
    writeFile(installPaths().SaverDataDir + "readme.txt", "old readme");
    SetFileAttributesA((installPaths().SaverDataDir + "readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(copySaverDocuments({true, "license.txt"}, {true, "readme.txt"}), result::ok);
    EXPECT_EQ(copied("license.txt"), "licence text");
    EXPECT_EQ(copied("readme.txt"), "readme text");
}

TEST_F(SaverDocuments, DocumentsNotWantedAreNeitherCopiedNorMissed)
{
    writeFile(work / "license.txt", "licence text");
    // A quiet install never takes the licence, even when the package carries one.
    EXPECT_EQ(copySaverDocuments({false, "license.txt"}, {false, "absent.txt"}), result::ok);
    EXPECT_FALSE(exists(installPaths().SaverDataDir + "license.txt"));
}

TEST_F(SaverDocuments, AMissingDocumentGivesFileMissingAndTheOtherIsStillCopied)
{
    writeFile(work / "readme.txt", "readme text");
    EXPECT_EQ(copySaverDocuments({true, "license.txt"}, {true, "readme.txt"}), result::fileMissing);
    EXPECT_EQ(copied("readme.txt"), "readme text");
}

TEST_F(SaverDocuments, TheLaterFailureIsTheOneReturned)
{
    writeFile(work / "readme.txt", "readme text");
    installPaths().SaverDataDir = system / "gone\\";
    EXPECT_EQ(copySaverDocuments({true, "license.txt"}, {true, "readme.txt"}), ERROR_PATH_NOT_FOUND);
}

TEST_F(SaverDocuments, NamesThatLeaveEitherDirectoryAreRefused)
{
    writeFile(work / "readme.txt", "readme text");
    EXPECT_EQ(copySaverDocuments({false, ""}, {true, "..\\readme.txt"}), result::unsafeName);
    EXPECT_EQ(copySaverDocuments({true, "sub\\readme.txt"}, {false, ""}), result::unsafeName);
    EXPECT_FALSE(exists(system / "readme.txt"));
}

} // namespace
