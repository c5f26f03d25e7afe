// Child controls over the standard Win32 window classes.
#include "ui/controls.h"

#include "ui/font.h"

#include <commctrl.h>

namespace ui {

// Adds WS_CHILD to every style, passes the id through the HMENU argument as child windows take it,
// and stores this in GWLP_USERDATA so fromHandle can find the object from its window later.
void Control::create(HWND parent, const char* className, DWORD style, DWORD exStyle, int id, int left, int top,
                     int width, int height)
{
    hwnd_ = CreateWindowExA(exStyle, className, "", WS_CHILD | style, left, top, width, height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // FALSE skips a redraw, since the control has only just been created.
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont()), FALSE);
}

// RegisterClassA fails on a class name already registered in the process, so a second call returns
// false.
bool Control::registerClass(const char* className, WNDPROC windowProc)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = className;
    return RegisterClassA(&wc) != 0;
}

Control* Control::fromHandle(HWND window)
{
    DWORD process = 0;
    // WM_COMMAND from a menu or accelerator carries no window. A window of another process would
    // hold user data that is no pointer into this one.
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId()) {
        return nullptr;
    }
    return reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

RECT Control::bounds() const
{
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    // GetWindowRect gives screen coordinates, which are mapped as two points into the parent's
    // client area. With the parent's client origin at screen (100,50) and the control at (110,70),
    // the result starts at (10,20).
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

int Control::width() const
{
    RECT rc = bounds();
    return rc.right - rc.left;
}

void Control::setLeft(int left)
{
    // SWP_NOSIZE ignores the zero width and height, and the current top is kept.
    SetWindowPos(hwnd_, nullptr, left, bounds().top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::setWidth(int width)
{
    RECT rc = bounds();
    // SWP_NOMOVE ignores the zero position, and the current height is kept.
    SetWindowPos(hwnd_, nullptr, 0, 0, width, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::setEnabled(bool enabled)
{
    EnableWindow(hwnd_, enabled);
}

bool Control::enabled() const
{
    return IsWindowEnabled(hwnd_) != FALSE;
}

void Control::setFocus()
{
    SetFocus(hwnd_);
}

void Control::bringToFront()
{
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::string Control::text() const
{
    // One more than the length leaves room for the terminator. For "Next" the buffer holds 5,
    // GetWindowTextA copies 4, and the resize drops the trailing null.
    std::string value(GetWindowTextLengthA(hwnd_) + 1, '\0');
    value.resize(GetWindowTextA(hwnd_, value.data(), static_cast<int>(value.size())));
    return value;
}

void Control::setText(const std::string& text)
{
    SetWindowTextA(hwnd_, text.c_str());
}

void Control::setBounds(int left, int top, int width, int height)
{
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::setVisible(bool visible)
{
    ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool Control::visible() const
{
    return IsWindowVisible(hwnd_) != FALSE;
}

void Control::repaint()
{
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

Label::Label(HWND parent, int id, int left, int top, int width, int height, Alignment alignment, bool visible)
{
    DWORD style = SS_NOPREFIX | (alignment == Alignment::center ? SS_CENTER | SS_CENTERIMAGE : SS_LEFT);
    create(parent, "STATIC", style | (visible ? WS_VISIBLE : 0), 0, id, left, top, width, height);
}

Button::Button(HWND parent, int id, int left, int top, int width, int height, bool visible)
{
    create(parent, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP | (visible ? WS_VISIBLE : 0), 0, id, left, top, width,
           height);
}

void Button::onCommand(int code)
{
    // Only a click the user could make: a hidden or disabled button takes none.
    if (code == BN_CLICKED && onClick_ && visible() && enabled()) {
        // The thunk made by setOnClick casts owner_ back to the owner type it was given and calls
        // the method.
        onClick_(owner_);
    }
}

Memo::Memo(HWND parent, int id, int left, int top, int width, int height)
{
    create(parent, "EDIT", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
           WS_EX_CLIENTEDGE, id, left, top, width, height);
}

void Memo::setLines(const std::string& text)
{
    // The edit control breaks lines only at CR LF.
    std::string lines;
    // Allows room for about one added CR per 16 characters before growing.
    lines.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines += "\r\n";
            // A CR LF pair becomes one break, and a lone CR or LF becomes a full pair, so
            // "a\nb\r\nc\rd" turns into "a\r\nb\r\nc\r\nd".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += c;
        }
    }
    setText(lines);
}

} // namespace ui

namespace ui {

ProgressBar::ProgressBar(HWND parent, int id, int left, int top, int width, int height)
{
    create(parent, PROGRESS_CLASSA, WS_VISIBLE, 0, id, left, top, width, height);
    // Low bound in wParam, high in lParam, so a new bar runs from 0 to 100 until setMax.
    SendMessageA(handle(), PBM_SETRANGE32, 0, max_);
    // Makes each stepIt advance the bar by one unit.
    SendMessageA(handle(), PBM_SETSTEP, 1, 0);
}

void ProgressBar::setMax(int max)
{
    // Kept here so max() need not ask the control.
    max_ = max;
    SendMessageA(handle(), PBM_SETRANGE32, 0, max);
}

void ProgressBar::setPosition(int position)
{
    SendMessageA(handle(), PBM_SETPOS, position, 0);
}

int ProgressBar::position() const
{
    return static_cast<int>(SendMessageA(handle(), PBM_GETPOS, 0, 0));
}

void ProgressBar::stepIt()
{
    SendMessageA(handle(), PBM_STEPIT, 0, 0);
}

} // namespace ui
