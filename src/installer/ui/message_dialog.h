// Modal message dialogs built at run time, with the captions, icons and button texts the installer
// shows. Every control has a fixed id so that a test driver can read the text and press a button.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

enum class DialogKind { error, information, confirmation };

// Button ids are the system's standard ones; the dialog returns the id of the button pressed.
enum class DialogButton : int { ok = IDOK, cancel = IDCANCEL, abort = IDABORT, yes = IDYES, no = IDNO };

inline constexpr int kDialogTextId = 100;
inline constexpr int kDialogIconId = 101;

const char* dialogCaption(DialogKind kind);
const char* buttonText(DialogButton button);

// Shows the dialog centred on the screen and waits for an answer. Closing it with the close box or
// Escape counts as Cancel.
DialogButton messageDialog(const std::string& text, DialogKind kind, const std::vector<DialogButton>& buttons);

} // namespace ui
