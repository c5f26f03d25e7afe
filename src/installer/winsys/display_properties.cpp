// Starting the Display Properties control panel, and finding its window by the titles it carries.
#include "winsys/display_properties.h"

#include "base/resource_text.h"
#include "base/string_ids.h"
#include "ui/screen.h"
#include "winsys/QLX_RegistryUtils.h"

namespace {

constexpr int kWindowPolls = 1000;

constexpr const char* kDisplayPropertiesTitle = "Display Properties";
constexpr const char* kScreenSaverSettingsTitle = "Screen Saver Settings";

// The string table's title, then the English one when the table's differs.
void addTitle(std::vector<std::string>& titles, unsigned id, const char* english)
{
    titles.push_back(resourceText(id));
    if (titles.back() != english) {
        titles.push_back(english);
    }
}

// rundll32.exe by full path, so a program of that name beside the installer is never the one
// started: Windows 95/98/ME keep it in the Windows directory, the NT family in the system directory.
std::string rundll32Path()
{
    char directory[MAX_PATH] = {};
    for (const auto query : {GetSystemDirectoryA, GetWindowsDirectoryA}) {
        const UINT length = query(directory, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            continue;
        }
        const std::string path = std::string(directory, length) + "\\rundll32.exe";
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return path;
        }
    }
    return {};
}

// Shown normally, as WinExec with SW_SHOWNORMAL would; whether the start worked is not looked at.
void startControlPanel()
{
    const std::string program = rundll32Path();
    std::string commandLine = kDisplayPropertiesCommand;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

std::vector<std::string> displayPropertiesTitles()
{
    std::vector<std::string> titles;
    addTitle(titles, IDS_DISPLAY_PROPERTIES, kDisplayPropertiesTitle);
    if (vistaOrLater()) {
        addTitle(titles, IDS_SCREEN_SAVER_SETTINGS, kScreenSaverSettingsTitle);
    }
    return titles;
}

HWND findDisplayPropertiesWindow(const std::vector<std::string>& titles)
{
    // Each search asks the system for every top-level window's title (a few milliseconds under
    // Wine), so a title is searched for only once the ones before it were not found.
    for (const std::string& title : titles) {
        if (HWND window = FindWindowA(nullptr, title.c_str())) {
            return window;
        }
    }
    return nullptr;
}

bool openDisplayProperties(bool offered)
{
    if (!offered) {
        return false;
    }
    const ui::HourglassCursor hourglass;
    startControlPanel();
    const std::vector<std::string> titles = displayPropertiesTitles();
    bool seen = false;
    for (int poll = 0; poll < kWindowPolls && !seen; ++poll) {
        seen = findDisplayPropertiesWindow(titles) != nullptr;
    }
    return seen;
}
