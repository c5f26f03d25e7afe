// The preparing window: created off-screen, centred while the package is read, moved away again
// before the installer window shows.
#include "forms/fPreparingInstallWnd.h"

#include "forms/fInstall.h"
#include "base/resource_text.h"
#include "base/string_ids.h"
#include "ui/application.h"
#include "ui/screen.h"

TpreparingInstallWnd* preparingInstallWnd = nullptr;

TpreparingInstallWnd::TpreparingInstallWnd()
{
    createWindow(kOffScreen, kOffScreen, kClientWidth, kClientHeight, true);
    setBorderStyle(ui::BorderStyle::single);
    setSystemMenuOnly();
    Label1 = std::make_unique<ui::Label>(handle(), kLabelId, 0, 0, kClientWidth, kClientHeight, ui::Alignment::center);
    FormCreate();
}

void TpreparingInstallWnd::FormCreate()
{
    setStatusText(resourceText(IDS_PREPARING_INSTALLATION));
}

void TpreparingInstallWnd::setStatusText(const std::string& text)
{
    Label1->setText(text);
    ui::Application::instance().processMessages();
}

void TpreparingInstallWnd::moveOffScreen()
{
    setLeft(kOffScreen);
    setTop(kOffScreen);
}

void TpreparingInstallWnd::centerOnScreen()
{
    // C++ integer division truncates toward zero, so a screen narrower than the window gives a
    // negative position, which is kept.
    setLeft((ui::Screen::width() - width()) / 2);
    setTop((ui::Screen::height() - height()) / 2);
    ui::Application::instance().processMessages();
}

bool TpreparingInstallWnd::canClose()
{
    // Closing while the start-up still fills the work directory would pull it from under it.
    if (!InstallerForm || InstallerForm->startingUp()) {
        closeRequested_ = true;
        return false;
    }
    return true;
}

void TpreparingInstallWnd::onClose()
{
    // The installer window owns the work directory; closing the main window closes it too.
    if (InstallerForm) {
        InstallerForm->close();
    }
}
