// Panels over a window class of their own: they paint their colour and bevel and pass their
// children's notifications on to the form, as the dialog manager expects of a container.
#include "ui/panel.h"

#include "ui/win_handle.h"

namespace ui {
namespace {

constexpr char kPanelClass[] = "SaverInstallerPanel";

} // namespace

Panel::Panel(HWND parent, int id, int left, int top, int width, int height, Bevel bevel, COLORREF colour)
    : bevel_(bevel), colour_(colour)
{
    static const bool registered = registerClass(kPanelClass, &Panel::windowProc);
    (void)registered;
    // Tab and arrow keys move into the panel's children.
    create(parent, kPanelClass, WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, id, left, top,
           width, height);
}

void Panel::setColour(COLORREF colour)
{
    colour_ = colour;
    InvalidateRect(handle(), nullptr, TRUE);
}

void Panel::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle(), &ps);
    RECT rc{};
    GetClientRect(handle(), &rc);
    const GdiObject brush(CreateSolidBrush(colour_));
    FillRect(dc, &rc, static_cast<HBRUSH>(brush.get()));
    if (bevel_ == Bevel::lowered) {
        DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
    }
    EndPaint(handle(), &ps);
}

LRESULT CALLBACK Panel::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = static_cast<Panel*>(fromHandle(hwnd));
    switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return SendMessageA(GetParent(hwnd), msg, wp, lp);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (self) {
            self->paint();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace ui
