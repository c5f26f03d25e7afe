// Quiet installs on 64-bit Windows: the shipped 32-bit installer in a 64-bit prefix, where it runs
// through WoW64 and its writes to system32 land in SysWOW64. What it records must name files that
// 64-bit programs find, since the logon process that starts the saver and the control panel that
// runs the uninstall command are 64-bit: the prefix's own 64-bit cmd checks every recorded path.
#include "driver.h"
#include "install_outcome.h"
#include "installer_window_fixture.h"
#include "no_player.h"
#include "saver_fixture.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace driver;
using e2e::kReadmeWindow;
using e2e::kUninstallKey;
using e2e::profileValue;
using winsys_test::shortPath;

namespace {

const std::string kScratch = "C:\\e2e-wow64\\";

std::string wow64SystemDir()
{
    char buffer[MAX_PATH] = {};
    const UINT length = GetSystemWow64DirectoryA(buffer, MAX_PATH);
    return std::string(buffer, length < MAX_PATH ? length : 0) + "\\";
}

// The 64-bit system directory as a 32-bit program must name it: "system32" is redirected for it.
std::string nativeSystemDir()
{
    return winsys_test::windowsDir() + "sysnative\\";
}

// A string value of the saver's uninstall key in one registry view; nothing when it is missing.
std::optional<std::string> uninstallValue(REGSAM view, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    return std::string(buffer);
}

bool uninstallKeyIn(REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void removeUninstallKeys()
{
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, view, 0);
    }
}

std::string trimmed(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// What the prefix's 64-bit cmd sees: its processor architecture (AMD64 shows that it is the 64-bit
// one) and, for each path, whether a file or directory is there for it.
struct NativeView {
    std::string architecture;
    std::vector<std::string> answers; // "found" or "missing", one per path
};

NativeView askNativeCmd(const std::vector<std::string>& paths)
{
    // A quoted path with spaces is not parsed inline by cmd /c: the checks go into a script.
    const std::string script = kScratch + "check.bat";
    const std::string answers = kScratch + "answers.txt";
    std::string text = "@echo off\r\necho %PROCESSOR_ARCHITECTURE% > \"" + answers + "\"\r\n";
    for (const std::string& path : paths) {
        text += "if exist \"" + path + "\" (echo found >> \"" + answers + "\") else (echo missing >> \"" + answers +
                "\")\r\n";
    }
    winsys_test::writeFile(script, text);
    DeleteFileA(answers.c_str());
    Process cmd(nativeSystemDir() + "cmd.exe", "/c " + script);
    EXPECT_EQ(cmd.waitForExit(60s), std::optional<DWORD>(0));

    NativeView view;
    std::string all = winsys_test::readFile(answers);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string line = trimmed(all.substr(start, end - start));
        if (view.architecture.empty()) {
            view.architecture = line;
        } else {
            view.answers.push_back(line);
        }
        start = end + 1;
    }
    return view;
}

std::string withoutUninstallArgument(const std::string& command)
{
    const std::string argument = " /u";
    if (command.size() < argument.size() || command.compare(command.size() - argument.size(), argument.size(), argument)) {
        return command;
    }
    return command.substr(0, command.size() - argument.size());
}

std::vector<char> sourceFile(const std::string& relative)
{
    return readFile(fullPath(std::string(PACKAGE_SOURCE_DIR) + "/" + relative));
}

class Wow64Install : public ::testing::Test {
protected:
    const std::string installer = fullPath(AQUARIUM_EXE);
    const std::string wow64 = wow64SystemDir();
    const std::string engine = wow64 + "Coral Aquarium.scr";
    const std::string dataDir = wow64 + "Coral Aquarium dir\\";
    // Where a 32-bit program's "system32" path would leave them for 64-bit programs.
    const std::string system32Engine = "C:\\windows\\system32\\Coral Aquarium.scr";
    const std::string system32DataDir = "C:\\windows\\system32\\Coral Aquarium dir";
    std::string savedProfile;
    bool readmePending = false; // a successful quiet install opened the readme

    void SetUp() override
    {
        ASSERT_EQ(wow64, "C:\\windows\\syswow64\\") << "this suite needs a 64-bit prefix";
        CreateDirectoryA(kScratch.c_str(), nullptr);
        savedProfile = profileValue();
        removeSaver();
    }

