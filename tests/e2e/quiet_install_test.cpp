// Quiet installs of a real package end to end: installer.exe /q under Wine, checked from outside
// against the files, system.ini, the registry, the dialogs and the exit code.
#include "control_panel.h"
#include "driver.h"
#include "forms/installer_window_ids.h"
#include "package_format.h"
#include "saver_fixture.h"
#include "winsys_test_support.h"
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace driver;
using e2e::kReadmeWindow;
using e2e::kUninstallKey;
using e2e::profileValue;
using winsys_test::registryString;
using winsys_test::shortPath;

namespace {

// Reads a file of the package's sources by its path relative to PACKAGE_SOURCE_DIR, as the
// expected content of an installed file.
std::vector<char> sourceFile(const std::string& relative)
{
    return readFile(fullPath(std::string(PACKAGE_SOURCE_DIR) + "/" + relative));
}

class QuietInstall : public e2e::SaverFixture {
protected:
    // Every test here runs against the installer built as AQUARIUM_EXE, handed to SaverFixture.
    QuietInstall() : SaverFixture(AQUARIUM_EXE) {}

    // Runs program with /q and waits up to 60 seconds. A run that does not end fails the test and
    // lists the process's window titles to show what it waits on. It then returns a fixed fallback
    // code, so the caller's comparison fails too.
    DWORD runQuiet(const std::string& program)
    {
        Process process(program, "/q");
        auto code = process.waitForExit(60s);
        EXPECT_TRUE(code.has_value()) << "the quiet install did not end; windows: " << ::testing::PrintToString(windowTitles(process.id()));
        return code.value_or(0xDEADBEEF);
    }

    // Checks three traces of an install: the engine file, the data directory and the uninstall
    // entry's DisplayName, which must read "<missing>".
    void expectNothingInstalled()
    {
        EXPECT_FALSE(fileExists(engine));
        EXPECT_FALSE(directoryExists(dataDir));
        EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), "<missing>");
    }
};

TEST_F(QuietInstall, InstallsEverythingAndExitsWithZero)
{
    EXPECT_EQ(runQuiet(installer), 0u);

    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
    EXPECT_EQ(readFile(dataDir + "support7.bin"), sourceFile("support7.bin"));
    EXPECT_EQ(readFile(dataDir + "saver1.dll"), sourceFile("saver1.txt"));
    EXPECT_EQ(readFile(dataDir + "saver2.dll"), sourceFile("saver2.txt"));
    EXPECT_EQ(readFile(dataDir + "movie.swf"), sourceFile("members/movie.swf"));
    EXPECT_EQ(readFile(dataDir + "pics\\fish.txt"), sourceFile("members/fish.txt"));
    EXPECT_FALSE(fileExists(dataDir + "empty.txt")) << "a member of size 0 yields no file";
    EXPECT_EQ(readFile(dataDir + "readme.txt"), sourceFile("readme.txt"));

    // saver.dat must hold the first 1240 bytes of DATA_FILE, so the source must have at least that
    // many for the comparison to mean anything.
    std::vector<char> dataFile = readFile(fullPath(DATA_FILE));
    ASSERT_GE(dataFile.size(), 1240u);
    EXPECT_EQ(readFile(dataDir + "saver.dat"), std::vector<char>(dataFile.begin(), dataFile.begin() + 1240));

    // The profile value names the engine by its short path. The uninstall command uses the long
    // path followed by /u.
    EXPECT_EQ(profileValue(), shortPath(engine));
    EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), "Coral Aquarium Screen Saver");
    EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"), engine + " /u");

    // A quiet install still opens the readme, and its window may come only after the installer has
    // exited, hence the wait.
    EXPECT_NE(waitForAnyWindow(kReadmeWindow, 10s), nullptr) << "the readme was not opened";
    expectWorkDirectoryRemoved();
}

