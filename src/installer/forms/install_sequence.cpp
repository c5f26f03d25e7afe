// The install sequence: writes the saver into place, makes it the active screen saver, registers
// its uninstall entry and reports the outcome. Each step runs only while nothing has failed and
// nobody asked to cancel.
#include "forms/command_line.h"
#include "forms/fInstall.h"
#include "forms/fPreparingInstallWnd.h"
#include "base/install_log.h"
#include "base/install_state.h"
#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "flash/QLX_FlashUtils.h"
#include "package/data_file.h"
#include "package/expansion.h"
#include "package/package_reader.h"
#include "ui/application.h"
#include "ui/screen.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/existing_saver.h"
#include "winsys/install_paths.h"
#include "winsys/saver_activation.h"
#include "winsys/saver_set_aside.h"
#include "base/system_library.h"
#include "destination.h"

#include <windows.h>

#include <vector>

namespace {

std::string slotName(format::Slot slot)
{
    return package::installerPackage().slotName(format::index(slot));
}

// Removes what a failed or cancelled install wrote, then puts back the copy it replaced.
void takeBackInstall()
{
    cleanUpFailedInstall(slotName(format::Slot::engine));
    if (const std::vector<std::string> keptAside = restoreSetAsideSaver(); !keptAside.empty()) {
        reportNotRestored(keptAside);
    }
}

// The names the package writes into the data directory: one of them that another program holds
// open is skipped when written, so setting the earlier saver aside leaves it in place too.
std::vector<std::string> packageFilesInDataDir()
{
    std::vector<std::string> names;
    const format::PackageTable& table = package::installerPackage().table;
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        const format::PackageEntry& entry = table.entries[slot];
        if (format::isEmpty(entry)) {
            continue;
        }
        const format::Destination destination = format::destinationFor(entry.kind, format::entryName(entry));
        if (destination.base == format::BaseDir::saverDataDir) {
            names.push_back(destination.name);
        }
    }
    return names;
}

} // namespace

void TInstallerForm::installBtnClick()
{
    InstallState& state = installState();
    if (state.installing) {
        return;
    }
    state.installing = true;
    state.cancelRequested = false;
    const int32_t result = runInstallSequence();
    if (!state.cancelRequested && result == result::ok) {
        if (flashState().restartNeeded) {
            askRestart();
        } else {
            askOpenControlPanel();
        }
    }
    state.installing = false;
    // A failed or declined install leaves the window open for another try or Cancel.
    if (result == result::ok) {
        endApplication();
    }
}

int32_t TInstallerForm::runInstallSequence()
{
    const ui::HourglassCursor hourglass(installMode != kQuietMode);
    InstallState& state = installState();
    const InstallPaths& paths = installPaths();
    const bool quiet = installMode == kQuietMode;
    int32_t result = result::ok;
    int32_t activationResult = result::ok;
    bool targetPrepared = false; // from here on the install writes, and a failure takes it back
    auto clear = [&] { return !state.cancelRequested && result == result::ok; };

    prepareFormForInstallation();
    if (!state.cancelRequested) {
        closeDisplayProperties();
    }
    if (!state.cancelRequested) {
        result = install_log::step("saver target",
                                   prepareSaverTarget(paths.SystemDir, paths.SaverName, !quiet,
                                                      quiet ? "" : saverExistsQuestion(), packageFilesInDataDir()));
        targetPrepared = result == result::ok;
        if (result == result::userDeclined) {
            state.cancelRequested = true;
        }
        if (preparingInstallWnd) {
            preparingInstallWnd->repaint();
        }
    }
    {
        // The entries and the data file's members load the compression library once.
        const package::LibraryScope library;
        if (clear()) {
            result = install_log::step("install files", package::extractInstallFiles(paths.InstallerCopy, hasReadMe));
        }
        if (clear()) {
            result = install_log::step("data file header", package::readDataFileHeader());
        }
        if (clear()) {
            result = install_log::step("data file members", package::expandDataFile());
        }
    }
    if (clear()) {
        result = install_log::step("saver.dat", package::writeSaverDat());
    }
    if (clear()) {
        activationResult = install_log::step("activation", activateSaver(slotName(format::Slot::engine)));
    }
    if (clear()) {
        result = install_log::step("documents",
                                   copySaverDocuments({showLicense, slotName(format::Slot::licence)},
                                                      {hasReadMe, slotName(format::Slot::readme)}));
    }
    if (clear()) {
        openReadMe();
    }
    if (clear()) {
        // A saver that works without an uninstall entry is still installed.
        install_log::step("uninstall entry", registerUninstall(paths.SaverName));
    }
    deleteFileForced(paths.WorkDataFile);
    // A failed activation leaves the new saver's files installed, so it keeps them too.
    const bool takeBack = targetPrepared && (result != result::ok || state.cancelRequested);
    if (takeBack && !state.cancelRequested) {
        install_log::line("taking the install back");
        takeBackInstall();
    }
    if (!takeBack) {
        discardSetAsideSaver();
    }
    if (!state.cancelRequested && activationResult != result::ok) {
        result = activationResult;
    }

    if (!state.cancelRequested) {
        setupFormForInstallationComplete(result);
    } else {
        showStatus(IDS_INSTALLATION_ABORTED_CLEANING);
        if (takeBack) {
            takeBackInstall();
        }
        resetFormAfterAbort();
    }
    return result;
}

void TInstallerForm::runQuietInstall()
{
    ui::Application::instance().setExitCode(runInstallSequence());
}

// The install without the window, when the splash movie cannot play: as quiet, but reporting in
// the preparing window.
int32_t TInstallerForm::autoInstall()
{
    const std::uint8_t mode = installMode;
    installMode = kQuietMode;
    preparingInstallWnd->setCaption(caption());
    preparingInstallWnd->setStatusText(resourceText(IDS_INSTALLING_SAVER));
    const int32_t result = runInstallSequence();
    preparingInstallWnd->setStatusText(result == result::ok
            ? resourceText(IDS_INSTALLATION_SUCCESSFUL)
            : resourceText(IDS_INSTALL_FAILED_ERROR) + std::to_string(result));
    installMode = mode;
    return result;
}

void TInstallerForm::prepareFormForInstallation()
{
    if (installMode == kQuietMode) {
        return;
    }
    ui::Application& app = ui::Application::instance();
    controls->installBtn.setEnabled(false);
    controls->cancelBtn.setVisible(true);
    app.processMessages();
    showStatus(IDS_INSTALLING_SAVER);
    app.processMessages();
}

void TInstallerForm::resetFormAfterAbort()
{
    if (installMode == kQuietMode) {
        return;
    }
    controls->progressBar.setPosition(0);
    showStatus("");
    controls->cancelBtn.setEnabled(true);
    ui::Application::instance().processMessages();
    controls->installBtn.setEnabled(true);
}

void TInstallerForm::openReadMe()
{
    // Under "/silent" nobody may be at the screen (a service's session): the readme is only copied.
    if (!package::installerPackage().header().readmeFlag || silentSwitchGiven()) {
        return;
    }
    const std::string path = installPaths().SaverDataDir + slotName(format::Slot::readme);
    install_log::note("readme opened", path);
    shellOpen(path);
}
