// Install state and the progress operations, forwarded to the installer window (which ignores
// them in quiet mode).
#include "forms/install_state.h"

#include "forms/fInstall.h"

InstallState& installState()
{
    static InstallState state;
    return state;
}

void showStatus(const std::string& text)
{
    if (InstallerForm) {
        InstallerForm->showStatus(text);
    }
}

void stepProgress()
{
    if (InstallerForm) {
        InstallerForm->stepProgress();
    }
}
