// The demo's hands for an installed picture saver: shoots its full-screen show and ends it with a
// key, shoots its preview inside a small parent window, and answers its uninstall question.
//   saver_demo.exe show SAVER OUT.bmp
//   saver_demo.exe preview SAVER OUT.bmp
//   saver_demo.exe answer CAPTION QUESTION.bmp RESULT.bmp   (Yes to the question, OK to the result)
#include "driver.h"

#include <cstdio>
#include <string>

using namespace driver;

namespace {

// Long enough for the first picture to be drawn and its fade to end.
constexpr DWORD kShowSettles = 3000;

int fail(const std::string& what)
{
    std::fprintf(stderr, "saver_demo: %s\n", what.c_str());
    return 1;
}

bool shoot(const std::string& path, const RECT& area)
{
    Sleep(300); // let the last repaint reach the screen
    if (!saveScreenshot(path, area)) {
        return false;
    }
    std::printf("saved %s\n", path.c_str());
    return true;
}

RECT screenArea()
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The saver's own top-level window, whatever its title.
HWND waitForAnyWindowOf(DWORD processId, Duration timeout)
{
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == processId && IsWindowVisible(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

int show(const std::string& saver, const std::string& out)
{
    Process process(saver, "/s");
    HWND window = waitForAnyWindowOf(process.id(), 30s);
    if (!window) {
        return fail("the saver showed no window");
    }
    Sleep(kShowSettles);
    if (!shoot(out, screenArea())) {
        return fail("cannot save " + out);
    }
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    const std::optional<DWORD> code = process.waitForExit(15s);
    if (!code) {
        return fail("the saver did not end at a key");
    }
    std::printf("ended at a key, exit code %lu\n", static_cast<unsigned long>(*code));
    return 0;
}

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// A small framed window, as the control panel's preview monitor is to the saver.
HWND makePreviewParent()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = parentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "SaverDemoPreview";
    RegisterClassA(&wc);
    RECT frame{0, 0, 320, 240};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowA("SaverDemoPreview", "Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, wc.hInstance,
                                nullptr);
    UpdateWindow(window);
    return window;
}

void pumpFor(DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(20);
    }
}

int preview(const std::string& saver, const std::string& out)
{
    HWND parent = makePreviewParent();
    if (!parent) {
        return fail("cannot make the preview's parent window");
    }
    Process process(saver, "/p " + std::to_string(reinterpret_cast<UINT_PTR>(parent)));
    pumpFor(kShowSettles);
    // Wine draws no child window of another process on the screen, so say where the preview is.
    HWND child = FindWindowExA(parent, nullptr, nullptr, nullptr);
    if (!child) {
        return fail("no preview window inside the parent");
    }
    RECT client{};
    GetClientRect(parent, &client);
    const RECT inside = windowRect(child);
    std::printf("the preview runs in a child window of %ldx%ld inside the parent's %ldx%ld client area\n",
                inside.right - inside.left, inside.bottom - inside.top, client.right, client.bottom);
    RECT area = windowRect(parent);
    InflateRect(&area, 24, 24);
    if (!shoot(out, area)) {
        return fail("cannot save " + out);
    }
    DestroyWindow(parent);
    pumpFor(200);
    const std::optional<DWORD> code = process.waitForExit(15s);
    if (!code) {
        return fail("the preview did not end with its parent window");
    }
    std::printf("the preview ended with its parent window, exit code %lu\n", static_cast<unsigned long>(*code));
    return 0;
}

int answer(const std::string& caption, const std::string& questionOut, const std::string& resultOut)
{
    HWND question = waitForAnyWindow(caption, 60s);
    if (!question) {
        return fail("no question titled \"" + caption + "\"");
    }
    RECT area = windowRect(question);
    InflateRect(&area, 24, 24);
    if (!shoot(questionOut, area) || !pressButton(question, IDYES)) {
        return fail("cannot answer the question");
    }
    HWND result = nullptr;
    waitUntil(
        [&] {
            result = waitForAnyWindow(caption, 1s);
            return result != nullptr && result != question;
        },
        60s);
    if (!result || result == question) {
        return fail("no report after the answer");
    }
    area = windowRect(result);
    InflateRect(&area, 24, 24);
    if (!shoot(resultOut, area) || !pressButton(result, IDOK)) {
        return fail("cannot close the report");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "show" && argc == 4) {
        return show(argv[2], argv[3]);
    }
    if (mode == "preview" && argc == 4) {
        return preview(argv[2], argv[3]);
    }
    if (mode == "answer" && argc == 5) {
        return answer(argv[2], argv[3], argv[4]);
    }
    std::fprintf(stderr, "usage: saver_demo show|preview SAVER OUT.bmp\n"
                         "       saver_demo answer CAPTION QUESTION.bmp RESULT.bmp\n");
    return 2;
}
