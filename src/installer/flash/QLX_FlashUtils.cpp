// Flash Player detection, version policy and installation of the carried player.
#include "flash/QLX_FlashUtils.h"

#include "base/result_codes.h"
#include "base/system_library.h"
#include "flash/flash_control.h"
#include "flash_requirement.h"
#include "package/package_reader.h"
#include "ui/application.h"
#include "ui/win_handle.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_RegistryUtils.h"
#include "winsys/install_paths.h"

#include <windows.h>
#include <shellapi.h>

#include <iterator>
#include <optional>

namespace {

// The registration of the Flash control's class; its default value holds the path of the control's
// DLL.
constexpr const char* kControlRegistrationKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
constexpr const char* kPromptTitle = "Macromedia Flash Player 7";
constexpr int kPromptNoButton = IDNO;
// Each control attempt sleeps this many milliseconds first, so 20 detection attempts can take
// about ten seconds.
constexpr DWORD kControlAttemptPause = 500;
constexpr int kDetectionAttempts = 20;
constexpr int kOldFileDeleteAttempts = 100;
// Appended directly to the system directory path by removeOldFlashPlugInFiles.
constexpr const char* kOldPlayerFiles[] = {"Macromed\\Flash\\Flash.ocx", "Macromed\\Flash\\swflash.ocx"};

// Kept apart because a control can be created yet report no version: callers stop retrying once
// created is set, whether or not major has a value.
struct ControlQuery {
    bool created = false;
    std::optional<std::int32_t> major;
};

// One attempt: a pause (no messages handled), a new instance, its version.
ControlQuery askControlOnce()
{
    Sleep(kControlAttemptPause);
    ControlQuery query;
    const FlashControl control = FlashControl::create();
    query.created = static_cast<bool>(control);
    if (const auto version = control ? control.flashVersion() : std::nullopt) {
        // The major number is the version's high 16 bits, so 0x00070000 gives 7; it is also
        // remembered for later calls.
        query.major = static_cast<std::int32_t>(static_cast<std::uint32_t>(*version) >> 16);
        knownFlashMajorVersion() = *query.major;
    }
    return query;
}

bool olderThanRequired(std::int32_t major, std::int32_t release, FlashVersionRequirement required)
{
    if (major < required.major) return true;
    return major == required.major && release != 0 && release < required.release;
}

} // namespace

std::int32_t getFlashAXPathFromRegistry(std::string& path)
{
    path.clear();
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kControlRegistrationKey, 0, KEY_QUERY_VALUE, &opened) == ERROR_SUCCESS) {
        const ui::RegKey key(opened);
        char value[MAX_PATH] {};
        // One byte less than the buffer, so the zeroed last byte still ends the string when the
        // stored value has no terminator.
        DWORD size = sizeof value - 1;
        DWORD type = 0;
        if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS
            && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            path = value;
        }
    }
    // Flash counts as required when the key is missing, the value is not a string, or the value is
    // empty.
    return path.empty() ? result::flashRequired : result::ok;
}

void getFlashPlugInVersionInfoFromFileProperties(std::int32_t& major, std::int32_t& release)
{
    major = 0;
    release = 0;
    std::string path;
    if (getFlashAXPathFromRegistry(path) == result::ok && fileExists(path)) {
        getFileVersion(path, major, release);
    }
}

void getFlashPlugInVersionFromControl(std::int32_t& major, int attempts)
{
    major = 0;
    // Asks nothing when a major version is already remembered. Otherwise it stops after the first
    // attempt that created a control, even one that gave no version.
    if (knownFlashMajorVersion() != kFlashVersionUnknown) return;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const ControlQuery query = askControlOnce();
        if (query.major) major = *query.major;
        if (query.created) return;
    }
}

