// The installer's start-up: run from the installer window's creation, before it is first shown.
// Each step runs only while the result so far is 0; the first failure is the one reported. A quiet
// install runs from here and ends the program; otherwise the window is left waiting for the user.
#include "base/error_messages.h"
#include "forms/fInstall.h"
#include "forms/fPreparingInstallWnd.h"
#include "base/install_state.h"
#include "base/result_codes.h"
#include "flash/QLX_FlashUtils.h"
#include "package/package_reader.h"
#include "ui/application.h"
#include "ui/screen.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/display_properties.h"
#include "winsys/install_paths.h"

#include <windows.h>

#include <cstdlib>

namespace {

// "/q" in any case, as a whole argument, forces a quiet install; other arguments are ignored.
bool quietSwitchGiven()
{
    for (int i = 1; i < __argc; ++i) {
        if (lowerAscii(__argv[i]) == "/q") {
            return true;
        }
    }
    return false;
}

// Polls for the player installer's closing prompt before the program ends (about 10 s).
constexpr int kPromptPollsAtEnd = 1000;

} // namespace

int32_t TInstallerForm::runStartupSteps()
{
    const ui::HourglassCursor hourglass;
    ui::Application& app = ui::Application::instance();
    app.processMessages();
    installState() = {};
    flashState() = {};
    showLicense = false;
    hasReadMe = false;

    int32_t result = initInstallerPaths(runningExecutablePath());
    if (result == result::ok) {
        package::setInstallerCopyPath();
        result = package::copyInstallerToWork();
    }
    if (result == result::ok) {
        result = package::readPackageTable();
    }
    if (result != result::ok) {
        return result;
    }
    const format::PackageHeader& header = package::installerPackage().header();
    installMode = quietSwitchGiven() ? kQuietMode : header.mode;
    const bool quiet = installMode == kQuietMode;
    if (quiet) {
        preparingInstallWnd->moveOffScreen();
    } else {
        preparingInstallWnd->centerOnScreen();
    }
    setSaverLocations(package::installerPackage().table);
    hasReadMe = header.readmeFlag != 0;
    if (hasReadMe) {
        result = package::extractReadme();
    }
    if (result == result::ok) {
        result = checkFlashPlugIn();
    }
    if (result == result::ok && !quiet) {
        setCaption(installerCaption(installPaths().SaverName));
        app.setTitle(caption());
    }
    // The header's own mode decides, so "/q" still extracts a picture it will not show.
    if (result == result::ok && header.mode != kQuietMode) {
        result = package::extractSplash();
    }
    if (result == result::ok && quiet) {
        runQuietInstall();
    }
    return result;
}

void TInstallerForm::runStartupSequence()
{
    const int32_t result = runStartupSteps();
    if (result != result::ok) {
        reportStartupFailure(result);
        if (flashState().restartNeeded) {
            dismissFlashInstallerPrompt(kPromptPollsAtEnd);
        }
        // A script running the installer must not see a failed start-up as a success.
        ui::Application::instance().setExitCode(result);
        endApplication();
    } else if (installMode == kQuietMode) {
        if (!quietSwitchGiven()) {
            openDisplayProperties(package::installerPackage().header().offerDisplayProperties != 0);
        }
        endApplication();
    }
}
