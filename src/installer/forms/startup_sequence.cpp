// The installer's start-up: run from the installer window's creation, before it is first shown.
// Each step runs only while the result so far is 0; the first failure is the one reported. A quiet
// install runs from here and ends the program; otherwise the window is left waiting for the user.
#include "base/error_messages.h"
#include "base/install_log.h"
#include "forms/command_line.h"
#include "forms/fInstall.h"
#include "forms/fPreparingInstallWnd.h"
#include "forms/run_log.h"
#include "base/install_state.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "flash/QLX_FlashUtils.h"
#include "package/expansion.h"
#include "package/file_io.h"
#include "package/package_reader.h"
#include "ui/message_dialog.h"
#include "ui/application.h"
#include "ui/screen.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/QLX_StringUtils.h"
#include "winsys/display_properties.h"
#include "winsys/install_paths.h"
#include "winsys/saver_set_aside.h"

#include <windows.h>


namespace {

constexpr int kRestartRequiredExitCode = 3010; // the system's ERROR_SUCCESS_REBOOT_REQUIRED

// The licence text as the package stored it; a file that cannot be read gives an empty box.
std::string readText(const std::string& path)
{
    package::InputFile file(path);
    std::int64_t size = 0;
    if (file.error() || file.size(size))
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (file.readSome(text.data(), text.size(), got))
        return {};
    text.resize(got);
    return text;
}

void setTableText(ui::Control& control, unsigned textId)
{
    control.setText(resourceText(textId));
}

std::string slotName(format::Slot slot)
{
    return package::installerPackage().slotName(format::index(slot));
}

} // namespace

// The two layouts: plain, or with the licence text and a sizeable border. 0 or the licence
// extraction's failure.
int32_t TInstallerForm::layoutControls()
{
    int32_t result = result::ok;
    showLicense = package::installerPackage().header().licenseFlag != 0;
    if (showLicense) {
        result = package::extractLicense();
        if (result == result::ok) {
            controls->licenseScrollBox.setLines(readText(installPaths().WorkDir + slotName(format::Slot::licence)));
            controls->licenseScrollBox.setVisible(true);
            setBorderStyle(ui::BorderStyle::sizeable);
            setMinSize(kLicenseMinWidth, kLicenseMinHeight);
            RECT box = controls->licenseScrollBox.bounds();
            controls->licenseScrollBox.setBounds(box.left, box.top, box.right - box.left, kLicenseBoxMinHeight);
            controls->installBtn.setWidth(115);
            setTableText(controls->installBtn, IDS_ACCEPT_AND_INSTALL);
            controls->cancelBtn.setVisible(true);
        }
    } else {
        controls->installBtn.setWidth(80);
        setTableText(controls->installBtn, IDS_INSTALL);
        controls->licenseScrollBox.setVisible(false);
        setBorderStyle(ui::BorderStyle::single);
    }
    controls->installBtn.setLeft(controls->cancelBtn.left() - controls->installBtn.width() - 6);
    setTableText(controls->cancelBtn, IDS_CANCEL);
    setTableText(controls->doneBtn, IDS_CLOSE);
    return result;
}

// Picture modes show the extracted picture, movie modes play the movie; any other leaves the white
// area. A movie that cannot play installs at once, without the window.
int32_t TInstallerForm::showSplash()
{
    const std::string splash = installPaths().WorkDir + slotName(format::Slot::splash);
    ui::Application& app = ui::Application::instance();
    if (installMode == 2 || installMode == 3) {
        if (controls->moviePanel1.playMovie(splash) == result::ok) {
            app.bringToFront();
            app.processMessages();
            if (GetActiveWindow() != nullptr) {
                controls->moviePanel1.focusPlayer();
            }
            return result::ok;
        }
        autoInstalled = true;
        const int32_t result = autoInstall();
        app.processMessages();
        return result;
    }
    if (installMode != 1 && installMode != 8) {
        return result::ok;
    }
    controls->moviePanel1.setVisible(false);
    if (!controls->bmpPanel.loadFromFile(splash)) {
        ui::messageDialog(resourceText(IDS_CORRUPT_FILE), ui::DialogKind::error, {ui::DialogButton::abort});
    }
    controls->bmpPanel.setVisible(true);
    controls->bmpPanel.bringToFront();
    return result::ok;
}

