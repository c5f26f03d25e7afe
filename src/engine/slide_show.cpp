/*
 * Runs the slide show window. runFullScreen or runPreview creates a window whose procedure
 * forwards each message, once start has run, to the one Show that activeShow points at, then pumps
 * messages until WM_DESTROY posts the quit. Show::start sizes three frame buffers to the client
 * area, splits that area into monitor rectangles, orders the files and composes the first picture.
 * The next timer then calls showNext, which decodes into next_ and either cuts to it or
 * cross-fades from current_ over kFadeSteps fade ticks. When no file decodes at all, a drift timer
 * instead bounces the title over black inside current_.
 */
#include "slide_show.h"

#include "frame_buffer.h"
#include "picture.h"
#include "system_functions.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

constexpr UINT_PTR kNextTimer = 1;
constexpr UINT_PTR kFadeTimer = 2;
constexpr UINT_PTR kDriftTimer = 3;
constexpr UINT_PTR kParentTimer = 4;
// A fade paints steps 1 to 16 at one per 50 ms tick, so it lasts about 0.8 s.
constexpr UINT kFadeSteps = 16;
constexpr UINT kFadeTick = 50;
constexpr UINT kDriftTick = 50;
constexpr int kMoveTolerance = 4; // pixels of mouse movement that do not end the show
constexpr char kWindowClass[] = "SlideshowSaverWindow";

class Show {
public:
    // The cursor is taken before any window exists, so a move made while the window is
    // still coming up counts as real.
    Show(const ShowContent& content, bool preview) : content_(content), preview_(preview) { GetCursorPos(&startCursor_); }

    void start(HWND window);
    // True once start has stored the window; showProc passes messages to DefWindowProcA until
    // then, so those sent during CreateWindowExA never reach handle.
    bool started() const { return window_ != nullptr; }
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void findMonitors();
    void arrangeOrder();
    void showNext();
    bool composeNextPicture();
    void startDrift();
    void drawDrift();
    void paint(HDC dc);
    bool endsShow(UINT message, LPARAM lParam) const;

    ShowContent content_;
    bool preview_;
    HWND window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<RECT> monitors_; // in client coordinates
    // Indices into content_.files in showing order; position_ is the next slot of order_ to try,
    // wrapping at its end.
    std::vector<std::size_t> order_;
    std::vector<bool> undecodable_; // tried once, never read again
    std::size_t position_ = 0;
    // Decides between a cut and a fade, and whether failing to compose starts the drift.
    bool anyShown_ = false;
    // 0 when no fade runs, otherwise 1 to kFadeSteps; paint blends next_ over current_ at 255 *
    // fadeStep_ / kFadeSteps, so step 8 gives 127.
    UINT fadeStep_ = 0;
    FrameBuffer current_;
    FrameBuffer next_;
    FrameBuffer blend_;
    POINT startCursor_{};
    bool drifting_ = false;
    int driftX_ = 0, driftY_ = 0, driftDx_ = 1, driftDy_ = 1;
    HFONT font_ = nullptr;
};

// The one show whose window is open; it is set before CreateWindowExA and cleared by runShow,
// because showProc has no other way to reach it.
Show* activeShow = nullptr;

BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT area, LPARAM list)
{
    // list carries the address of monitors_; each monitor's rectangle arrives in screen
    // coordinates.
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
    return TRUE;
}

void Show::findMonitors()
{
    monitors_.clear();
    const auto enumMonitors = systemFunctions().enumDisplayMonitors;
    // A preview, or a system without EnumDisplayMonitors, uses the whole client area as one
    // monitor.
    if (!preview_ && enumMonitors) {
        enumMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors_));
        POINT origin{0, 0};
        // Screen rectangles become client ones by subtracting the client origin: with the window
        // at (-1920, 0), a monitor at (0, 0, 1920, 1080) becomes (1920, 0, 3840, 1080).
        ClientToScreen(window_, &origin);
        for (RECT& area : monitors_) {
            OffsetRect(&area, -origin.x, -origin.y);
        }
    }
    // At least one rectangle always remains, which startDrift's monitors_.front() relies on.
    if (monitors_.empty()) {
        monitors_.push_back(RECT{0, 0, width_, height_});
    }
}

// A small generator seeded from the clock is enough to shuffle a slide show.
void Show::arrangeOrder()
{
    order_.resize(content_.files.size());
    undecodable_.assign(content_.files.size(), false);
    for (std::size_t i = 0; i < order_.size(); ++i) {
        order_[i] = i;
    }
    if (content_.settings.shuffled) {
        unsigned state = GetTickCount() | 1u;
        // A Fisher–Yates shuffle from the back: slot i - 1 swaps with a slot below i, chosen from
        // the generator's state with its low 8 bits dropped.
        for (std::size_t i = order_.size(); i > 1; --i) {
            state = state * 1103515245u + 12345u;
            std::swap(order_[i - 1], order_[(state >> 8) % i]);
        }
    }
}

