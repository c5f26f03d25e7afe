// The installer's start-up: run from the installer window's creation, before it is first shown.
// Each step runs only while the result so far is 0; the first failure is the one reported.
#include "forms/error_messages.h"
#include "forms/fInstall.h"
#include "forms/fPreparingInstallWnd.h"
#include "ui/application.h"
#include "ui/screen.h"
#include "winsys/install_paths.h"

#include <windows.h>

namespace {

std::string runningExecutablePath()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

void TInstallerForm::runStartupSequence()
{
    ui::Cursor savedCursor = ui::Screen::cursor();
    ui::Screen::setCursor(ui::Cursor::hourglass);
    ui::Application::instance().processMessages();
    showLicense = false;
    hasReadMe = false;

    int32_t result = initInstallerPaths(runningExecutablePath());
    if (result == 0) {
        preparingInstallWnd->centerOnScreen();
    }

    ui::Screen::setCursor(savedCursor);
    if (result != 0) {
        reportStartupFailure(result);
        endApplication();
    }
}
