// Asking Windows to restart once an install needs it (after the user agreed): on the NT family with the shutdown privilege
// switched on for the request and off again after it.
#pragma once

#include <windows.h>

// Switches the privilege called name of this process's token on or off. True when the system took
// the change (also when the token lacks the privilege: the request that needs it then fails).
bool SetPrivilege(const char* name, bool enable);

// Asks Windows to end with flags, holding the shutdown privilege for the request. True when the
// privilege could be switched on and the system accepted the request.
bool WinExit(UINT flags);

// Asks Windows to restart; the Windows 95 family needs no privilege. True when it was accepted.
bool btnExitWindowsClick();

// The restart question in a standard message box (Yes and No, no icon) owned by owner; on Yes
// asks Windows to restart. True when the user answered Yes, whether or not Windows accepted. With
// messages suppressed, nothing is asked, nothing restarts, and the answer is No.
bool askToRestartWindows(HWND owner);