void Show::start(HWND window)
{
    // window_ goes first, as findMonitors and the timers use it; width_ and height_ are at least 1
    // so no frame buffer gets a zero size.
    window_ = window;
    RECT client{};
    GetClientRect(window, &client);
    width_ = std::max<LONG>(client.right, 1);
    height_ = std::max<LONG>(client.bottom, 1);
    findMonitors();
    const HDC dc = GetDC(window);
    current_ = FrameBuffer(dc, width_, height_);
    next_ = FrameBuffer(dc, width_, height_);
    blend_ = FrameBuffer(dc, width_, height_);
    ReleaseDC(window, dc);
    // The order must exist before showNext, which reads order_ and undecodable_.
    arrangeOrder();
    showNext();
    // When the first showNext found nothing and started the drift, no picture timer is set.
    if (!drifting_) {
        SetTimer(window, kNextTimer, content_.settings.secondsPerPicture * 1000, nullptr);
    }
    if (preview_) {
        // A preview ends on no input, so a half-second timer checks whether the parent window
        // still exists.
        SetTimer(window, kParentTimer, 500, nullptr);
    }
}

// Tries the candidates in turn from the current position; a file that does not decode is skipped.
bool Show::composeNextPicture()
{
    // At most one full round of order_, so a list in which nothing decodes ends with false; an
    // empty list never enters the loop, which keeps the modulo below from dividing by zero.
    for (std::size_t tried = 0; tried < order_.size(); ++tried) {
        const std::size_t index = order_[position_];
        // The position advances before loading, so the next call continues after this file whether
        // or not it decodes.
        position_ = (position_ + 1) % order_.size();
        if (undecodable_[index]) {
            continue;
        }
        const Picture picture = loadPicture(content_.files[index]);
        if (picture) {
            next_.drawFitted(picture, monitors_, content_.settings.fill);
            return true;
        }
        undecodable_[index] = true;
    }
    return false;
}

void Show::showNext()
{
    // A fade still running is finished at once, because next_ is about to be overwritten with the
    // following picture.
    if (fadeStep_ != 0) {
        current_.copyFrom(next_);
        fadeStep_ = 0;
        KillTimer(window_, kFadeTimer);
    }
    if (!composeNextPicture()) {
        // Nothing decoded: before any picture the title drift replaces the show; after one,
        // current_ keeps the last picture on screen.
        if (!anyShown_) {
            startDrift();
        }
        return;
    }
    // A cross-fade needs a previous picture, AlphaBlend from the system and all three buffers
    // valid; otherwise the picture is cut in.
    if (anyShown_ && systemFunctions().alphaBlend && current_ && next_ && blend_) {
        fadeStep_ = 1;
        SetTimer(window_, kFadeTimer, kFadeTick, nullptr);
    } else {
        current_.copyFrom(next_);
    }
    anyShown_ = true;
    InvalidateRect(window_, nullptr, FALSE);
}

void Show::startDrift()
{
    drifting_ = true;
    KillTimer(window_, kNextTimer);
    // Text height is a share of the window and at least 8 pixels: 1080 / 14 gives 77 full screen,
    // 120 / 8 gives 15 in a preview.
    const int height = std::max(height_ / (preview_ ? 8 : 14), 8);
    font_ = CreateFontA(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    const RECT& first = monitors_.front();
    // The text starts a fifth across and a third down the first monitor, at (384, 360) on a 1920
    // by 1080 one.
    driftX_ = first.left + (first.right - first.left) / 5;
    driftY_ = first.top + (first.bottom - first.top) / 3;
    // Speed grows with the width: 1920 / 800 gives 2 pixels per tick, never below 1.
    driftDx_ = preview_ ? 1 : std::max(width_ / 800, 1);
    driftDy_ = driftDx_;
    drawDrift();
    SetTimer(window_, kDriftTimer, kDriftTick, nullptr);
}

void Show::drawDrift()
{
    // The drift draws into current_, so without a valid buffer there is nothing to draw on.
    if (!current_) {
        return;
    }
    const HDC dc = current_.dc();
    const RECT all{0, 0, width_, height_};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    // The title's size in the selected font sets where a bounce turns: at width 1920 with text 400
    // wide, x 1519 and dx 2 would reach 1921, so dx becomes -2 and x 1517.
    GetTextExtentPoint32A(dc, content_.title.c_str(), static_cast<int>(content_.title.size()), &extent);
    // Bounces within the whole window, so the text never stays in one place.
    if (driftX_ + driftDx_ < 0 || driftX_ + extent.cx + driftDx_ > width_) driftDx_ = -driftDx_;
    if (driftY_ + driftDy_ < 0 || driftY_ + extent.cy + driftDy_ > height_) driftDy_ = -driftDy_;
    driftX_ += driftDx_;
    driftY_ += driftDy_;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(176, 196, 222));
    TextOutA(dc, driftX_, driftY_, content_.title.c_str(), static_cast<int>(content_.title.size()));
    // The previous font goes back into the buffer's DC, so font_ is not left selected when
    // WM_DESTROY deletes it.
    SelectObject(dc, oldFont);
    // Only invalidates; WM_PAINT then copies current_ to the window.
    InvalidateRect(window_, nullptr, FALSE);
}

