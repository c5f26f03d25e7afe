// Forms over plain Win32 windows of one class, owned by the application window.
#include "ui/form.h"

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/screen.h"

namespace ui {
namespace {

// One class serves every form; registerFormClass registers it at most once.
constexpr char kFormClass[] = "SaverInstallerForm";
constexpr DWORD kSingleBorder = WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_DLGFRAME;
constexpr DWORD kSizeableBorder = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

void registerFormClass(WNDPROC proc)
{
    // Set even if RegisterClassA fails, so registration is tried only once.
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // The system convention for a class background: the colour index plus one stands for that
    // system colour's brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    RegisterClassA(&wc);
    registered = true;
}

} // namespace

Form::~Form()
{
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void Form::createWindow(int left, int top, int clientWidth, int clientHeight, bool visibleAtCreation)
{
    // Registered only here: its icon and cursor would start the display driver, which a run that
    // shows nothing never needs.
    registerFormClass(&Form::windowProc);
    // WS_CLIPCHILDREN keeps the form's own painting off its child controls.
    DWORD style = kSingleBorder | WS_CLIPCHILDREN;
    RECT rc{0, 0, clientWidth, clientHeight};
    // Turns the requested client size into the window's outer size. rc starts at {0,0,w,h}, and
    // its left and top go negative by the frame and caption, so right minus left is the full
    // width.
    AdjustWindowRectEx(&rc, style, FALSE, WS_EX_CONTROLPARENT);
    // The last argument, this, reaches windowProc in WM_NCCREATE, which sets hwnd_ before
    // CreateWindowExA returns.
    hwnd_ = CreateWindowExA(WS_EX_CONTROLPARENT, kFormClass, "", style, left, top, rc.right - rc.left,
                            rc.bottom - rc.top, Application::instance().handle(), nullptr,
                            GetModuleHandleA(nullptr), this);
    Application::instance().formCreated(*this);
    if (visibleAtCreation) {
        show();
    }
}

void Form::createWithoutWindow()
{
    windowless_ = true;
    Application::instance().formCreated(*this);
}

LRESULT CALLBACK Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // WM_NCCREATE is the first message that carries the create parameters. Messages that arrive
    // before it find no user data and go to DefWindowProcA.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lp);
        auto* self = static_cast<Form*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // True after the destructor or WM_NCDESTROY has cleared the user data.
    if (!self) {
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    return self->handleMessage(msg, wp, lp);
}

LRESULT Form::handleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CLOSE:
        // Routes the close box through close(), so canClose() can refuse it.
        close();
        return 0;
    case WM_SHOWWINDOW:
        if (wp) {
            onShow();
        }
        break;
    case WM_SIZE:
        onResize();
        break;
    case WM_COMMAND:
        // Controls (also those inside panels) report to their own object.
        if (Control* control = Control::fromHandle(reinterpret_cast<HWND>(lp))) {
            control->onCommand(HIWORD(wp));
            return 0;
        }
        break;
    case WM_SETCURSOR:
        // The hourglass shows over every part of the window while the application is busy.
        if (Screen::cursor() == Cursor::hourglass) {
            Screen::setCursor(Cursor::hourglass);
            // TRUE stops DefWindowProcA from setting the class's arrow cursor again.
            return TRUE;
        }
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // Zero or less leaves the system's minimum. The values are outer window sizes, frame
        // included.
        if (minWidth_ > 0) {
            info->ptMinTrackSize.x = minWidth_;
        }
        if (minHeight_ > 0) {
            info->ptMinTrackSize.y = minHeight_;
        }
        return 0;
    }
    case WM_NCDESTROY: {
        // The default handling runs first. The user data is then cleared so no later message
        // reaches this object, and formDestroyed is told last.
        LRESULT result = DefWindowProcA(hwnd_, msg, wp, lp);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        Application::instance().formDestroyed(*this);
        return result;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

void Form::close()
{
    // Quits when there is no window and no windowless run, or a close is already under way. A
    // refusal from canClose() leaves closing_ false, so a later close can try again.
    if ((!hwnd_ && !windowless_) || closing_ || !canClose()) {
        return;
    }
    closing_ = true;
    onClose();
    if (windowless_) {
        // A windowless form has no WM_NCDESTROY, so the application is told directly.
        Application::instance().formDestroyed(*this);
    } else {
        // The rest of the teardown happens in WM_NCDESTROY within this call.
        DestroyWindow(hwnd_);
    }
}

std::string Form::caption() const
{
    std::string text(GetWindowTextLengthA(hwnd_) + 1, '\0');
    text.resize(GetWindowTextA(hwnd_, text.data(), static_cast<int>(text.size())));
    return text;
}

void Form::setCaption(const std::string& caption)
{
    SetWindowTextA(hwnd_, caption.c_str());
}

RECT Form::windowRect() const
{
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return rc;
}

int Form::left() const { return windowRect().left; }
int Form::top() const { return windowRect().top; }
int Form::width() const { RECT rc = windowRect(); return rc.right - rc.left; }
int Form::height() const { RECT rc = windowRect(); return rc.bottom - rc.top; }

int Form::clientWidth() const
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    // A client rectangle always starts at 0,0, so right is the width and bottom the height.
    return rc.right;
}

int Form::clientHeight() const
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    return rc.bottom;
}

