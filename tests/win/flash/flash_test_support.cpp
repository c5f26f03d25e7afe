// Registration of the stand-in control and its call log, over plain Win32 calls.
#include "flash_test_support.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <sstream>

namespace flash_test {

namespace {

// Path of the class key under HKEY_CLASSES_ROOT; the server subkey below it holds the registration
// the helpers read and write.
const char* const kClassKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}";

const std::string kServerKey = std::string(kClassKey) + "\\InprocServer32";

// The subkey goes first because RegDeleteKeyA will not delete a key that still has subkeys;
// results are unchecked, so it behaves the same whether or not the keys exist.
void unregister()
{
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kServerKey.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);
}

void registerServer(const std::string& path)
{
    // RegCreateKeyExA also creates the class key if it is absent; if the call fails, the function
    // returns and nothing is registered.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kServerKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    // The size counts the terminating null: a 20-character path is written as 21 bytes.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
        static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

std::optional<std::string> registeredServer()
{
    char value[MAX_PATH] {};
    // RegQueryValueA takes this byte count as the buffer size; a value longer than MAX_PATH bytes
    // makes it fail, and the function returns nullopt.
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, kServerKey.c_str(), value, &size) != ERROR_SUCCESS) return std::nullopt;
    return std::string(value);
}

} // namespace

std::string standInPath(const std::string& build)
{
    // The build tree's Unix path, as Wine's drive Z: shows it.
    std::string path = "Z:" + std::string(STAND_IN_DIR) + "/flash_player_" + build + ".ocx";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// saved_ is read in the initializer list, before unregister runs, so the earlier registration
// survives for the destructor; an empty path leaves no server registered.
RegisteredPlayer::RegisteredPlayer(const std::string& path) : saved_(registeredServer())
{
    unregister();
    if (!path.empty()) registerServer(path);
}

RegisteredPlayer::~RegisteredPlayer()
{
    // The test's registration is removed before the saved one is written back; if nothing was
    // saved, the class is left unregistered.
    unregister();
    if (saved_) registerServer(*saved_);
    // Let COM drop the control file it loaded, so the next test's registration is the one used.
    CoFreeUnusedLibraries();
}

// dir_ is declared before env_, so the directory exists before the variable points into it, and
// env_ is destroyed first.
CallLog::CallLog() : env_("FLASH_STAND_IN_LOG", (dir_ / "calls.log").c_str()) {}

std::vector<std::string> CallLog::lines() const
{
    std::vector<std::string> result;
    // With no log file, nothing has been written yet, and an empty list is returned rather than an
    // error.
    if (!winsys_test::exists(dir_ / "calls.log")) return result;
    std::istringstream text(winsys_test::readFile(dir_ / "calls.log"));
    for (std::string line; std::getline(text, line);) result.push_back(line);
    return result;
}

int CallLog::count(const std::string& line) const
{
    const auto all = lines();
    return static_cast<int>(std::count(all.begin(), all.end(), line));
}

// The three values are copied first; only the decision state and the known version are then reset
// for the test, while the install paths are saved unchanged.
FlashStateGuard::FlashStateGuard() : state_(flashState()), known_(knownFlashMajorVersion()), paths_(installPaths())
{
    flashState() = {};
    knownFlashMajorVersion() = kFlashVersionUnknown;
}

FlashStateGuard::~FlashStateGuard()
{
    flashState() = state_;
    knownFlashMajorVersion() = known_;
    installPaths() = paths_;
}

} // namespace flash_test
