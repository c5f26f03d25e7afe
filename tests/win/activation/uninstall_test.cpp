// The uninstall entry: its values on each Windows version, the fall-back to HKEY_CURRENT_USER when
// HKEY_LOCAL_MACHINE refuses, its removal, names that must not reach other entries, and the
// clean-up of a failed install.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "activation_support.h"
#include "base/result_codes.h"
#include "winsys/saver_activation.h"
#include "winsys_test_support.h"

namespace {

using activation_test::keyExists;
using activation_test::KeyGuard;
using activation_test::stringValue;

// Appends the name with no separator added here, so an empty name yields kUninstallKeyBase itself
// and a name holding a backslash reaches below another entry; the refusal test relies on both.
std::string entryKey(const std::string& name)
{
    return std::string(kUninstallKeyBase) + name;
}

// In a child started for a Windows version, first prove the prefix reports that version.
void expectSwitchedVersion()
{
    const std::string& expected = winsys_test::expectedWindowsVersion();
    // An empty expectation means this is not a child switched to another Windows version, so there
    // is nothing to prove.
    if (expected.empty()) {
        return;
    }
    const OSVERSIONINFOA info = winsys_test::systemVersion();
    // The three 95-family names expect platform 1 (VER_PLATFORM_WIN32_WINDOWS), and any other
    // name, such as "winxp", expects 2 (VER_PLATFORM_WIN32_NT).
    const DWORD platform = expected == "win98" || expected == "win95" || expected == "winme" ? 1 : 2;
    // A mismatch here is a fatal failure inside SetUp, so gtest then skips the test body.
    ASSERT_EQ(info.dwPlatformId, platform) << expected;
}

// Stands in for an HKEY_LOCAL_MACHINE (or HKEY_CURRENT_USER) that refuses new keys: the predefined
// key is mapped, for this process only, to a volatile key, under which the registry refuses to
// create the lasting keys an uninstall entry needs (ERROR_CHILD_MUST_BE_VOLATILE).
class RefusingRoot {
public:
    explicit RefusingRoot(HKEY predefined, const char* name) : predefined_(predefined), path_(std::string("Software\\") + name)
    {
        // A key of this name left by an earlier run would be opened as it is, and
        // REG_OPTION_VOLATILE would be ignored; deleting it first makes the key really volatile.
        activation_test::deleteKeyTree(HKEY_CURRENT_USER, path_);
        RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &volatileKey_, nullptr);
        // Counts as active only if both the volatile key was made and the override took, so each
        // test asserts active() before relying on the refusal.
        overridden_ = volatileKey_ != nullptr && RegOverridePredefKey(predefined_, volatileKey_) == ERROR_SUCCESS;
    }
    ~RefusingRoot()
    {
        // Passing nullptr restores the default mapping; this comes before the tree is deleted, so
        // that HKEY_CURRENT_USER again means the real hive when path_ is removed.
        RegOverridePredefKey(predefined_, nullptr);
        if (volatileKey_ != nullptr) {
            RegCloseKey(volatileKey_);
        }
        activation_test::deleteKeyTree(HKEY_CURRENT_USER, path_);
    }
    RefusingRoot(const RefusingRoot&) = delete;
    RefusingRoot& operator=(const RefusingRoot&) = delete;
    bool active() const { return overridden_; }

private:
    // The root to map, and also the one put back in the destructor.
    HKEY predefined_;
    std::string path_;
    HKEY volatileKey_ = nullptr;
    bool overridden_ = false;
};

class UninstallEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        expectSwitchedVersion();
        // The trailing backslash lets engine paths be built as systemDir + name + ".scr". The
        // space in the name exercises the unquoted long-form command and the 8.3 form on the 95
        // family.
        systemDir = scratch / "Sys Dir\\";
        CreateDirectoryA(systemDir.c_str(), nullptr);
        installPaths().SystemDir = systemDir;
    }

    activation_test::PathsGuard paths;
    winsys_test::ScratchDir scratch;
    std::string systemDir;
};

// name is both the entry's key name and the engine's file name. displayName is the DisplayName
// value the entry must get.
struct NamingCase {
    const char* name;
    const char* displayName;
};

