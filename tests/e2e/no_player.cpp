// A machine without a Flash Player, or with an old one, for the time of a test.
#include "no_player.h"

#include "winsys_test_support.h"

namespace no_player {

namespace {

constexpr const char* kServerKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
constexpr const char* kSwflashText = "an older control";

// Under WoW64 the 32-bit and the 64-bit views; elsewhere the one view there is.
std::vector<REGSAM> views()
{
    // If IsWow64Process fails, wow64 stays FALSE and only the default view (0) is used; under
    // WoW64 the 32-bit view comes first, so views().front() is the 32-bit view.
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (wow64) return {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
    return {0};
}

// Yields nullopt when the key cannot be opened, and an empty string when the key exists but its
// default value cannot be read, so a key with an unreadable value still counts as present.
std::optional<std::string> server(REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return std::nullopt;
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    const LONG read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return std::string();
    return std::string(value);
}

void registerServer(REGSAM view, const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size includes the terminating NUL.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

void unregisterServer(REGSAM view)
{
    // The result is ignored, so a view that has no key is simply left as it is.
    RegDeleteKeyExA(HKEY_CLASSES_ROOT, kServerKey, view, 0);
}

} // namespace

// systemDir must end with a backslash. Each view's registration is saved before it is deleted, and
// a leftover ".away" tree is cleared first so that the move can succeed.
PlayerRemoved::PlayerRemoved(std::string systemDir) : folder_(std::move(systemDir) + "Macromed\\Flash")
{
    for (REGSAM view : views()) {
        saved_.push_back({view, server(view)});
        unregisterServer(view);
    }
    if (winsys_test::isDirectory(folder_)) {
        winsys_test::removeTree(folder_ + ".away");
        folderMoved_ = MoveFileA(folder_.c_str(), (folder_ + ".away").c_str()) != FALSE;
    }
}

PlayerRemoved::~PlayerRemoved()
{
    // Whatever the test left in the folder is deleted before the machine's own folder is moved
    // back.
    winsys_test::removeTree(folder_);
    if (folderMoved_) MoveFileA((folder_ + ".away").c_str(), folder_.c_str());
    for (const Registration& r : saved_) {
        // Unregistering first means a view that had no key before the test ends with none.
        unregisterServer(r.view);
        if (r.server) registerServer(r.view, *r.server);
    }
}

bool PlayerRemoved::absent() const
{
    for (const Registration& r : saved_)
        if (server(r.view)) return false;
    return !winsys_test::exists(folder_);
}

OldPlayer::OldPlayer(const std::string& systemDir, const std::string& control)
    : removed_(systemDir), control_(winsys_test::readFile(control))
{
    // Both calls may fail because the folder already exists, and that is ignored. Only
    // views().front() is registered.
    CreateDirectoryA((systemDir + "Macromed").c_str(), nullptr);
    CreateDirectoryA(removed_.folder().c_str(), nullptr);
    winsys_test::writeFile(removed_.folder() + "\\Flash.ocx", control_);
    winsys_test::writeFile(removed_.folder() + "\\swflash.ocx", kSwflashText);
    registerServer(views().front(), removed_.folder() + "\\Flash.ocx");
    // installed_ is false if the control file read empty or if any of the writes did not take.
    installed_ = !control_.empty() && unchanged();
}

OldPlayer::~OldPlayer() = default;

bool OldPlayer::unchanged() const
{
    return server(views().front()) == removed_.folder() + "\\Flash.ocx" &&
           winsys_test::readFile(removed_.folder() + "\\Flash.ocx") == control_ &&
           winsys_test::readFile(removed_.folder() + "\\swflash.ocx") == kSwflashText;
}

} // namespace no_player