TEST_F(QuietInstall, MakesNoWindowAtAll)
{
    // Nothing is shown under "/q", so nothing is made: not even a hidden window, whose making
    // would cost the run the display's start-up. Watched for the whole run.
    Process process(installer, "/q");
    std::set<std::string> seen;
    std::optional<DWORD> code;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polls with a zero wait, so the window classes are sampled again and again until the process
    // ends or 60 seconds pass. code holds the exit code once the process ends and stays empty on
    // timeout, so the assertion below fails.
    while (!(code = process.waitForExit(0ms)) && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : windowClasses(process.id())) {
            seen.insert(name);
        }
    }
    ASSERT_EQ(code, std::optional<DWORD>(0));
    // Any class seen in any sample counts, hidden windows included.
    EXPECT_TRUE(seen.empty()) << "windows of the quiet run: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(fileExists(engine));
    EXPECT_NE(waitForAnyWindow(kReadmeWindow, 10s), nullptr) << "the readme was not opened";
    expectWorkDirectoryRemoved();
}

// A run that shows nothing starts no display driver and no theming, which under Wine cost each
// run a connection to the display; "/silent" opens no readme either, so it needs no shell.
TEST_F(QuietInstall, StartsNoDisplayDriver)
{
    // The Wine display drivers for X11, Wayland and macOS, and the theming library; none of them
    // may appear in the load record.
    const std::set<std::string> display = {"winex11.drv", "winewayland.drv", "winemac.drv", "uxtheme.dll"};
    for (const char* argument : {"/q", "/silent"}) {
        SCOPED_TRACE(argument);
        // An empty result means the run did not end within 60 seconds. Otherwise it carries the
        // exit code and the libraries the process loaded.
        const auto run = runRecordingLibraries(installer, argument, 60s);
        ASSERT_TRUE(run.has_value()) << "the install did not end";
        EXPECT_EQ(run->exitCode, 0u);
        const std::set<std::string> loaded(run->libraries.begin(), run->libraries.end());
        // What every install loads: seen, so an empty record cannot pass.
        EXPECT_TRUE(loaded.count("user32.dll") && loaded.count("impborl.dll"))
            << ::testing::PrintToString(run->libraries);
        for (const std::string& name : display) {
            EXPECT_FALSE(loaded.count(name)) << name << " loaded: " << ::testing::PrintToString(run->libraries);
        }
        if (std::string(argument) == "/silent") {
            EXPECT_FALSE(loaded.count("shell32.dll")) << ::testing::PrintToString(run->libraries);
        }
        EXPECT_TRUE(fileExists(engine));
        // /q opened the readme, so its window is closed along with the uninstall; /silent opened
        // none, so only the saver is removed.
        if (std::string(argument) == "/q") {
            closeReadmeAndUninstall();
        } else {
            removeInstalledSaver();
        }
    }
    expectWorkDirectoryRemoved();
}

TEST_F(QuietInstall, ReplacesAnExistingCopyWithoutAsking)
{
    CreateDirectoryA(dataDir.c_str(), nullptr);
    winsys_test::writeFile(engine, "old");
    winsys_test::writeFile(dataDir + "stale.txt", "s");
    // The old engine is made read-only, so replacing it has to get past that attribute. stale.txt
    // shows whether the old data directory is replaced as a whole.
    SetFileAttributesA(engine.c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(runQuiet(installer), 0u);
    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
    EXPECT_FALSE(fileExists(dataDir + "stale.txt")) << "the old data directory goes with the old copy";
    EXPECT_TRUE(fileExists(dataDir + "saver.dat"));
}

TEST_F(QuietInstall, LockedEngineGivesMinus38AndCleansUp)
{
    winsys_test::writeFile(engine, "old");
    {
        // While the lock is held the engine cannot be replaced, and the run must end with -38. The
        // lock is released at the block's end, before the state is checked.
        winsys_test::LockedFile lock(engine);
        ASSERT_TRUE(lock.locked());
        EXPECT_EQ(static_cast<int32_t>(runQuiet(installer)), -38);
    }
    EXPECT_EQ(readFile(engine), (std::vector<char>{'o', 'l', 'd'})) << "the engine in use stays as it was";
    EXPECT_FALSE(directoryExists(dataDir));
    EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"), "<missing>");
    expectWorkDirectoryRemoved();
}

// A locked DLL in the data directory does not stop the install: that file stays as it was, the
// rest is written, and the run ends with 0.
TEST_F(QuietInstall, LockedSupportDllIsSkipped)
{
    CreateDirectoryA(dataDir.c_str(), nullptr);
    winsys_test::writeFile(dataDir + "saver1.dll", "in use");
    {
        winsys_test::LockedFile lock(dataDir + "saver1.dll");
        ASSERT_TRUE(lock.locked());
        EXPECT_EQ(runQuiet(installer), 0u);
    }
    EXPECT_EQ(readFile(dataDir + "saver1.dll"), (std::vector<char>{'i', 'n', ' ', 'u', 's', 'e'}));
    EXPECT_EQ(readFile(dataDir + "saver2.dll"), sourceFile("saver2.txt"));
    EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
}

TEST_F(QuietInstall, CompressedEntryExpandingShortGivesMinus13)
{
    std::string program = patchedInstaller("short-engine.exe", [](format::PackageTable& table) {
        // Claims 10 more expanded bytes for the engine than its data yields, so expansion comes up
        // short. The run must end with -13 and leave nothing installed.
        table.entries[format::index(format::Slot::engine)].expandedSize += 10;
    });
    EXPECT_EQ(static_cast<int32_t>(runQuiet(program)), -13);
    expectNothingInstalled();
    expectWorkDirectoryRemoved();
}

TEST_F(QuietInstall, EmptyRequiredSlotGivesMinus531WithItsDialog)
{
    std::string program = patchedInstaller("empty-slot.exe", [](format::PackageTable& table) {
        // A zero name length empties the support7 slot, so the error names no file, hence the
        // empty name in the expected text.
        table.entries[format::index(format::Slot::support7)].nameLength = 0;
    });
    Process process(program, "/q");
    HWND dialog = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::error));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(controlText(dialog, ui::kDialogTextId), "Installation Error: \r\n\r\nProblem with file . ");
    ASSERT_TRUE(pressButton(dialog, static_cast<int>(ui::DialogButton::abort)));
    auto code = process.waitForExit(60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(static_cast<int32_t>(*code), -531);
    expectNothingInstalled();
}

