/*
 * Shows the settings dialog as a modal box and saves what the user accepts. runSettingsDialog
 * passes a DialogState through DialogBoxParamA's lParam. On WM_INITDIALOG the procedure stores
 * that pointer in DWLP_USER and fills in the controls from it. OK reads the controls, checks the
 * seconds and saves, and the dialog closes only if all of that succeeds. Cancel closes it without
 * saving.
 */
#include "settings_dialog.h"

#include "engine_ids.h"
#include "settings.h"
#include "texts.h"

namespace engine {
namespace {

struct DialogState {
    std::string title;
    std::string enginePath;
    Settings settings;
};

void fillIn(HWND dialog, const DialogState& state)
{
    SetDlgItemTextA(dialog, IDC_SAVER_TITLE, state.title.c_str());
    SetDlgItemInt(dialog, IDC_SECONDS, state.settings.secondsPerPicture, FALSE);
    // CheckRadioButton checks the chosen button and clears the others whose IDs lie between the
    // first two IDs given.
    CheckRadioButton(dialog, IDC_BY_NAME, IDC_SHUFFLED, state.settings.shuffled ? IDC_SHUFFLED : IDC_BY_NAME);
    CheckRadioButton(dialog, IDC_FIT, IDC_FILL, state.settings.fill ? IDC_FILL : IDC_FIT);
}

// False, with the reason shown, when the dialog must stay open.
bool takeAndSave(HWND dialog, DialogState& state)
{
    BOOL valid = FALSE;
    // With signed FALSE the text is read as unsigned, and text that is not a number sets valid to
    // FALSE.
    const UINT seconds = GetDlgItemInt(dialog, IDC_SECONDS, &valid, FALSE);
    if (!valid || seconds < Settings::kMinSeconds || seconds > Settings::kMaxSeconds) {
        MessageBoxA(dialog, text(IDS_SECONDS_RANGE).c_str(), text(IDS_SETTINGS_TITLE).c_str(), MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(dialog, IDC_SECONDS));
        // Selecting the whole entry lets the user type over the rejected number.
        SendDlgItemMessageA(dialog, IDC_SECONDS, EM_SETSEL, 0, -1);
        return false;
    }
    state.settings.secondsPerPicture = seconds;
    state.settings.shuffled = IsDlgButtonChecked(dialog, IDC_SHUFFLED) == BST_CHECKED;
    state.settings.fill = IsDlgButtonChecked(dialog, IDC_FILL) == BST_CHECKED;
    // A failed save keeps the dialog open, with state.settings already holding the values the user
    // entered.
    if (!saveSettings(state.title, state.enginePath, state.settings)) {
        MessageBoxA(dialog, text(IDS_SETTINGS_NOT_SAVED).c_str(), text(IDS_SETTINGS_TITLE).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

INT_PTR CALLBACK settingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent before WM_INITDIALOG find DWLP_USER still zero, which is why OK checks that
    // state is not null.
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        fillIn(dialog, *reinterpret_cast<DialogState*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && state && takeAndSave(dialog, *state)) {
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int runSettingsDialog(HWND owner, const std::string& title, const std::string& enginePath, const Settings& settings)
{
    DialogState state{title, enginePath, settings};
    // An owner that is not a live window is replaced by no owner, and the template comes from the
    // executable's own module.
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS),
                                           IsWindow(owner) ? owner : nullptr, settingsProc,
                                           reinterpret_cast<LPARAM>(&state));
    // OK and Cancel both give 0; any other result, such as -1 when the dialog could not be
    // created, gives 1.
    return result == IDOK || result == IDCANCEL ? 0 : 1;
}

} // namespace engine
