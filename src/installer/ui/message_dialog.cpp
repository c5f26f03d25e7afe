// Message dialogs: an empty dialog template is filled in WM_INITDIALOG with an icon, the text and
// the buttons, sized to the text as classic framework message dialogs are.
#include "ui/message_dialog.h"

#include "ui/application.h"
#include "ui/font.h"

#include <algorithm>

namespace ui {
namespace {

// Layout sizes in pixels of the dialog's client area.
constexpr int kMargin = 8;
constexpr int kIconSize = 32;
// The icon fills (8,8) to (40,40) at the top left.
constexpr RECT kIconBounds{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 4;

// Module state set by setMessagePolicy and read by every dialog call.
bool suppressed = false;
MessageRecorder recorder = nullptr;

// Lives on messageDialog's stack for the whole modal loop.
struct DialogData {
    // Refers to the caller's string and button list, both alive until DialogBoxIndirectParamA
    // returns.
    const std::string& text;
    DialogKind kind;
    std::initializer_list<DialogButton> buttons;
};

LPCSTR iconFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::error: return reinterpret_cast<LPCSTR>(IDI_HAND);
    case DialogKind::information: return reinterpret_cast<LPCSTR>(IDI_ASTERISK);
    case DialogKind::confirmation: return reinterpret_cast<LPCSTR>(IDI_QUESTION);
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

HWND addChild(HWND dialog, const char* cls, const char* text, DWORD style, int id, const RECT& rc)
{
    HWND child = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, rc.left, rc.top, rc.right - rc.left,
                                 rc.bottom - rc.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont()), FALSE);
    return child;
}

SIZE measureText(HWND dialog, const std::string& text)
{
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, defaultFont());
    // The text wraps at half the screen width, for example at 512 pixels on a screen 1024 wide.
    // DT_CALCRECT then sets bottom to the height and may narrow right to the widest line.
    RECT rc{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return SIZE{rc.right, rc.bottom};
}

void layoutDialog(HWND dialog, const DialogData& data)
{
    SetWindowTextA(dialog, dialogCaption(data.kind));
    SIZE textSize = measureText(dialog, data.text);
    int textLeft = kMargin + kIconSize + kMargin;
    // The text row is at least as tall as the icon. For example, text measuring 200x26 with two
    // buttons gives height 32, a button width of 2*79-4=154, a client width of max(48+200+8,
    // 154+16)=256, buttons at top 8+32+16=56, a client height of 89, and a first button left of
    // (256-154)/2=51.
    int textHeight = std::max<int>(textSize.cy, kIconSize);
    int buttonsWidth = static_cast<int>(data.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    int clientWidth = std::max<int>(textLeft + textSize.cx + kMargin, buttonsWidth + 2 * kMargin);
    int buttonTop = kMargin + textHeight + kMargin * 2;
    int clientHeight = buttonTop + kButtonHeight + kMargin;

    HWND icon = addChild(dialog, "STATIC", "", SS_ICON, kDialogIconId, kIconBounds);
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconFor(data.kind))), 0);
    addChild(dialog, "STATIC", data.text.c_str(), SS_LEFT | SS_NOPREFIX, kDialogTextId,
             RECT{textLeft, kMargin, textLeft + textSize.cx, kMargin + textSize.cy});

    int left = (clientWidth - buttonsWidth) / 2;
    bool first = true;
    for (DialogButton button : data.buttons) {
        DWORD style = WS_TABSTOP | (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // The button's enum value becomes its control id, which EndDialog returns through
        // LOWORD(wp).
        HWND handle = addChild(dialog, "BUTTON", buttonText(button), style, static_cast<int>(button),
                               RECT{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight});
        if (first) {
            SetFocus(handle);
        }
        first = false;
        left += kButtonWidth + kButtonGap;
    }

    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, GetWindowLongA(dialog, GWL_STYLE), FALSE, GetWindowLongA(dialog, GWL_EXSTYLE));
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    // Centres the dialog on the primary screen.
    SetWindowPos(dialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, 0);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Keeps the data pointer with the dialog, and lays the dialog out from the same pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lp);
        layoutDialog(dialog, *reinterpret_cast<DialogData*>(lp));
        return FALSE; // focus was set on the first button
    case WM_COMMAND:
        // Only buttons send BN_CLICKED; the icon and the text are statics without SS_NOTIFY.
        if (HIWORD(wp) == BN_CLICKED) {
            EndDialog(dialog, LOWORD(wp));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // The close box answers as IDCANCEL.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

// An empty modal dialog template: style, no controls, and after it no menu, the default class and
// an empty title.
struct EmptyTemplate {
    // No DS_SETFONT, so no font fields follow. The zero size and position are replaced in
    // layoutDialog.
    DLGTEMPLATE header{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFOREGROUND, 0, 0, 0, 0, 0, 0};
    // The three zero words that follow a DLGTEMPLATE: no menu, the default dialog class and an
    // empty title.
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

} // namespace

void setMessagePolicy(bool suppress, MessageRecorder record)
{
    suppressed = suppress;
    recorder = record;
}

bool messagesSuppressed()
{
    return suppressed;
}

void recordMessage(const std::string& caption, const std::string& text, bool shown)
{
    if (recorder) {
        recorder(caption, text, shown);
    }
}

DialogButton unattendedAnswer(std::initializer_list<DialogButton> buttons)
{
    // The answer is the least committing button offered, in this order. {yes, no} gives no, {ok}
    // gives ok, and an empty list gives cancel.
    for (DialogButton preferred : {DialogButton::no, DialogButton::cancel, DialogButton::abort}) {
        if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) {
            return preferred;
        }
    }
    return buttons.size() == 0 ? DialogButton::cancel : *buttons.begin();
}

DialogButton messageDialog(const std::string& text, DialogKind kind, std::initializer_list<DialogButton> buttons)
{
    // Every message is recorded, whether it is shown or suppressed.
    recordMessage(dialogCaption(kind), text, !suppressed);
    if (suppressed) {
        return unattendedAnswer(buttons);
    }
    DialogData data{text, kind, buttons};
    EmptyTemplate tmpl;
    HWND owner = GetActiveWindow();
    // Without an active window of this thread, the application window owns the dialog.
    if (!owner) {
        owner = Application::instance().handle();
    }
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tmpl.header,
                                             owner, dialogProc, reinterpret_cast<LPARAM>(&data));
    // DialogBoxIndirectParamA returns 0 or -1 when it cannot run the dialog; both count as cancel.
    return result <= 0 ? DialogButton::cancel : static_cast<DialogButton>(result);
}

} // namespace ui