int32_t TInstallerForm::runStartupSteps()
{
    // Under "/q" no window of ours is ever under the mouse, so there is no cursor to change.
    const ui::HourglassCursor hourglass(!quietSwitchGiven());
    // The start-up's expansions and a quiet install load the compression library once.
    const package::LibraryScope library;
    ui::Application& app = ui::Application::instance();
    app.processMessages();
    installState() = {};
    flashState() = {};
    showLicense = false;
    hasReadMe = false;

    int32_t result = install_log::step("work folder", initInstallerPaths(runningExecutablePath()));
    if (result != result::ok) {
        // A TEMP problem, not a damaged installer: its own report replaces the final one.
        reportWorkDirFailure(result, tempFolder());
        return result;
    }
    package::setInstallerCopyPath();
    result = install_log::step("installer copy", package::copyInstallerToWork());
    if (result == result::ok) {
        result = install_log::step("package table", package::readPackageTable());
    }
    if (result != result::ok) {
        return result;
    }
    const format::PackageHeader& header = package::installerPackage().header();
    installMode = quietSwitchGiven() ? kQuietMode : header.mode;
    const bool quiet = installMode == kQuietMode;
    if (quiet) {
        if (preparingInstallWnd) {
            preparingInstallWnd->moveOffScreen();
        }
    } else {
        createControls();
        preparingInstallWnd->centerOnScreen();
    }
    setSaverLocations(package::installerPackage().table);
    // An installer of this saver killed during an upgrade may have left its earlier copy aside.
    recoverSetAsideSaver(installPaths().SystemDir, installPaths().SaverName);
    hasReadMe = header.readmeFlag != 0;
    if (hasReadMe) {
        result = install_log::step("readme", package::extractReadme());
    }
    if (result == result::ok) {
        result = install_log::step("player check", checkFlashPlugIn());
    }
    if (result == result::ok && !quiet) {
        setCaption(installerCaption(installPaths().SaverName));
        app.setTitle(caption());
        result = install_log::step("window layout", layoutControls());
    }
    // The header's own mode decides, so "/q" still extracts a picture it will not show.
    if (result == result::ok && header.mode != kQuietMode) {
        result = install_log::step("splash", package::extractSplash());
    }
    if (result == result::ok && !quiet) {
        result = showSplash();
    }
    if (result == result::ok && !quiet && !autoInstalled) {
        preparingInstallWnd->moveOffScreen();
        controls->progressBar.setMax(10);
        layoutWindow();
        // Integer division truncates toward zero: a screen narrower than the window gives a
        // negative position, which is kept.
        setLeft((ui::Screen::width() - width()) / 2);
        setTop((ui::Screen::height() - height()) / 2);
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
        // An empty WorkDir means the work directory could not be made, which was reported.
        if (!installPaths().WorkDir.empty()) {
            reportStartupFailure(result);
        }
        if (result == result::installerDamaged) {
            // The program's own bytes are not those that were built: nothing more of it runs, not
            // even the exit-time code of the runtime or of its objects, which may be what changed.
            removeWorkDirectory();
            endRunNow(result);
        }
        if (flashState().restartNeeded) {
            dismissFlashInstallerPrompt(kPromptPollsBeforeEnd);
        }
        // A script running the installer must not see a failed start-up as a success.
        ui::Application::instance().setExitCode(result);
        endApplication();
    } else if (autoInstalled) {
        if (flashState().restartNeeded) {
            askRestart();
        } else {
            askOpenControlPanel();
        }
        endApplication();
    } else if (installMode == kQuietMode) {
        ui::Application& app = ui::Application::instance();
        if (flashState().restartNeeded) {
            askRestart();
            // Deployment tools read this as "installed; restart to finish".
            if (silentSwitchGiven() && app.exitCode() == result::ok) {
                app.setExitCode(kRestartRequiredExitCode);
            }
        } else if (!quietSwitchGiven()) {
            openDisplayProperties(package::installerPackage().header().offerDisplayProperties != 0);
        }
        endApplication();
    } else {
        show();
        controls->installBtn.setFocus();
    }
}
