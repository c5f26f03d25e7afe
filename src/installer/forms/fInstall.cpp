// The installer window: its creation, close handling and the end of the application.
#include "forms/fInstall.h"

#include "base/install_state.h"
#include "forms/fPreparingInstallWnd.h"
#include "package/data_file.h"
#include "ui/application.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/install_paths.h"

TInstallerForm* InstallerForm = nullptr;

TInstallerForm::TInstallerForm()
{
    InstallerForm = this;
    createWindow(0, 0, kDesignWidth, kDesignHeight, false);
    setBounds(0, 0, kDesignWidth, kDesignHeight);
    setStayOnTop(true);
    // The status line and progress bar sit in the bottom band of the window.
    constexpr int buttonPanelTop = 303;
    labCopying = std::make_unique<ui::Label>(handle(), kStatusLabelId, 2, buttonPanelTop + 3, 360, 13,
                                             ui::Alignment::left, false);
    progressBar = std::make_unique<ui::ProgressBar>(handle(), kProgressBarId, 1, buttonPanelTop + 20, 347, 11);
    FormCreate();
}

void TInstallerForm::FormCreate()
{
    setBorderStyle(ui::BorderStyle::single);
    setSystemMenuOnly();
    runStartupSequence();
    startingUp_ = false;
    if (preparingInstallWnd->closeRequested() && !ui::Application::instance().terminated()) {
        endApplication();
    }
}

void TInstallerForm::onShow()
{
    preparingInstallWnd->hide();
}

bool TInstallerForm::canClose()
{
    return true;
}

void TInstallerForm::onClose()
{
    // Whatever the outcome, the copy of the installer and everything extracted go with the window;
    // a file still in use only leaves the directory behind. A failed install keeps the data file
    // open for a later attempt; there is none now, and the open file would block the removal.
    package::closeDataFile();
    if (!installPaths().WorkDir.empty()) {
        deleteDirTree(installPaths().WorkDir);
    }
    ui::Application::instance().terminate();
}

void TInstallerForm::showStatus(const std::string& text)
{
    if (installMode == kQuietMode) {
        return;
    }
    labCopying->setVisible(true);
    labCopying->setText(text);
    labCopying->repaint();
}

void TInstallerForm::stepProgress()
{
    if (installMode == kQuietMode) {
        return;
    }
    progressBar->stepIt();
    pauseBriefly();
}

void TInstallerForm::pauseBriefly()
{
    ui::Application& app = ui::Application::instance();
    pauseTimer.setEnabled(true);
    while (pauseTimer.enabled() && !app.terminated()) {
        app.handleMessage();
    }
    app.bringToFront();
}

void TInstallerForm::endApplication()
{
    close();
    ui::Application::instance().terminate();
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
