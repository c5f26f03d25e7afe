// Finding windows, reading their texts and pressing their buttons from another process.
#include "driver.h"

namespace driver {
namespace {

// Carries the wanted process id into the enumeration callback and gathers its matches.
struct Search {
    DWORD processId;
    std::vector<HWND> found;
};

// Always returns TRUE so enumeration goes on through every top-level window. It keeps those owned
// by the process, in enumeration order.
BOOL CALLBACK collect(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) {
        search->found.push_back(window);
    }
    return TRUE;
}

// Includes hidden windows; visibleTopLevelWindows filters them out.
std::vector<HWND> topLevelWindows(DWORD processId)
{
    Search search{processId, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> visibleTopLevelWindows(DWORD processId)
{
    std::vector<HWND> windows = topLevelWindows(processId);
    std::erase_if(windows, [](HWND window) { return !IsWindowVisible(window); });
    return windows;
}

} // namespace

std::string windowText(HWND window)
{
    // WM_GETTEXT rather than GetWindowText: the latter does not read controls of other processes.
    char buffer[4096] = {};
    DWORD_PTR length = 0;
    // SMTO_ABORTIFHUNG and a five-second limit keep a hung target from blocking the test; a
    // failure or timeout gives an empty string. The length returned is the number of characters
    // copied, so a text longer than the buffer comes back cut short.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                             5000, &length)) {
        return {};
    }
    return std::string(buffer, length);
}

namespace {

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK matchControl(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<ControlSearch*>(param);
    // Returning FALSE stops the enumeration, so the first descendant with the id in enumeration
    // order wins. found stays null when none matches.
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND findControl(HWND window, int id)
{
    // EnumChildWindows visits the children's children too.
    ControlSearch search{id, nullptr};
    EnumChildWindows(window, matchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string controlText(HWND parent, int id)
{
    HWND control = findControl(parent, id);
    // An unknown id gives an empty string, the same as a control with no text.
    return control ? windowText(control) : std::string{};
}

RECT controlRect(HWND control)
{
    RECT rc = windowRect(control);
    // Maps both corners from screen coordinates to the parent's client coordinates, the ones used
    // to place child controls.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

std::vector<std::string> windowTitles(DWORD processId)
{
    std::vector<std::string> titles;
    // Only visible windows are listed, while windowClasses below lists hidden ones too.
    for (HWND window : visibleTopLevelWindows(processId)) {
        titles.push_back(windowText(window));
    }
    return titles;
}

std::vector<std::string> windowClasses(DWORD processId)
{
    std::vector<std::string> classes;
    for (HWND window : topLevelWindows(processId)) {
        char name[256] = {};
        // GetClassNameA returns the number of characters copied, or zero on failure, which gives
        // an empty name.
        classes.emplace_back(name, GetClassNameA(window, name, sizeof name));
    }
    return classes;
}

HWND waitForWindow(DWORD processId, const std::string& title, Duration timeout)
{
    // A control id of 0 means no control is required.
    return waitForWindowWithControl(processId, title, 0, timeout);
}

HWND waitForWindowWithControl(DWORD processId, const std::string& title, int controlId, Duration timeout)
{
    HWND result = nullptr;
    waitUntil(
        [&] {
            for (HWND window : visibleTopLevelWindows(processId)) {
                // Takes the first visible window whose text equals the title exactly, case
                // included. When controlId is not 0, that window must also have a descendant with
                // the id. result stays null if the wait runs out.
                if (windowText(window) == title && (controlId == 0 || findControl(window, controlId))) {
                    result = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return result;
}

bool windowExists(HWND window)
{
    return IsWindow(window) != FALSE;
}

RECT windowRect(HWND window)
{
    RECT rc{};
    GetWindowRect(window, &rc);
    return rc;
}

bool pressButton(HWND window, int buttonId, Duration timeout)
{
    // First waits until the window can take the click: visible, enabled, and holding the button.
    if (!waitUntil([&] { return IsWindowVisible(window) && IsWindowEnabled(window) && findControl(window, buttonId); },
                   timeout)) {
        return false;
    }
    HWND button = findControl(window, buttonId);
    return waitUntil(
        [&] {
            // The window or button being gone counts as success, since the click has taken effect,
            // for example by closing a dialog.
            if (!IsWindow(window) || !IsWindow(button)) {
                return true;
            }
            // Sends the notification the button itself would send to its parent, rather than mouse
            // input. The post is repeated every 200 ms until the button is gone or hidden, or the
            // window or button is disabled, or the timeout runs out.
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            Sleep(200);
            return !IsWindow(button) || !IsWindowVisible(button) || !IsWindowEnabled(window) ||
                   !IsWindowEnabled(button);
        },
        timeout);
}

// Posts a single click with no waiting or retry. It returns false when the button is missing,
// hidden or disabled, or when the post fails.
bool clickOnce(HWND window, int buttonId)
{
    HWND button = findControl(window, buttonId);
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) {
        return false;
    }
    return PostMessageA(window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != 0;
}

void closeWindow(HWND window)
{
    // SC_CLOSE acts like the caption's close button, and posting returns without waiting for the
    // window to close.
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

namespace {

struct Titled {
    // Points to the caller's string, which outlives the enumeration.
    const std::string* title;
    std::vector<HWND> windows;
};

// A named stdcall function: on i686 a lambda converts only to a cdecl function pointer.
BOOL CALLBACK collectTitled(HWND window, LPARAM param)
{
    auto* found = reinterpret_cast<Titled*>(param);
    // Matches visible windows of every process, not just one, whose text equals the title exactly.
    if (IsWindowVisible(window) && windowText(window) == *found->title) {
        found->windows.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> visibleWindowsTitled(const std::string& title)
{
    Titled found{&title, {}};
    EnumWindows(collectTitled, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

} // namespace

int closeWindowsTitled(const std::string& title)
{
    // Returns the number of windows asked to close, not the number that closed. The wait gives
    // them up to ten seconds to go.
    auto windows = visibleWindowsTitled(title);
    for (HWND window : windows) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    waitUntil([&] { return visibleWindowsTitled(title).empty(); }, 10s);
    return static_cast<int>(windows.size());
}

HWND waitForAnyWindow(const std::string& title, Duration timeout)
{
    HWND result = nullptr;
    waitUntil(
        [&] {
            auto windows = visibleWindowsTitled(title);
            // Takes the first match in enumeration order.
            result = windows.empty() ? nullptr : windows.front();
            return result != nullptr;
        },
        timeout);
    return result;
}

} // namespace driver