TEST_F(QuietInstall, ShortPackageReportsMinus31AsExitCode)
{
    // keepBytes of 100 cuts the copy 100 bytes after the package's start. The data then runs out,
    // giving first a report on temp.dat, then the corrupted-installer report, then exit -31.
    std::string program = patchedInstaller("short-package.exe", [](format::PackageTable&) {}, 100);
    Process process(program, "/q");

    HWND first = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::error));
    ASSERT_NE(first, nullptr);
    std::string text = controlText(first, ui::kDialogTextId);
    EXPECT_EQ(text.rfind("Installation Error: ", 0), 0u) << text;
    EXPECT_NE(text.find("temp.dat\r\n\r\nProblem with file "), std::string::npos) << text;
    ASSERT_TRUE(pressButton(first, static_cast<int>(ui::DialogButton::abort)));

    HWND report = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::error));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(controlText(report, ui::kDialogTextId), "Installer file is corrupted. Vantrel Error: -31. ");
    ASSERT_TRUE(pressButton(report, static_cast<int>(ui::DialogButton::abort)));

    auto code = process.waitForExit(30s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(static_cast<int32_t>(*code), -31) << "a failed quiet start-up must not exit as a success";
    expectNothingInstalled();
    expectWorkDirectoryRemoved();
}

TEST_F(QuietInstall, NameLeavingItsDirectoryIsRefusedAndNothingIsWrittenOutside)
{
    const std::string outside = system + "escaped.txt";
    // Deleted first, so only this run can produce the file that the last check looks for.
    DeleteFileA(outside.c_str());
    std::string program = patchedInstaller("escaping-name.exe", [](format::PackageTable& table) {
        format::setEntryName(table.entries[format::index(format::Slot::support7)], "..\\escaped.txt");
    });
    Process process(program, "/q");
    // The refusal is reported in an error dialog naming the file; answer every one of them.
    std::vector<std::string> texts;
    // Each dialog is answered with Abort and must close within 10 seconds before the next one is
    // awaited. A 10-second wait with no dialog, or a dialog that stays open, ends the loop.
    while (HWND dialog = waitForWindow(process.id(), ui::dialogCaption(ui::DialogKind::error), 10s)) {
        texts.push_back(controlText(dialog, ui::kDialogTextId));
        pressButton(dialog, static_cast<int>(ui::DialogButton::abort));
        if (!waitUntil([&] { return !IsWindow(dialog); }, 10s)) {
            break;
        }
    }
    auto code = process.waitForExit(30s);
    ASSERT_TRUE(code.has_value());
    ASSERT_FALSE(texts.empty()) << "the refusal was not reported";
    EXPECT_NE(texts.front().find("escaped.txt"), std::string::npos) << texts.front();
    // The refusal ends the run with -601, not with a success.
    EXPECT_EQ(static_cast<int32_t>(*code), -601);
    EXPECT_FALSE(fileExists(outside)) << "a file was written outside the data directory";
    expectNothingInstalled();
}

