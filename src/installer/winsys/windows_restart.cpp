// The restart request and the privilege it needs on the NT family.
#include "winsys/windows_restart.h"

#include "base/resource_text.h"
#include "base/string_ids.h"
#include "ui/message_dialog.h"
#include "ui/win_handle.h"
#include "winsys/QLX_RegistryUtils.h"

// The token is opened for querying as well as adjusting, because AdjustTokenPrivileges needs
// TOKEN_QUERY when it is asked for the previous state, as it is below.
bool SetPrivilege(const char* name, bool enable)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    // From here the token is owned, so every return below closes it.
    const ui::KernelHandle owned(token);
    TOKEN_PRIVILEGES privileges{};
    if (!LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) {
        return false;
    }
    privileges.PrivilegeCount = 1;
    // An attribute of 0 switches the privilege off but leaves it in the token, so it can be
    // switched on again later.
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    TOKEN_PRIVILEGES previous{};
    DWORD previousSize = sizeof previous;
    return AdjustTokenPrivileges(token, FALSE, &privileges, sizeof previous, &previous, &previousSize) != FALSE;
}

bool WinExit(UINT flags)
{
    if (!SetPrivilege("SeShutdownPrivilege", true)) {
        return false;
    }
    const bool ok = ExitWindowsEx(flags, 0) != FALSE;
    // The privilege is switched off again whether or not Windows accepted the request, and the
    // result of switching it off is not checked.
    SetPrivilege("SeShutdownPrivilege", false);
    return ok;
}

bool btnExitWindowsClick()
{
    if (Win9X()) {
        return ExitWindowsEx(EWX_REBOOT, 0) != FALSE;
    }
    return WinExit(EWX_REBOOT);
}

bool askToRestartWindows(HWND owner)
{
    const std::string text = resourceText(IDS_RESTART_QUESTION);
    const std::string caption = resourceText(IDS_INSTALLATION_SUCCESSFUL);
    // The question is recorded even when messages are suppressed; the last argument says whether
    // it was actually shown.
    ui::recordMessage(caption, text, !ui::messagesSuppressed());
    if (ui::messagesSuppressed()) {
        return false;
    }
    if (MessageBoxA(owner, text.c_str(), caption.c_str(), MB_YESNO) != IDYES) {
        return false;
    }
    btnExitWindowsClick();
    return true;
}