void detectFlashPlugIn(bool& found, std::int32_t& major, std::int32_t& release)
{
    found = false;
    major = 0;
    release = 0;
    getFlashPlugInVersionInfoFromFileProperties(major, release);
    // The control is asked only when the file properties gave no major version; the control yields
    // no release, hence release 0.
    if (major <= 0) {
        getFlashPlugInVersionFromControl(major, kDetectionAttempts);
        release = 0;
    }
    found = major > 0;
}

std::int32_t waitForFlashPlugInVersion(bool& found, std::int32_t& major, int attempts)
{
    if (knownFlashMajorVersion() != kFlashVersionUnknown) {
        found = true;
        major = knownFlashMajorVersion();
        return result::ok;
    }
    found = false;
    major = 0;
    std::int32_t code = result::ok;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const ControlQuery query = askControlOnce();
        if (query.major) {
            found = true;
            code = result::ok;
        } else {
            code = result::flashRequired;
        }
        if (query.created) break;
    }
    // Whatever the attempts found, the result is read back from the version askControlOnce
    // remembered.
    major = knownFlashMajorVersion();
    return code;
}

int classifyWindowsKind(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor, const char* servicePack)
{
    // In the 95 family, 4.0 gives 0, 4.10 gives 1 (or 2 when the service-pack text's second
    // character is 'A'), and 4.90 gives 3. In the NT family, 4 and below give 4, 5.0 gives 5, and
    // 5.1 gives 6. Anything else gives -1.
    if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor == 0) return 0;
        if (minor == 10) return servicePack && servicePack[0] != '\0' && servicePack[1] == 'A' ? 2 : 1;
        if (minor == 90) return 3;
    } else if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major <= 4) return 4;
        if (major == 5 && minor == 0) return 5;
        if (major == 5 && minor == 1) return 6;
    }
    return -1;
}

int getWindowsKind()
{
    const auto info = queryWindowsVersion();
    if (!info) return -1;
    return classifyWindowsKind(info->dwPlatformId, info->dwMajorVersion, info->dwMinorVersion, info->szCSDVersion);
}

std::int32_t verifyFlashAXInstallerCanRunOnThisMachine(std::int32_t requiredMajor)
{
    constexpr int kWindowsNt4 = 4;
    // Refuses only kind 4, NT 4 or earlier, and only when the required major version is 8 or
    // above.
    return getWindowsKind() == kWindowsNt4 && requiredMajor >= 8 ? result::notForWindowsNt : result::ok;
}

bool removeOldFlashPlugInFiles()
{
    bool locked = false;
    for (const char* name : kOldPlayerFiles) {
        const std::string path = installPaths().SystemDir + name;
        // A file already gone is skipped; true means at least one existing file survived 100
        // delete attempts.
        if (fileExists(path) && deleteFileRetrying(path, kOldFileDeleteAttempts) != result::ok) locked = true;
    }
    return locked;
}

// Chosen in order: no player is a clean install, a lower major version is a major update, and a
// lower known release is a release update; otherwise the default decision is returned. For 6 found
// with 7 required the result is majorUpdate, or flashRequired when the package carries no player.
FlashDecision decideFlashUpdate(bool found, std::int32_t major, std::int32_t release,
    FlashVersionRequirement required, bool carriesFlash)
{
    FlashDecision decision;
    if (!found) {
        decision.kind = FlashUpdateKind::cleanInstall;
    } else if (major < required.major) {
        decision.kind = FlashUpdateKind::majorUpdate;
    } else if (olderThanRequired(major, release, required)) {
        decision.kind = FlashUpdateKind::releaseUpdate;
    } else {
        return decision;
    }
    if (!carriesFlash) return {result::flashRequired, false, FlashUpdateKind::none};
    decision.updateNeeded = true;
    return decision;
}