// Only "/q" as a whole argument, in either case, makes the install quiet; anything else leaves the
// windowed start, which waits in the installer window without installing.
TEST_F(QuietInstall, QuietSwitchIsTheWholeArgumentInAnyCase)
{
    {
        // /Q in capitals is quiet too: it installs by itself and ends with 0.
        Process process(installer, "/Q");
        auto code = process.waitForExit(60s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0u);
        EXPECT_TRUE(fileExists(engine)) << "/Q did not install";
    }
    closeReadmeAndUninstall();

    // Each look-alike starts the windowed installer instead. The installer window appears with no
    // engine written, showing nothing was installed, and closing it ends the run with 0.
    for (const char* argument : {"-q", "/quiet", "/q1", "q"}) {
        SCOPED_TRACE(argument);
        Process process(installer, argument);
        HWND window = waitForWindowWithControl(process.id(), "Install Screen Saver: Coral Aquarium",
                                               installer_window::kInstallButtonId);
        ASSERT_NE(window, nullptr) << "the windowed start did not show the installer window";
        EXPECT_FALSE(fileExists(engine)) << argument << " installed as if quiet";
        closeWindow(window);
        EXPECT_EQ(process.waitForExit(20s), std::optional<DWORD>(0));
    }
    expectWorkDirectoryRemoved();
}

// A package whose header asks for a quiet install opens Display Properties afterwards when it
// offers to, even after a failed install; "/q" on the command line opens nothing.
TEST_F(QuietInstall, HeaderQuietModeOpensDisplayPropertiesUnlessStartedWithQ)
{
    const DeskCplStandIn standIn(DESK_CPL_STAND_IN);
    // Every case waits for Display Properties, so the control panel this test provides must be
    // installed first.
    ASSERT_TRUE(standIn.installed());
    struct Case {
        const char* name;
        std::uint8_t offer;
        const char* arguments;
        bool lockEngine;
        int32_t exitCode;
        bool opens;
    };
    // Trace of the second case: offer 1 with no arguments and a locked engine. The install ends
    // with -38, yet Display Properties still opens. In the third case the same offer with /q opens
    // nothing.
    const Case cases[] = {
        {"offered", 1, "", false, 0, true},
        {"offered, failed install", 1, "", true, -38, true},
        {"offered, started with /q", 1, "/q", false, 0, false},
        {"not offered", 0, "", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy per case, since the offer flag differs between cases.
        const std::string program = patchedInstaller("mode4.exe", [&](format::PackageTable& table) {
            table.header.mode = 4;
            table.header.offerDisplayProperties = c.offer;
        });
        if (c.lockEngine) {
            winsys_test::writeFile(engine, "old");
        }
        {
            // The lock lives only inside this block, so the engine is free again before the
            // uninstall below.
            std::optional<winsys_test::LockedFile> lock;
            if (c.lockEngine) {
                lock.emplace(engine);
            }
            Process process(program, c.arguments);
            auto code = process.waitForExit(60s);
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(static_cast<int32_t>(*code), c.exitCode);
        }
        // The control panel is started before the installer ends; its window follows shortly.
        HWND window = waitForDisplayProperties(c.opens ? 20s : 5s);
        const OpenedWindow opened(window);
        EXPECT_EQ(window != nullptr, c.opens);
        closeReadmeAndUninstall();
    }
}

// Add/Remove Programs of the Windows 95 family splits the uninstall command at its first space,
// so there the entry names the engine by its short path; later versions get the long one. 32-bit
// Windows 7 and 10 have no WoW64: there the saver is recorded in system32 exactly as on XP.
TEST_F(QuietInstall, UninstallCommandFollowsTheWindowsVersion)
{
    // Each pair is a prefix version and whether its uninstall command must use the short path;
    // only win98 does.
    const std::pair<const char*, bool> cases[] = {
        {"win98", true}, {"win2k", false}, {"winxp", false}, {"win7", false}, {"win10", false}};
    for (const auto& [version, shortForm] : cases) {
        SCOPED_TRACE(version);
        {
            // The version switch is scoped to the install run alone. The checks after it read what
            // that install recorded.
            const winsys_test::PrefixVersion switched(version);
            ASSERT_TRUE(switched.set());
            EXPECT_EQ(runQuiet(installer), 0u);
        }
        ASSERT_TRUE(fileExists(engine));
        // Without a distinct short form, the short and long expectations would be equal, and the
        // cases could not be told apart.
        ASSERT_NE(shortPath(engine), engine) << "the engine's name must have a short form of its own";
        const std::string expected = (shortForm ? shortPath(engine) : engine) + " /u";
        EXPECT_EQ(registryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"), expected);
        // The profile entry takes the short path on every version.
        EXPECT_EQ(profileValue(), shortPath(engine));
        closeReadmeAndUninstall();
    }
}

// Takes the prefix's player registration away for a test, and puts it back.
class PlayerUnregistered {
public:
    // Saves the key's default value when the query succeeds, then deletes the key. A failed query
    // leaves saved_ empty.
    PlayerUnregistered()
    {
        char value[MAX_PATH] = {};
        LONG size = sizeof value;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, kPlayerServerKey, value, &size) == ERROR_SUCCESS) saved_ = value;
        RegDeleteKeyA(HKEY_CLASSES_ROOT, kPlayerServerKey);
    }
    ~PlayerUnregistered()
    {
        // With nothing saved, the key stays deleted. Otherwise the saved path is written back as
        // the key's default value.
        if (saved_.empty()) return;
        RegSetValueA(HKEY_CLASSES_ROOT, kPlayerServerKey, REG_SZ, saved_.c_str(), static_cast<DWORD>(saved_.size()));
    }
    PlayerUnregistered(const PlayerUnregistered&) = delete;
    PlayerUnregistered& operator=(const PlayerUnregistered&) = delete;

private:
    // The in-process server key of the player's class registration.
    static constexpr const char* kPlayerServerKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
    std::string saved_;
};

