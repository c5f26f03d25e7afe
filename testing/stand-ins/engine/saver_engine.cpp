// A minimal screen saver engine for the demo and the tests: "/s" blanks the screen until the mouse
// moves or a key is pressed, "/c" shows a settings note, anything else ends at once.
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// Cursor position when the saver starts; mouse moves are measured against it.
POINT startCursor{};

LRESULT CALLBACK saverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        DestroyWindow(hwnd);
        return 0;
    case WM_MOUSEMOVE: {
        POINT now{};
        GetCursorPos(&now);
        // Moves of up to 4 pixels on each axis are ignored. This way jitter, or the mouse message
        // a new window under a still cursor gets, does not end the saver.
        if (std::abs(now.x - startCursor.x) > 4 || std::abs(now.y - startCursor.y) > 4) {
            DestroyWindow(hwnd);
        }
        return 0;
    }
    case WM_DESTROY:
        // Ends the message loop in runSaver, and with it the program.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

int runSaver(HINSTANCE instance)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = saverProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "StandInSaver";
    RegisterClassA(&wc);
    // Read before the window exists, so the first mouse message is compared with the starting
    // position.
    GetCursorPos(&startCursor);
    // A topmost popup the size of the primary screen, painted with the black class brush.
    CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "Stand-in screen saver", WS_POPUP | WS_VISIBLE, 0, 0,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // There is no TranslateMessage, so key presses arrive only as WM_KEYDOWN, which is enough
        // to end the saver.
        DispatchMessageA(&msg);
    }
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // Lowercased so that "/S" also matches. Each switch is found anywhere in the text, and "/s" is
    // checked first. For example, "/c:1234" shows the note, while "/p 1234" ends at once.
    std::string args(commandLine);
    for (char& c : args) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (args.find("/s") != std::string::npos) {
        return runSaver(instance);
    }
    if (args.find("/c") != std::string::npos) {
        MessageBoxA(nullptr, "This screen saver has no settings.", "Stand-in screen saver", MB_OK);
    }
    return 0;
}
