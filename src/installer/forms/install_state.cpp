// Install state and the progress operations, forwarded to the installer window when it shows them.
#include "forms/install_state.h"

#include "forms/fInstall.h"

InstallState& installState()
{
    static InstallState state;
    return state;
}

void showStatus(const std::string& text)
{
    if (InstallerForm && InstallerForm->installMode != TInstallerForm::kQuietMode) {
        InstallerForm->showStatus(text);
    }
}

void stepProgress()
{
    if (InstallerForm && InstallerForm->installMode != TInstallerForm::kQuietMode) {
        InstallerForm->stepProgress();
    }
}
