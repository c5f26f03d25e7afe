// The installer's start-up: run from the installer window's creation, before it is first shown.
// Each step runs only while the result so far is 0; the first failure is the one reported. A quiet
// install runs from here and ends the program; otherwise the window is left waiting for the user.
#include "forms/error_messages.h"
#include "forms/fInstall.h"
#include "forms/fPreparingInstallWnd.h"
#include "forms/install_state.h"
#include "forms/result_codes.h"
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

} // namespace

void TInstallerForm::runStartupSequence()
{
    ui::Application& app = ui::Application::instance();
    ui::Cursor savedCursor = ui::Screen::cursor();
    ui::Screen::setCursor(ui::Cursor::hourglass);
    app.processMessages();
    installState() = {};
    showLicense = false;
    hasReadMe = false;
    bool quiet = false;
    bool quietSwitch = false;

    int32_t result = initInstallerPaths(runningExecutablePath());
    if (result == result::ok) {
        package::setInstallerCopyPath();
        result = package::copyInstallerToWork();
    }
    if (result == result::ok) {
        result = package::readPackageTable();
    }
    const format::PackageHeader& header = package::installerPackage().header();
    if (result == result::ok) {
        installMode = header.mode;
        quietSwitch = quietSwitchGiven();
        if (quietSwitch) {
            installMode = kQuietMode;
        }
        quiet = installMode == kQuietMode;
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
    }
    if (result == result::ok && !quiet) {
        setCaption(installerCaption(installPaths().SaverName));
        app.setTitle(caption());
    }
    if (result == result::ok && header.mode != kQuietMode) {
        result = package::extractSplash();
    }
    if (result == result::ok && quiet) {
        runQuietInstall();
    }
    ui::Screen::setCursor(savedCursor);

    if (result != result::ok) {
        reportStartupFailure(result);
        // A script running the installer must not see a failed start-up as a success.
        app.setExitCode(result);
        endApplication();
    } else if (quiet) {
        if (!quietSwitch) {
            openDisplayProperties(header.offerDisplayProperties != 0);
        }
        endApplication();
    }
}
