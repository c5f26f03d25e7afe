// The application object: a hidden owner window carries the task-bar title, as classic
// framework applications do, and every form is owned by it.
#include "ui/application.h"

#include "base/never_destroyed.h"
#include "ui/form.h"

namespace ui {
namespace {

constexpr char kAppClass[] = "SaverInstallerApplication";

LRESULT CALLBACK appWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE) {
        // Closing from the task bar goes through the main form, so its close handling runs.
        Application& app = Application::instance();
        if (app.mainForm()) {
            app.mainForm()->close();
        } else {
            app.terminate();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

Application& Application::instance()
{
    static NeverDestroyed<Application> app;
    return app.get();
}

Application::Application() = default;

// The class is registered and the window made only on the first call that finds window_ unset. The
// icon is resource 1 of the program, and the window is placed at the screen's centre.
HWND Application::handle()
{
    if (!window_) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = appWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
        wc.lpszClassName = kAppClass;
        RegisterClassA(&wc);
        // A zero-size popup, once shown, keeps the task-bar button while showing nothing.
        window_ = CreateWindowExA(0, kAppClass, title_.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                  GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    return window_;
}

// Shown without activating, so the form being shown keeps the focus. Calling handle() first makes
// the window if it does not yet exist.
void Application::showWindow()
{
    if (!IsWindowVisible(handle())) {
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
}

void Application::setTitle(const std::string& title)
{
    title_ = title;
    if (window_) {
        SetWindowTextA(window_, title.c_str());
    }
}

// Only the first form becomes the main form; later ones leave it unchanged.
void Application::formCreated(Form& form)
{
    if (!mainForm_) {
        mainForm_ = &form;
    }
}

// Destroying any other form has no effect here; only the main form's end ends the run.
void Application::formDestroyed(Form& form)
{
    if (mainForm_ == &form) {
        mainForm_ = nullptr;
        terminate();
    }
}

// Returns false only for WM_QUIT, after marking the run terminated. A message the filter takes
// goes no further. Only root windows with WS_EX_CONTROLPARENT get dialog navigation.
bool Application::dispatch(MSG& msg)
{
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    if (filter_ && filter_(msg)) {
        return true;
    }
    // Forms get the keyboard navigation of dialogs (Tab, Enter on the default button).
    HWND root = msg.hwnd ? rootWindow(msg.hwnd) : nullptr;
    if (root && (GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsDialogMessageA(root, &msg)) {
        return true;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

// Handles only what is already queued and never waits. It stops at WM_QUIT and leaves any later
// messages in the queue.
void Application::processMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!dispatch(msg)) {
            break;
        }
    }
}

void Application::handleMessage()
{
    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 on failure; both end the run, since looping on a
    // failure would never stop.
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
        terminated_ = true;
        return;
    }
    dispatch(msg);
}

// When the wait passes with nothing queued, it returns without handling anything. With waitMs 0 it
// does not wait at all.
void Application::handleMessage(unsigned waitMs)
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
    }
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        dispatch(msg);
    }
}

void Application::run()
{
    while (!terminated_) {
        handleMessage();
    }
}

void Application::terminate()
{
    // Posts WM_QUIT only once, however often it is called. terminated_ is set first, so run stops
    // after the current message even before the quit message is taken.
    if (!terminated_) {
        terminated_ = true;
        PostQuitMessage(0);
    }
}

void Application::bringToFront()
{
    if (!window_) {
        return; // nothing of ours was ever shown
    }
    // While a main form exists, the last active window owned by the hidden window is raised, for
    // example a dialog open over the form, rather than the invisible owner itself.
    HWND target = mainForm_ ? GetLastActivePopup(window_) : window_;
    if (target) {
        SetForegroundWindow(target);
    }
}

void Application::minimize()
{
    if (window_) {
        ShowWindow(window_, SW_MINIMIZE);
    }
}

HWND rootWindow(HWND window)
{
    while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(window);
        // A child window with no parent is returned as it is, which ends the climb.
        if (!parent) break;
        window = parent;
    }
    return window;
}

} // namespace ui