void Form::setBounds(int left, int top, int width, int height)
{
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::setLeft(int left)
{
    const RECT rc = windowRect();
    setBounds(left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void Form::setTop(int top)
{
    const RECT rc = windowRect();
    setBounds(rc.left, top, rc.right - rc.left, rc.bottom - rc.top);
}

void Form::setWidth(int width)
{
    const RECT rc = windowRect();
    setBounds(rc.left, rc.top, width, rc.bottom - rc.top);
}

void Form::setHeight(int height)
{
    const RECT rc = windowRect();
    setBounds(rc.left, rc.top, rc.right - rc.left, height);
}

void Form::setClientSize(int width, int height)
{
    RECT rc{0, 0, width, height};
    // Uses the window's current styles, so the result follows any border change made before.
    AdjustWindowRectEx(&rc, GetWindowLongA(hwnd_, GWL_STYLE), FALSE, GetWindowLongA(hwnd_, GWL_EXSTYLE));
    setBounds(left(), top(), rc.right - rc.left, rc.bottom - rc.top);
}

void Form::setBorderStyle(BorderStyle style)
{
    LONG current = GetWindowLongA(hwnd_, GWL_STYLE);
    LONG border = style == BorderStyle::single ? kSingleBorder : kSizeableBorder;
    // Both border sets are cleared first, so switching leaves no bit of the other style behind.
    current &= ~(kSingleBorder | kSizeableBorder);
    SetWindowLongA(hwnd_, GWL_STYLE, current | border);
    // SWP_FRAMECHANGED makes the system recompute the non-client area for the new style bits.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::setSystemMenuOnly()
{
    LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
    SetWindowLongA(hwnd_, GWL_STYLE, (style | WS_SYSMENU) & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::setStayOnTop(bool onTop)
{
    // HWND_TOPMOST and HWND_NOTOPMOST need no SWP_NOZORDER, since changing the z-order is the
    // point.
    SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::setMinSize(int width, int height)
{
    minWidth_ = width;
    minHeight_ = height;
}

void Form::show()
{
    // A windowless form has nothing to show, and the application window is left as it is.
    if (windowless_) {
        return;
    }
    Application::instance().showWindow();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // Paints at once rather than waiting for the message loop.
    UpdateWindow(hwnd_);
}

void Form::hide() { ShowWindow(hwnd_, SW_HIDE); }
bool Form::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
void Form::bringToFront()
{
    if (hwnd_) {
        SetForegroundWindow(hwnd_);
    }
}

void Form::repaint()
{
    // A null window would mean the whole desktop.
    if (!hwnd_) {
        return;
    }
    // RDW_ALLCHILDREN includes the controls, and RDW_UPDATENOW paints them before returning.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

} // namespace ui