    void TearDown() override
    {
        if (readmePending) {
            closeReadme();
        }
        removeSaver();
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile.c_str(), "system.ini");
        winsys_test::removeTree(kScratch);
    }

    // A successful install opened its readme: Notepad is on its way (under emulation it takes a
    // while). It is closed before anything else runs; one that showed up later would outlive the
    // test.
    void closeReadme()
    {
        readmePending = false;
        EXPECT_NE(waitForAnyWindow(kReadmeWindow, 60s), nullptr) << "the readme was not opened";
        closeWindowsTitled(kReadmeWindow);
        EXPECT_TRUE(waitUntil([] { return FindWindowA(nullptr, kReadmeWindow) == nullptr; }, 30s));
    }

    void removeSaver()
    {
        winsys_test::removeTree(engine);
        winsys_test::removeTree(dataDir);
        removeUninstallKeys();
    }

    std::int32_t runQuiet(const std::string& program)
    {
        const outcome::Run run = outcome::runAnsweringDialogs(program, "/q", 180000);
        EXPECT_TRUE(run.exitCode.has_value()) << "the quiet install did not end";
        for (const outcome::DialogSeen& dialog : run.dialogs) {
            ADD_FAILURE() << "dialog " << dialog.caption << ": " << dialog.text;
        }
        readmePending = run.code() == 0;
        return run.code();
    }

    // A copy of the installer whose second member expands short, so that the install fails after
    // the engine and the support files are in place; run quietly, its dialogs answered.
    std::int32_t runFailingInstaller()
    {
        outcome::InstallerImage image(installer);
        image.editMemberHeader(2, [](format::MemberHeader& h) { h.expandedSize += 10; });
        const std::string damaged = kScratch + "damaged.exe";
        image.save(damaged);
        const outcome::Run run = outcome::runAnsweringDialogs(damaged, "/q", 180000);
        EXPECT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        return run.code();
    }

    // Neither the saver's files nor any trace of it in system32, where 64-bit programs look.
    void expectNothingFor64BitPrograms(const std::string& recordedEngine)
    {
        const NativeView native = askNativeCmd({recordedEngine, system32Engine, system32DataDir});
        EXPECT_EQ(native.architecture, "AMD64");
        EXPECT_EQ(native.answers, (std::vector<std::string>{"missing", "missing", "missing"}));
    }
};

class Wow64InstallOn : public Wow64Install, public ::testing::WithParamInterface<const char*> {};

TEST_P(Wow64InstallOn, RecordsTheFilesWhereEvery64BitProgramFindsThem)
{
    {
        const winsys_test::PrefixVersion switched(GetParam());
        ASSERT_TRUE(switched.set());
        EXPECT_EQ(runQuiet(installer), 0);
    }
    // The files, in SysWOW64 under that name.
    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
    EXPECT_EQ(readFile(dataDir + "support7.bin"), sourceFile("support7.bin"));
    EXPECT_EQ(readFile(dataDir + "pics\\fish.txt"), sourceFile("members/fish.txt"));
    EXPECT_EQ(readFile(dataDir + "readme.txt"), sourceFile("readme.txt"));
    EXPECT_TRUE(fileExists(dataDir + "saver.dat"));

    // The two recorded paths name them, as the 32-bit installer reads them back.
    const std::string screenSaver = profileValue();
    EXPECT_EQ(screenSaver, shortPath(engine));
    const std::optional<std::string> uninstall = uninstallValue(KEY_WOW64_32KEY, "UninstallString");
    ASSERT_TRUE(uninstall.has_value()) << "no uninstall entry in the 32-bit view";
    EXPECT_EQ(*uninstall, engine + " /u");
    EXPECT_EQ(uninstallValue(KEY_WOW64_32KEY, "DisplayName"), std::optional<std::string>("Coral Aquarium Screen Saver"));
    EXPECT_FALSE(uninstallKeyIn(KEY_WOW64_64KEY)) << "a 32-bit program's entry belongs in the 32-bit view";

    // And a 64-bit program finds both, and nothing of the saver in its own system32.
    const NativeView native =
        askNativeCmd({screenSaver, withoutUninstallArgument(*uninstall), dataDir.substr(0, dataDir.size() - 1),
                      system32Engine, system32DataDir});
    EXPECT_EQ(native.architecture, "AMD64");
    EXPECT_EQ(native.answers, (std::vector<std::string>{"found", "found", "found", "missing", "missing"}));
}

INSTANTIATE_TEST_SUITE_P(Windows, Wow64InstallOn, ::testing::Values("win7", "win10"));

