// The installer window: its creation, close handling and the end of the application.
#include "forms/fInstall.h"

#include "forms/fPreparingInstallWnd.h"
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
    FormCreate();
}

void TInstallerForm::FormCreate()
{
    setBorderStyle(ui::BorderStyle::single);
    setSystemMenuOnly();
    runStartupSequence();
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
    // a file still in use only leaves the directory behind.
    if (!installPaths().WorkDir.empty()) {
        deleteDirTree(installPaths().WorkDir);
    }
    ui::Application::instance().terminate();
}

void TInstallerForm::endApplication()
{
    close();
    ui::Application::instance().terminate();
}