class RegisterUninstall : public UninstallEntry, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(RegisterUninstall, WritesDisplayNameAndCommandUnderLocalMachine)
{
    const NamingCase& c = GetParam();
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(c.name));
    const KeyGuard user(HKEY_CURRENT_USER, entryKey(c.name));
    // registerUninstall is given only the name, so the engine is looked up as
    // <SystemDir><name>.scr. It is written beforehand so that an 8.3 short form exists on the 95
    // family.
    const std::string engine = systemDir + c.name + ".scr";
    winsys_test::writeFile(engine, "engine");

    ASSERT_EQ(registerUninstall(c.name), result::ok);

    EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, entryKey(c.name), "DisplayName"), c.displayName);
    const auto command = stringValue(HKEY_LOCAL_MACHINE, entryKey(c.name), "UninstallString");
    ASSERT_TRUE(command.has_value());
    if (winsys_test::systemVersion().dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        // The 95 family gets the engine's 8.3 path, which has no space to split the command at.
        ASSERT_GT(command->size(), 3u);
        // The size check above keeps this substr in range. Three characters are removed, so
        // "C:\\SYSDIR~1\\HARBOR~1.SCR /u" leaves the bare short path.
        ASSERT_EQ(command->substr(command->size() - 3), " /u");
        const std::string shortEngine = command->substr(0, command->size() - 3);
        EXPECT_TRUE(activation_test::isEightDotThree(shortEngine)) << *command;
        EXPECT_TRUE(activation_test::sameFile(shortEngine, engine)) << *command;
    } else {
        EXPECT_EQ(*command, engine + " /u");  // long form, space included, no quotation marks
    }
    // A success under HKEY_LOCAL_MACHINE must not also write the fall-back copy.
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, entryKey(c.name)));
}

// The three cases show that DisplayName is not simply the name plus a suffix. "Harbor Lights"
// gains " Screen Saver", while a name already ending in it and "Lifesavers" are kept as they are.
INSTANTIATE_TEST_SUITE_P(Names, RegisterUninstall,
                         ::testing::Values(NamingCase{"Harbor Lights Screen Saver", "Harbor Lights Screen Saver"},
                                           NamingCase{"Harbor Lights", "Harbor Lights Screen Saver"},
                                           NamingCase{"Lifesavers", "Lifesavers"}));

// The fixture DLL in the build tree, as Wine's drive Z: shows it.
std::string fixturePath()
{
    // VERSIONED_FIXTURE is a build-tree path with forward slashes. It becomes a backslash path on
    // Wine's Z: drive, so "/b/f.dll" turns into "Z:\\b\\f.dll".
    std::string path = VERSIONED_FIXTURE;
    for (char& c : path) if (c == '/') c = '\\';
    return "Z:" + path;
}

std::optional<DWORD> numberValue(HKEY root, const std::string& path, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    HKEY key = nullptr;
    // A missing key, a missing value, a failed read and a value that is not REG_DWORD all give
    // nullopt. A value larger than a DWORD fails the read on size.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return value;
}

// What the list of installed programs shows beside the name, for an engine with a version
// resource (version and maker) and one without (neither written), and all of it gone on removal.
TEST_F(UninstallEntry, DescribesTheSaverForTheListOfInstalledPrograms)
{
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    const std::string engine = systemDir + name + ".scr";
    const std::string dataDir = systemDir + name + " dir\\";
    // Both passes use the same engine path. The first copies the fixture DLL, which has a version
    // resource, and the second overwrites it with 100 plain bytes.
    for (const bool versioned : {true, false}) {
        if (versioned) {
            ASSERT_TRUE(CopyFileA(fixturePath().c_str(), engine.c_str(), FALSE));
        } else {
            winsys_test::writeFile(engine, std::string(100, 'e'));
        }
        CreateDirectoryA(dataDir.c_str(), nullptr);
        CreateDirectoryA((dataDir + "pics").c_str(), nullptr);
        winsys_test::writeFile(dataDir + "saver.dat", std::string(3000, 'd'));
        winsys_test::writeFile(dataDir + "pics\\a.jpg", std::string(2000, 'p'));
        // The engine plus the two data files (3000 + 2000 bytes). In the unversioned pass this is
        // 100 + 5000 = 5100, which the check below rounds up to (5100 + 1023) / 1024 = 5 KiB.
        const std::uint64_t bytes = winsys_test::readFile(engine).size() + 5000;

        ASSERT_EQ(registerUninstall(name), result::ok);
        const std::string key = entryKey(name);
        // Unlike UninstallString, the quiet command quotes the engine path and adds /q.
        EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, key, "QuietUninstallString"), "\"" + engine + "\" /u /q");
        EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, key, "DisplayIcon"), engine);
        EXPECT_EQ(numberValue(HKEY_LOCAL_MACHINE, key, "EstimatedSize"), DWORD((bytes + 1023) / 1024));
        EXPECT_EQ(numberValue(HKEY_LOCAL_MACHINE, key, "NoModify"), 1u);
        EXPECT_EQ(numberValue(HKEY_LOCAL_MACHINE, key, "NoRepair"), 1u);
        if (versioned) {
            EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion"), "7.0.19.0");
            EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, key, "Publisher"), "Harbor Works \xE9tude");
        } else {
            EXPECT_FALSE(stringValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion"));
            EXPECT_FALSE(stringValue(HKEY_LOCAL_MACHINE, key, "Publisher"));
        }
        // Removing the entry at the end of each pass makes the second pass register afresh.
        // Removing the data tree lets the next pass recreate exactly the counted 5000 bytes.
        EXPECT_EQ(unregisterUninstall(name), result::ok);
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, key));
        winsys_test::removeTree(dataDir);
    }
}