TEST_F(Wow64Install, ReplacesAnEarlierCopy)
{
    const winsys_test::PrefixVersion switched("win10");
    ASSERT_TRUE(switched.set());
    CreateDirectoryA(dataDir.c_str(), nullptr);
    winsys_test::writeFile(engine, "old");
    winsys_test::writeFile(dataDir + "stale.txt", "s");
    SetFileAttributesA(engine.c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(runQuiet(installer), 0);
    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
    EXPECT_FALSE(fileExists(dataDir + "stale.txt")) << "the old data directory goes with the old copy";
    EXPECT_EQ(uninstallValue(KEY_WOW64_32KEY, "UninstallString"), std::optional<std::string>(engine + " /u"));
}

// A member that expands short fails the install after the engine and the support files are in
// place: everything is taken back, in SysWOW64 and in both registry views.
TEST_F(Wow64Install, FailedInstallTakesEverythingBack)
{
    const winsys_test::PrefixVersion switched("win7");
    ASSERT_TRUE(switched.set());
    EXPECT_EQ(runFailingInstaller(), -13);
    EXPECT_FALSE(fileExists(engine));
    EXPECT_FALSE(directoryExists(dataDir));
    EXPECT_FALSE(uninstallKeyIn(KEY_WOW64_32KEY));
    EXPECT_FALSE(uninstallKeyIn(KEY_WOW64_64KEY));
    EXPECT_EQ(profileValue(), savedProfile);
    expectNothingFor64BitPrograms(engine);
}

// An upgrade that fails puts the saver the user had back in SysWOW64, where 64-bit programs still
// find what its entry and the screen saver line name.
TEST_F(Wow64Install, FailedUpgradePutsTheEarlierSaverBack)
{
    const winsys_test::PrefixVersion switched("win10");
    ASSERT_TRUE(switched.set());
    ASSERT_EQ(runQuiet(installer), 0);
    closeReadme();
    winsys_test::writeFile(dataDir + "settings of the user.ini", "kept");
    const std::vector<char> earlierEngine = readFile(engine);
    const std::string earlierLine = profileValue();
    const std::optional<std::string> earlierCommand = uninstallValue(KEY_WOW64_32KEY, "UninstallString");
    ASSERT_TRUE(earlierCommand.has_value());

    EXPECT_EQ(runFailingInstaller(), -13);

    EXPECT_EQ(readFile(engine), earlierEngine);
    EXPECT_EQ(winsys_test::readFile(dataDir + "settings of the user.ini"), "kept");
    EXPECT_EQ(readFile(dataDir + "support7.bin"), sourceFile("support7.bin"));
    EXPECT_EQ(profileValue(), earlierLine);
    EXPECT_EQ(uninstallValue(KEY_WOW64_32KEY, "UninstallString"), earlierCommand);
    EXPECT_FALSE(uninstallKeyIn(KEY_WOW64_64KEY));
    EXPECT_EQ(listNames(wow64 + "Coral Aquarium*.zq*"), std::vector<std::string>{}) << "a set-aside copy was left";
    const NativeView native = askNativeCmd({earlierLine, withoutUninstallArgument(*earlierCommand)});
    EXPECT_EQ(native.answers, (std::vector<std::string>{"found", "found"}));
}

// The player control's detection and the removal of the old player's files find a 32-bit player
// where 64-bit Windows keeps it: in SysWOW64, registered in the 32-bit view. An up-to-date player
// found there is left alone; an older one is updated by the carried setup, its old swflash.ocx
// removed first.
TEST_F(Wow64Install, FindsThe32BitPlayerInSysWow64)
{
    const char* const serverKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
    const std::string playerDir = wow64 + "Macromed\\Flash\\";
    const std::string prefixPlayer = winsys_test::readFile(playerDir + "Flash.ocx");
    char savedServer[MAX_PATH] = {};
    LONG size = sizeof savedServer;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, serverKey, savedServer, &size), ERROR_SUCCESS);
    winsys_test::ScratchDir logDir;
    const std::string setupLog = logDir / "setup.log";
    const winsys_test::ScopedEnv logEnv("FLASH_SETUP_LOG", setupLog.c_str());
    const winsys_test::PrefixVersion switched("win10");
    ASSERT_TRUE(switched.set());

    const struct {
        const char* label;
        const char* control;
        bool update;
    } cases[] = {{"8.0.22: up to date", FLASH_8_0_22, false}, {"8.0.15: release update", FLASH_8_0_15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteFileA(setupLog.c_str());
        ASSERT_TRUE(CopyFileA(fullPath(c.control).c_str(), (playerDir + "Flash.ocx").c_str(), FALSE));
        winsys_test::writeFile(playerDir + "swflash.ocx", "an older control");
        const std::string server = playerDir + "Flash.ocx";
        RegSetValueA(HKEY_CLASSES_ROOT, serverKey, REG_SZ, server.c_str(), static_cast<DWORD>(server.size()));

        Process process(fullPath(AQUARIUM_FLASH_EXE), "/q");
        EXPECT_EQ(process.waitForExit(120s), std::optional<DWORD>(0));
        EXPECT_TRUE(fileExists(engine)) << "the saver was not installed";
        EXPECT_EQ(fileExists(playerDir + "swflash.ocx"), !c.update);
        if (c.update) {
            EXPECT_TRUE(waitUntil([&] { return winsys_test::readFile(setupLog).find("installed") != std::string::npos; },
                                  60s))
                << "the carried setup did not install the player";
            // Without a restart the player's own prompt is left to the user.
            HWND prompt = waitForAnyWindow("Macromedia Flash Player 7", 30s);
            ASSERT_NE(prompt, nullptr);
            pressButton(prompt, IDYES);
            EXPECT_TRUE(waitUntil([&] { return FindWindowA(nullptr, "Macromedia Flash Player 7") == nullptr; }, 30s));
        } else {
            Sleep(1000);
            EXPECT_FALSE(winsys_test::exists(setupLog)) << "the setup ran for an up-to-date player";
        }
        closeReadme();
        removeSaver();
    }
    DeleteFileA((playerDir + "swflash.ocx").c_str());
    winsys_test::writeFile(playerDir + "Flash.ocx", prefixPlayer);
    RegSetValueA(HKEY_CLASSES_ROOT, serverKey, REG_SZ, savedServer, static_cast<DWORD>(std::strlen(savedServer)));
}

