// DLL planting: the installer imports only DLLs that Windows always takes from the system directory
// (its known DLLs), and canary DLLs named like the DLLs it and the system load for it, put beside
// the installer and into its work directory, are never loaded. Wine prefers its own built-in DLLs;
// a per-program override makes it take a copy found on the search path first, as Windows does for
// every DLL that is not one of its known DLLs. (version.dll is not overridden: Wine's own advapi32
// imports it, which Windows resolves from the system directory as a known DLL's import.)
#include "driver.h"
#include "saver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>

using namespace driver;
using e2e::kUninstallKey;
using e2e::systemDir;

namespace {

const char* const kPlantedNames[] = {"version.dll", "uxtheme.dll", "comctl32.dll", "shlwapi.dll", "impborl.dll"};

void removeTree(const std::string& dir)
{
    for (const std::string& name : listNames(dir + "*")) {
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + name;
        if (directoryExists(path)) {
            removeTree(path + "\\");
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
    RemoveDirectoryA(dir.c_str());
}

constexpr char kOverridesKey[] = "Software\\Wine\\AppDefaults\\setup.exe\\DllOverrides";

class DllPlanting : public ::testing::Test {
protected:
    const std::string folder = "C:\\e2e-planted\\";
    const std::string markers = "C:\\e2e-canaries";
    const std::string temp = environment("TEMP");
    const std::string engine = systemDir() + "Coral Aquarium.scr";
    const std::string dataDir = systemDir() + "Coral Aquarium dir\\";
    std::string savedProfile;

    void SetUp() override
    {
        savedProfile = e2e::profileValue();
        removeTree(folder);
        removeTree(markers + "\\");
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(markers.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(fullPath(AQUARIUM_EXE).c_str(), (folder + "setup.exe").c_str(), FALSE));
        for (const char* name : kPlantedNames)
            ASSERT_TRUE(CopyFileA(fullPath(CANARY_DLL).c_str(), (folder + name).c_str(), FALSE)) << name;
        SetEnvironmentVariableA("CANARY_DIR", markers.c_str());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kOverridesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const char* name : {"uxtheme", "comctl32", "shlwapi", "impborl"})
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("native,builtin"), 15);
        RegCloseKey(key);
    }

    void TearDown() override
    {
        SetEnvironmentVariableA("CANARY_DIR", nullptr);
        RegDeleteKeyA(HKEY_CURRENT_USER, kOverridesKey);
        if (fileExists(dataDir + "readme.txt"))
            waitForAnyWindow("readme.txt - Notepad", 10s);
        closeWindowsTitled("readme.txt - Notepad");
        removeTree(dataDir);
        DeleteFileA(engine.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", savedProfile.c_str(), "system.ini");
        removeTree(folder);
        removeTree(markers + "\\");
    }

    std::set<std::string> workDirs() const
    {
        const auto names = listNames(temp + "\\ZQF*");
        return {names.begin(), names.end()};
    }
};

TEST_F(DllPlanting, NoCanaryBesideTheInstallerOrInItsWorkDirectoryIsLoaded)
{
    // The canaries reach the work directory as soon as it appears, while the installer starts up.
    const std::set<std::string> before = workDirs();
    std::atomic<bool> running{true};
    std::atomic<int> plantedInWorkDir{0};
    std::thread planter([&] {
        while (running && plantedInWorkDir == 0) {
            for (const std::string& dir : workDirs()) {
                if (before.contains(dir))
                    continue;
                for (const char* name : {"version.dll", "uxtheme.dll", "comctl32.dll", "shlwapi.dll"})
                    plantedInWorkDir += CopyFileA(fullPath(CANARY_DLL).c_str(), (temp + "\\" + dir + "\\" + name).c_str(),
                                                  TRUE) != FALSE;
            }
            Sleep(1);
        }
    });
    Process process(folder + "setup.exe", "/q");
    const std::optional<DWORD> code = process.waitForExit(60s);
    running = false;
    planter.join();

    EXPECT_EQ(listNames(markers + "\\*.loaded"), std::vector<std::string>{}) << "canaries were loaded";
    ASSERT_TRUE(code.has_value()) << "the installer did not end";
    EXPECT_EQ(*code, 0u) << "the installer did not run through";
    EXPECT_TRUE(fileExists(engine));
    std::printf("canaries planted in the work directory: %d\n", plantedInWorkDir.load());
}

// The names in the import directory of a 32-bit program file.
std::vector<std::string> importedDlls(const std::vector<char>& file)
{
    auto at = [&](std::size_t offset, std::size_t size) {
        if (offset > file.size() || size > file.size() - offset)
            throw std::runtime_error("not a program file");
        return file.data() + offset;
    };
    auto u32 = [&](std::size_t offset) {
        std::uint32_t value;
        std::memcpy(&value, at(offset, 4), 4);
        return value;
    };
    const std::size_t nt = u32(0x3C);
    const std::size_t sections = static_cast<std::uint16_t>(u32(nt + 6));
    const std::size_t optional = static_cast<std::uint16_t>(u32(nt + 20));
    const std::size_t table = nt + 24 + optional;
    auto fileOffset = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t header = table + i * 40;
            const std::uint32_t address = u32(header + 12), size = u32(header + 16), raw = u32(header + 20);
            if (rva >= address && rva < address + size)
                return raw + (rva - address);
        }
        throw std::runtime_error("address outside the sections");
    };
    std::vector<std::string> names;
    const std::uint32_t imports = u32(nt + 24 + 104); // data directory 1 of a PE32 optional header
    for (std::size_t entry = fileOffset(imports); u32(entry + 12) != 0; entry += 20) {
        const std::size_t nameAt = fileOffset(u32(entry + 12));
        const char* first = at(nameAt, 1);
        std::string name(first, strnlen(first, file.size() - nameAt));
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
        names.push_back(name);
    }
    return names;
}

TEST(DllImports, OnlyKnownDllsAreImported)
{
    const std::set<std::string> known = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll"};
    const std::vector<std::string> imported = importedDlls(readFile(fullPath(AQUARIUM_EXE)));
    EXPECT_TRUE(std::find(imported.begin(), imported.end(), "kernel32.dll") != imported.end());
    for (const std::string& name : imported)
        EXPECT_TRUE(known.contains(name)) << name << " is imported, so a copy beside the installer could be loaded";
}

} // namespace