TEST_F(UninstallEntry, WithoutAnEngineFileTheCommandKeepsTheLongForm)
{
    // No short form exists for a missing file, on any version.
    EXPECT_EQ(uninstallCommand(systemDir, "Absent Lights"), systemDir + "Absent Lights.scr /u");
}

TEST_F(UninstallEntry, FallsBackToCurrentUserWhenLocalMachineRefuses)
{
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    const KeyGuard user(HKEY_CURRENT_USER, entryKey(name));
    {
        // For this process HKEY_LOCAL_MACHINE now resolves to a volatile key under
        // HKEY_CURRENT_USER. The direct call under it must fail first, which proves the refusal
        // before the fall-back is tested.
        const RefusingRoot refusing(HKEY_LOCAL_MACHINE, "ActivationTestRefusingMachine");
        ASSERT_TRUE(refusing.active());
        EXPECT_EQ(registerUninstallUnder(name, HKEY_LOCAL_MACHINE), result::uninstallWriteFailed);
        EXPECT_EQ(registerUninstall(name), result::ok);
    }
    // Checked after the override is undone, so this looks at the real HKEY_LOCAL_MACHINE.
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, entryKey(name)));
    EXPECT_EQ(stringValue(HKEY_CURRENT_USER, entryKey(name), "DisplayName"), "Harbor Lights Screen Saver");
    EXPECT_TRUE(stringValue(HKEY_CURRENT_USER, entryKey(name), "UninstallString").has_value());
}

TEST_F(UninstallEntry, BothRootsRefusingGivesUninstallWriteFailed)
{
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    const KeyGuard user(HKEY_CURRENT_USER, entryKey(name));
    {
        // The declaration order matters. The machine override is made while HKEY_CURRENT_USER is
        // still real, so both volatile keys sit in the real hive. Destruction in reverse then
        // restores HKEY_CURRENT_USER before the machine guard deletes its key.
        const RefusingRoot refusingMachine(HKEY_LOCAL_MACHINE, "ActivationTestRefusingMachine");
        const RefusingRoot refusingUser(HKEY_CURRENT_USER, "ActivationTestRefusingUser");
        ASSERT_TRUE(refusingMachine.active() && refusingUser.active());
        EXPECT_EQ(registerUninstall(name), result::uninstallWriteFailed);
    }
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, entryKey(name)));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, entryKey(name)));
}

TEST_F(UninstallEntry, AnEarlierEntryIsOverwrittenInPlace)
{
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    // Publisher is not a value registerUninstall writes in this test. If it survives, the key was
    // updated rather than deleted and recreated.
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, entryKey(name), "DisplayName", "old");
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, entryKey(name), "Publisher", "kept");
    ASSERT_EQ(registerUninstall(name), result::ok);
    EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, entryKey(name), "DisplayName"), "Harbor Lights Screen Saver");
    EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, entryKey(name), "Publisher"), "kept");
}

TEST_F(UninstallEntry, RemovalDeletesTheEntryWithItsSubkeys)
{
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    ASSERT_EQ(registerUninstall(name), result::ok);
    // A subkey two levels deep proves that removal goes through the whole tree.
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, entryKey(name) + "\\Extra\\Deeper", "x", "y");

    EXPECT_EQ(unregisterUninstall(name), result::ok);
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, entryKey(name)));
    // Only the entry goes; the shared Uninstall list stays.
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKeyBase));
}

TEST_F(UninstallEntry, AHalfWrittenEntryIsStillRemoved)
{
    // A registration that failed after creating the key leaves it without its values.
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    // The entry holds only UninstallString, with no DisplayName.
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, entryKey(name), "UninstallString", "x /u");

    EXPECT_EQ(unregisterUninstall(name), result::ok);
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, entryKey(name)));
}