// Windows 10 as it ships today, with no player in either registry view: a saver that needs none
// installs quietly and from its window, and no player is registered or placed anywhere.
TEST_F(Wow64Install, SaverNeedingNoPlayerInstallsWhereThereIsNone)
{
    const winsys_test::PrefixVersion switched("win10");
    ASSERT_TRUE(switched.set());
    const no_player::PlayerRemoved noPlayer(wow64);
    ASSERT_TRUE(noPlayer.absent());
    const std::string program = fullPath(AQUARIUM_NO_PLAYER_EXE);

    EXPECT_EQ(runQuiet(program), 0);
    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
    EXPECT_TRUE(fileExists(dataDir + "saver.dat"));
    EXPECT_EQ(uninstallValue(KEY_WOW64_32KEY, "UninstallString"), std::optional<std::string>(engine + " /u"));
    EXPECT_TRUE(noPlayer.absent()) << "a player was registered or its folder made";
    closeReadme();
    removeSaver();

    Process process(program, "");
    HWND window = waitForWindowWithControl(process.id(), window_e2e::kCaption,
                                           installer_window::kInstallButtonId, 120s);
    ASSERT_NE(window, nullptr) << "the installer window was not shown";
    ASSERT_TRUE(pressButton(window, installer_window::kInstallButtonId));
    HWND question = waitForWindow(process.id(), window_e2e::kConfirmCaption, 120s);
    ASSERT_NE(question, nullptr) << "the install asked nothing at its end";
    EXPECT_EQ(controlText(question, ui::kDialogTextId), window_e2e::kControlPanelQuestion);
    ASSERT_TRUE(pressButton(question, IDNO));
    EXPECT_EQ(process.waitForExit(60s), std::optional<DWORD>(0));
    readmePending = true;
    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
    EXPECT_EQ(profileValue(), shortPath(engine));
    EXPECT_TRUE(noPlayer.absent()) << "a player was registered or its folder made";
}

// Vista and later read the manifest before the installer starts: it asks for administrator rights
// (the system directory is the administrators') and names every Windows from Vista to 11. Windows
// must accept it as a whole, or it would refuse to start the program.
TEST(InstallerManifest, AsksForAdministratorRightsAndNamesVistaTo11)
{
    const std::string installer = fullPath(AQUARIUM_EXE);
    HMODULE image = LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(bytes, SizeofResource(image, found));
    FreeLibrary(image);

    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
    EXPECT_EQ(manifest.find("asInvoker"), std::string::npos);
    const char* const systems[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
    };
    for (const char* id : systems) {
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << id;
    }

    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = installer.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE activation = CreateActCtxA(&context);
    EXPECT_NE(activation, INVALID_HANDLE_VALUE) << "the system refuses the manifest: error " << GetLastError();
    if (activation != INVALID_HANDLE_VALUE) {
        ReleaseActCtx(activation);
    }
}

} // namespace
