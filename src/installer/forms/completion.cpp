// The end of a windowed install: the outcome in the status line and buttons, then the last
// question (open the screen saver control panel, or restart Windows) before the window closes.
#include "base/error_messages.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "flash/QLX_FlashUtils.h"
#include "forms/fInstall.h"
#include "package/package_reader.h"
#include "ui/application.h"
#include "ui/message_dialog.h"
#include "winsys/display_properties.h"
#include "winsys/windows_restart.h"

namespace {

constexpr int32_t kAccessDenied = 5; // the system's ERROR_ACCESS_DENIED

bool displayPropertiesOffered()
{
    return package::installerPackage().header().offerDisplayProperties != 0;
}

} // namespace

void TInstallerForm::setupFormForInstallationComplete(int32_t result)
{
    if (installMode == kQuietMode) {
        return;
    }
    if (result == result::ok) {
        controls->progressBar.setPosition(controls->progressBar.max());
    }
    pauseBriefly();
    pauseBriefly();
    controls->progressBar.setPosition(0);
    switch (result) {
    case result::ok:
        showStatus(IDS_INSTALLATION_COMPLETE);
        controls->doneBtn.setVisible(true);
        controls->doneBtn.setFocus();
        controls->installBtn.setVisible(false);
        controls->cancelBtn.setVisible(false);
        ui::Application::instance().processMessages();
        controls->installBtn.setEnabled(false);
        break;
    case kAccessDenied:
        showStatus(IDS_ABORTED_PRIVILEGES);
        showInstallError(result, std::to_string(result));
        break;
    case result::saverInUse:
        showStatus(IDS_ABORTED_CANNOT_REPLACE);
        showInstallError(result, "");
        break;
    default:
        showStatus(resourceText(IDS_INSTALL_FAILED_ERROR) + std::to_string(result));
        break;
    }
}

void TInstallerForm::askOpenControlPanel()
{
    if (!displayPropertiesOffered()) {
        return;
    }
    ui::Application& app = ui::Application::instance();
    app.bringToFront();
    const ui::DialogButton answer = ui::messageDialog(resourceText(IDS_OPEN_CONTROL_PANEL_QUESTION),
                                                      ui::DialogKind::confirmation,
                                                      {ui::DialogButton::yes, ui::DialogButton::no});
    if (answer == ui::DialogButton::yes) {
        app.minimize();
        openDisplayProperties(true);
    }
}

void TInstallerForm::askRestart()
{
    // The player's setup asks its own restart question; ours is the only one the user answers.
    dismissFlashInstallerPrompt(kPromptPollsBeforeEnd);
    ui::Application::instance().bringToFront();
    // Its callers close the window after the answer, whether or not the restart was accepted.
    askToRestartWindows(handle());
    dismissFlashInstallerPrompt(kPromptPollsBeforeEnd);
}
