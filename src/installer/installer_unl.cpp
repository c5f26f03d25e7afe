// Program entry: the preparing window first (the application's main window; not made under "/q"),
// then the installer window, whose creation runs the whole start-up; then the message loop until
// the run ends.
#include "base/system_library.h"
#include "forms/command_line.h"
#include "forms/fInstall.h"
#include "forms/fPreparingInstallWnd.h"
#include "forms/run_log.h"
#include "ui/application.h"
#include "winsys/install_paths.h"

#include <windows.h>

#include <optional>
#include <string>

namespace {

// The file name of the running executable as it was launched, without its directory.
std::string executableFileName()
{
    const std::string path = runningExecutablePath();
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the system directory is searched for DLLs that are loaded by name, so a DLL planted beside
// the installer (a downloads folder) is never picked up. Missing on systems before Windows 7 with
// KB2533623; there the call is simply skipped.
void hardenDllSearch()
{
    const auto setDefault = kernelFunction<BOOL(WINAPI*)(DWORD)>("SetDefaultDllDirectories");
    if (setDefault) {
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    hardenDllSearch();
    startRun();
    ui::Application& app = ui::Application::instance();
    app.setTitle("Preparing installation...");

    // Under "/q" and "/silent" nothing is shown, so no window is made at all: the preparing window
    // is left out and the installer window has none.
    std::optional<TpreparingInstallWnd> preparing;
    if (!quietSwitchGiven()) {
        preparing.emplace();
        preparingInstallWnd = &*preparing;
        preparing->setCaption(executableFileName());
        preparing->setStatusText("Preparing installation...");
        app.processMessages();
    }

    TInstallerForm installer;
    app.run();
    endRun(app.exitCode());
    return app.exitCode();
}