TEST_F(UninstallEntry, AnEntryOnlyUnderCurrentUserIsLeftAndRemovalGivesZero)
{
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    const KeyGuard user(HKEY_CURRENT_USER, entryKey(name));
    activation_test::setStringValue(HKEY_CURRENT_USER, entryKey(name), "DisplayName", "Harbor Lights Screen Saver");

    // Removal looks only under HKEY_LOCAL_MACHINE here. It still reports result::ok and leaves the
    // HKEY_CURRENT_USER entry in place.
    EXPECT_EQ(unregisterUninstall(name), result::ok);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, entryKey(name)));
}

// An empty name would make the entry the whole Uninstall list; a backslash would reach into
// another program's entry. Neither may be written or removed.
TEST_F(UninstallEntry, NamesThatWouldReachOtherEntriesAreRefused)
{
    const std::string other = "ActivationTest Other Program";
    const KeyGuard otherEntry(HKEY_LOCAL_MACHINE, entryKey(other));
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, entryKey(other), "DisplayName", "Other Program");
    activation_test::setStringValue(HKEY_LOCAL_MACHINE, entryKey(other) + "\\Part", "DisplayName", "part");

    // The cases are: an empty name (the base key itself), a path into the other entry's subkey, a
    // trailing backslash (the other entry itself), and "..". Each must be refused both for writing
    // and for removal.
    for (const std::string& name : {std::string(), other + "\\Part", other + "\\", std::string("..")}) {
        SCOPED_TRACE("name '" + name + "'");
        EXPECT_EQ(registerUninstall(name), result::uninstallWriteFailed);
        EXPECT_EQ(unregisterUninstall(name), result::uninstallRemoveFailed);
    }
    EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, entryKey(other), "DisplayName"), "Other Program");
    EXPECT_EQ(stringValue(HKEY_LOCAL_MACHINE, entryKey(other) + "\\Part", "DisplayName"), "part");
    // This would be where an empty name's DisplayName landed.
    EXPECT_FALSE(stringValue(HKEY_LOCAL_MACHINE, kUninstallKeyBase, "DisplayName").has_value());
}

TEST_F(UninstallEntry, CleanUpRemovesDataDirectoryEngineAndEntryButNotTheActivation)
{
    const activation_test::SystemSettingsGuard settings;
    const std::string name = "Harbor Lights";
    const KeyGuard machine(HKEY_LOCAL_MACHINE, entryKey(name));
    InstallPaths& p = installPaths();
    p.SaverName = name;
    p.SaverDataDir = systemDir + name + " dir\\";
    CreateDirectoryA(p.SaverDataDir.c_str(), nullptr);
    CreateDirectoryA((p.SaverDataDir + "media").c_str(), nullptr);
    winsys_test::writeFile(p.SaverDataDir + "saver.dat", "data");
    winsys_test::writeFile(p.SaverDataDir + "media\\clip.swf", "movie");
    winsys_test::writeFile(systemDir + name + ".scr", "engine");
    // A file that is not part of the install sits beside the engine. It must survive the clean-up.
    winsys_test::writeFile(systemDir + "neighbour.scr", "someone else's");
    ASSERT_EQ(registerUninstall(name), result::ok);
    // A bare file name puts this in the Windows directory's system.ini. The clean-up must leave
    // the active saver setting as it is.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "KEEP.SCR", "system.ini");

    cleanUpFailedInstall(name + ".scr");

    EXPECT_FALSE(winsys_test::exists(p.SaverDataDir));
    EXPECT_FALSE(winsys_test::exists(systemDir + name + ".scr"));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, entryKey(name)));
    EXPECT_TRUE(winsys_test::exists(systemDir + "neighbour.scr"));
    EXPECT_EQ(activation_test::activeSaverSetting(), "KEEP.SCR");

    // A second pass, as after a cancelled install, finds nothing left and harms nothing.
    cleanUpFailedInstall(name + ".scr");
    EXPECT_TRUE(winsys_test::exists(systemDir + "neighbour.scr"));
}

TEST_F(UninstallEntry, CleanUpLeavesFilesOutsideTheSystemDirectoryAlone)
{
    InstallPaths& p = installPaths();
    p.SaverName = "Harbor Lights";
    p.SaverDataDir = systemDir + "Harbor Lights dir\\";
    winsys_test::writeFile(scratch / "victim.scr", "outside");

    // From systemDir (scratch\\Sys Dir\\) this would resolve to scratch\\victim.scr, so the file
    // only survives if the path is refused.
    cleanUpFailedInstall("..\\victim.scr");

    EXPECT_TRUE(winsys_test::exists(scratch / "victim.scr"));
}

} // namespace