// The Flash step of the start-up refuses before anything is installed, each with its own dialog.
TEST_F(QuietInstall, FlashStepRefusals)
{
    const std::string flashRequired = "This screen saver requires the latest Macromedia Flash Player for Internet "
                                      "Explorer.\r\n\r\nPlease download the free player from www.macromedia.com "
                                      "and retry this installation.";
    // The copy whose header flashVersionIndex is 1, which the second case treats as requiring
    // player 8.
    const std::string player8 = patchedInstaller("needs-player8.exe", [](format::PackageTable& table) {
        table.header.flashVersionIndex = 1;
    });
    // Trace of the first case: on XP with the player unregistered, the unchanged installer shows
    // an information dialog. That dialog is answered with OK, and the run ends with -402.
    struct Case {
        const char* label;
        const char* windows;
        bool player;
        std::string program;
        ui::DialogKind kind;
        ui::DialogButton button;
        std::string text;
        int32_t code;
    } cases[] = {
        {"no player, none carried", "winxp", false, installer, ui::DialogKind::information, ui::DialogButton::ok,
            flashRequired, -402},
        {"player 8 required on NT 4.0", "nt40", true, player8, ui::DialogKind::error, ui::DialogButton::abort,
            "This screen saver is not compatible with Windows NT.", -455},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case switches the prefix's Windows version for its own iteration only.
        const winsys_test::PrefixVersion switched(c.windows);
        ASSERT_TRUE(switched.set());
        // Engaged only in the case without a player. It is destroyed at the iteration's end, which
        // writes any saved registration back.
        std::optional<PlayerUnregistered> noPlayer;
        if (!c.player) noPlayer.emplace();
        Process process(c.program, "/q");
        HWND dialog = waitForWindow(process.id(), ui::dialogCaption(c.kind), 60s);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(controlText(dialog, ui::kDialogTextId), c.text);
        ASSERT_TRUE(pressButton(dialog, static_cast<int>(c.button)));
        const auto code = process.waitForExit(60s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(static_cast<int32_t>(*code), c.code);
        expectNothingInstalled();
        expectWorkDirectoryRemoved();
    }
    // The same package on Windows XP, where the registered player is new enough: installed.
    const winsys_test::PrefixVersion xp("winxp");
    // The player8 copy that failed on NT 4.0 installs here and ends with 0.
    EXPECT_EQ(runQuiet(player8), 0u);
}

} // namespace
