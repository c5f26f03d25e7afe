// Modal message dialogs built at run time, with the captions, icons and button texts the installer
// shows. Every control has a fixed id so that a test driver can read the text and press a button.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace ui {

enum class DialogKind { error, information, confirmation };

// Button ids are the system's standard ones; the dialog returns the id of the button pressed.
enum class DialogButton : int { ok = IDOK, cancel = IDCANCEL, abort = IDABORT, yes = IDYES, no = IDNO };

inline constexpr int kDialogTextId = 100;
inline constexpr int kDialogIconId = 101;

constexpr const char* dialogCaption(DialogKind kind)
{
    switch (kind) {
    case DialogKind::error: return "Error";
    case DialogKind::information: return "Information";
    case DialogKind::confirmation: return "Confirm";
    }
    return "";
}

constexpr const char* buttonText(DialogButton button)
{
    switch (button) {
    case DialogButton::ok: return "OK";
    case DialogButton::cancel: return "Cancel";
    case DialogButton::abort: return "&Abort";
    case DialogButton::yes: return "&Yes";
    case DialogButton::no: return "&No";
    }
    return "";
}

// Shows the dialog centred on the screen and waits for an answer. Closing it with the close box or
// Escape counts as Cancel. With messages suppressed nothing is shown, and the answer is the one
// that leads to no further action.
DialogButton messageDialog(const std::string& text, DialogKind kind, std::initializer_list<DialogButton> buttons);

// Receives every message's caption and text, shown or suppressed (a log); null for none.
using MessageRecorder = void (*)(const std::string& caption, const std::string& text, bool shown);

// For the whole run: whether messages are shown, and who records them.
void setMessagePolicy(bool suppressed, MessageRecorder recorder);
bool messagesSuppressed();

// For a message shown other than by messageDialog (a system message box), or not shown at all.
void recordMessage(const std::string& caption, const std::string& text, bool shown);

// No, else Cancel, else Abort, else the first button: the answer nobody at the screen would regret.
DialogButton unattendedAnswer(std::initializer_list<DialogButton> buttons);

} // namespace ui
