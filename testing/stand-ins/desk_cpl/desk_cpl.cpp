// Stand-in for the Display Properties control panel applet (desk.cpl), which Wine does not have.
// Started through "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,1" it shows a window titled
// "Display Properties" with OK (id 1) and Cancel (id 2) buttons, and the page argument it was
// given in a label (id 100), so tests can see that the installer started it the expected way.
// DESK_CPL_STAND_IN_TITLE gives the window another title, such as the "Screen Saver Settings" that
// the same command opens from Windows Vista on.
#include <windows.h>

#include <cpl.h>

#include <string>

namespace {

constexpr const char* kDefaultTitle = "Display Properties";
constexpr const char* kClassName = "StandInDisplayProperties";
constexpr int kArgumentLabelId = 100;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void addChild(HWND parent, const char* cls, const std::string& text, DWORD style, int id, int x, int y, int w, int h)
{
    CreateWindowExA(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

std::string windowTitle()
{
    char title[256] = {};
    const DWORD length = GetEnvironmentVariableA("DESK_CPL_STAND_IN_TITLE", title, sizeof title);
    return length > 0 && length < sizeof title ? std::string(title, length) : kDefaultTitle;
}

// Shows the window and runs its loop until it is closed.
void showDisplayProperties(HWND owner, const std::string& argument)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, kClassName, windowTitle().c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 100, 100, 320, 160,
                                  owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    addChild(window, "STATIC", argument, 0, kArgumentLabelId, 10, 10, 280, 20);
    addChild(window, "BUTTON", "OK", BS_DEFPUSHBUTTON, IDOK, 120, 80, 75, 25);
    addChild(window, "BUTTON", "Cancel", BS_PUSHBUTTON, IDCANCEL, 205, 80, 75, 25);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

std::string narrow(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(length - 1));
    return result;
}

} // namespace

extern "C" LONG CALLBACK CPlApplet(HWND owner, UINT message, LPARAM, LPARAM lParam2)
{
    switch (message) {
    case CPL_INIT:
        return TRUE;
    case CPL_GETCOUNT:
        return 1;
    case CPL_INQUIRE: {
        auto* info = reinterpret_cast<CPLINFO*>(lParam2);
        info->idIcon = CPL_DYNAMIC_RES;
        info->idName = CPL_DYNAMIC_RES;
        info->idInfo = CPL_DYNAMIC_RES;
        info->lData = 0;
        return 0;
    }
    case CPL_DBLCLK:
        showDisplayProperties(owner, "");
        return 0;
    case CPL_STARTWPARMSA:
        showDisplayProperties(owner, reinterpret_cast<const char*>(lParam2));
        return TRUE;
    case CPL_STARTWPARMSW:
        showDisplayProperties(owner, narrow(reinterpret_cast<const wchar_t*>(lParam2)));
        return TRUE;
    }
    return 0;
}