std::int32_t checkFlashPlugIn()
{
    const package::InstallerPackage& installer = package::installerPackage();
    const std::uint8_t index = installer.header().flashVersionIndex;
    // A saver that needs no player neither looks for one nor waits for one; the package check has
    // already refused such a package that plays a movie or carries a player.
    if (index == format::kFlashIndexNotNeeded) return result::ok;

    FlashState& state = flashState();
    bool found = false;
    std::int32_t major = 0;
    std::int32_t release = 0;
    detectFlashPlugIn(found, major, release);

    // The package check refuses any other index before this step runs.
    if (index >= std::size(requiredFlashVersions)) return result::badFlashVersion;
    const FlashVersionRequirement required = requiredFlashVersions[index];
    state.requiredFlashMajor = required.major;
    state.requiredFlashRelease = required.release;

    std::int32_t code = verifyFlashAXInstallerCanRunOnThisMachine(required.major);
    if (code != result::ok) return code;
    const bool carriesFlash = installer.header().carriesFlash != 0;
    if (carriesFlash) {
        // Extracted before the decision, whether an update follows or not; a failed extraction
        // ends the step with its code.
        code = package::extractFlashInstaller();
        if (code != result::ok) return code;
    }
    const FlashDecision decision = decideFlashUpdate(found, major, release, required, carriesFlash);
    if (decision.result != result::ok) return decision.result;
    state.flashUpdateNeeded = decision.updateNeeded;
    state.flashUpdateKind = decision.kind;
    // Old player files are removed only for updates, never for a clean install; any that stay
    // locked are remembered for the restart decision in installFlashPlugIn.
    if (decision.kind == FlashUpdateKind::majorUpdate || decision.kind == FlashUpdateKind::releaseUpdate) {
        state.oldFlashFilesLocked = removeOldFlashPlugInFiles();
    }
    if (state.flashUpdateNeeded) {
        installFlashPlugIn(installer.slotName(format::index(format::Slot::flashInstaller)));
    }
    return result::ok;
}

std::int32_t runFlashPlugInInstaller(const std::string& fileName)
{
    const std::string path = installPaths().WorkDir + fileName;
    if (!fileExists(path)) return result::flashInstallerMissing;
    ui::Application& app = ui::Application::instance();
    static const auto execute = systemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
    // ShellExecuteA reports success above 32 and 0 for exhausted memory; other values are system
    // error numbers. Without shell32 the launch fails as if the file were missing. The player
    // installer gets "/Q" and a hidden window.
    const auto shell = execute
        ? reinterpret_cast<INT_PTR>(execute(app.handle(), nullptr, path.c_str(), "/Q", nullptr, SW_HIDE))
        : INT_PTR {ERROR_FILE_NOT_FOUND};
    app.bringToFront();
    if (shell > 32) return result::ok;
    return shell == 0 ? result::noMemory : static_cast<std::int32_t>(shell);
}

std::int32_t installFlashPlugIn(const std::string& fileName)
{
    const std::int32_t code = runFlashPlugInInstaller(fileName);
    if (code != result::ok) return code;
    // Only a wait: a control that comes up now is remembered for the movie panel.
    bool found = false;
    std::int32_t major = 0;
    std::int32_t release = 0;
    detectFlashPlugIn(found, major, release);
    FlashState& state = flashState();
    // A restart is needed only when a major update had to leave old player files locked.
    if (state.flashUpdateKind == FlashUpdateKind::majorUpdate && state.oldFlashFilesLocked) state.restartNeeded = true;
    return result::ok;
}

void dismissFlashInstallerPrompt(int maxPolls)
{
    FlashState& state = flashState();
    if (state.flashPromptHandled) return;
    ui::Application& app = ui::Application::instance();
    // Runs up to maxPolls rounds of message handling and a 10 ms sleep. Once the prompt is found,
    // its No button is clicked and the flag stops later calls from looking again.
    for (int poll = 0; poll < maxPolls; ++poll) {
        app.processMessages();
        if (HWND prompt = FindWindowA(nullptr, kPromptTitle)) {
            app.bringToFront();
            SendMessageA(GetDlgItem(prompt, kPromptNoButton), BM_CLICK, 0, 0);
            state.flashPromptHandled = true;
            return;
        }
        Sleep(10);
    }
}