void Show::paint(HDC dc)
{
    // During a fade blend_ is rebuilt from current_ on every paint, so each step blends from the
    // old picture, not from the previous step.
    if (fadeStep_ != 0 && blend_) {
        blend_.copyFrom(current_);
        blend_.blend(next_, static_cast<BYTE>(255 * fadeStep_ / kFadeSteps));
        blend_.drawTo(dc);
    } else if (current_) {
        current_.drawTo(dc);
    } else {
        // Without a valid buffer the client area is painted black.
        const RECT all{0, 0, width_, height_};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

bool Show::endsShow(UINT message, LPARAM lParam) const
{
    // A preview ignores input and ends only when its parent goes.
    if (preview_) {
        return false;
    }
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return true;
    case WM_MOUSEMOVE: {
        // The system sends a move when the saver starts; only a real one ends it.
        POINT now{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // The coordinates are signed client ones, hence the short casts; in screen terms they
        // match startCursor_, so a move from (100, 100) to (103, 100) stays within tolerance and
        // the show goes on.
        ClientToScreen(window_, &now);
        return std::abs(now.x - startCursor_.x) > kMoveTolerance || std::abs(now.y - startCursor_.y) > kMoveTolerance;
    }
    default:
        return false;
    }
}

LRESULT Show::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Ending input is checked before any other handling, so that key or click does nothing else.
    if (endsShow(message, lParam)) {
        DestroyWindow(window);
        return 0;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam == kNextTimer) {
            showNext();
        } else if (wParam == kFadeTimer) {
            // Steps 1 to 16 are painted; when the count reaches 17 the fade ends with next_ as the
            // current picture.
            if (++fadeStep_ > kFadeSteps) {
                current_.copyFrom(next_);
                fadeStep_ = 0;
                KillTimer(window, kFadeTimer);
            }
            InvalidateRect(window, nullptr, FALSE);
        } else if (wParam == kDriftTimer) {
            drawDrift();
        } else if (wParam == kParentTimer && !IsWindow(GetParent(window))) {
            DestroyWindow(window);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        paint(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Leaves the background unerased, as paint covers the whole client area itself.
        return 1;
    case WM_SETCURSOR:
        if (!preview_) {
            // Full screen shows no cursor at all.
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // A second saver must not start over this one.
        if (!preview_ && ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE)) {
            return 0;
        }
        break;
    case WM_DESTROY:
        // Every timer is killed whether or not it was set.
        KillTimer(window, kNextTimer);
        KillTimer(window, kFadeTimer);
        KillTimer(window, kDriftTimer);
        KillTimer(window, kParentTimer);
        if (font_) {
            DeleteObject(font_);
            font_ = nullptr;
        }
        // The quit message ends the loop in runShow.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK showProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (activeShow && activeShow->started()) {
        return activeShow->handle(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClass()
{
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = showProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
}

int runShow(Show& show, HWND window)
{
    // Window creation failed: exit code 1, and activeShow must not keep the address of the
    // caller's local show.
    if (!window) {
        activeShow = nullptr;
        return 1;
    }
    show.start(window);
    MSG msg;
    // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // show lives on the caller's stack, so the global is cleared before returning.
    activeShow = nullptr;
    return 0;
}

} // namespace

int runFullScreen(const ShowContent& content)
{
    if (!registerClass()) {
        return 1;
    }
    // The virtual screen spans all monitors, and its origin is negative when a monitor lies left
    // of or above the primary one.
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Windows 95 and NT 4 know no virtual screen: one monitor.
    if (width <= 0 || height <= 0) {
        left = top = 0;
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    Show show(content, false);
    activeShow = &show;
    const HWND window = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, content.title.c_str(), WS_POPUP | WS_VISIBLE,
                                        left, top, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // ShowCursor keeps a count, which the later ShowCursor(TRUE) restores.
    ShowCursor(FALSE);
    const int code = runShow(show, window);
    ShowCursor(TRUE);
    return code;
}

int runPreview(HWND parent, const ShowContent& content)
{
    RECT area{};
    if (!IsWindow(parent) || !GetClientRect(parent, &area) || !registerClass()) {
        return 1;
    }
    Show show(content, true);
    activeShow = &show;
    // The child fills the parent's client area from its top-left corner.
    const HWND window = CreateWindowExA(0, kWindowClass, content.title.c_str(), WS_CHILD | WS_VISIBLE, 0, 0,
                                        area.right, area.bottom, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    return runShow(show, window);
}

} // namespace engine
