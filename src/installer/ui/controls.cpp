// Child controls over the standard Win32 window classes.
#include "ui/controls.h"

#include "ui/font.h"

#include <commctrl.h>

namespace ui {

void Control::create(HWND parent, const char* className, DWORD style, DWORD exStyle, int id, int left, int top,
                     int width, int height)
{
    hwnd_ = CreateWindowExA(exStyle, className, "", WS_CHILD | style, left, top, width, height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont()), FALSE);
}

std::string Control::text() const
{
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

} // namespace ui

namespace ui {

ProgressBar::ProgressBar(HWND parent, int id, int left, int top, int width, int height)
{
    create(parent, PROGRESS_CLASSA, WS_VISIBLE, 0, id, left, top, width, height);
    SendMessageA(handle(), PBM_SETRANGE32, 0, max_);
    SendMessageA(handle(), PBM_SETSTEP, 1, 0);
}

void ProgressBar::setMax(int max)
{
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
