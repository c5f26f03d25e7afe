#include "control_panel.h"

namespace driver {

std::string systemDeskCpl()
{
    char dir[MAX_PATH] = {};
    GetSystemDirectoryA(dir, MAX_PATH);
    return std::string(dir) + "\\desk.cpl";
}

DeskCplStandIn::DeskCplStandIn(const std::string& standInPath)
{
    if (GetFileAttributesA(systemDeskCpl().c_str()) != INVALID_FILE_ATTRIBUTES) {
        return; // not ours to replace
    }
    // With the fail-if-exists flag, the copy also fails if a desk.cpl appears between the check
    // and the copy, so installed_ is true only for a file this object wrote.
    installed_ = CopyFileA(fullPath(standInPath).c_str(), systemDeskCpl().c_str(), TRUE) != 0;
}

DeskCplStandIn::~DeskCplStandIn()
{
    if (installed_) {
        DeleteFileA(systemDeskCpl().c_str());
    }
}

OpenedWindow::OpenedWindow(HWND window) : window_(window)
{
    DWORD processId = 0;
    // SYNCHRONIZE allows waiting and PROCESS_TERMINATE allows killing. A null window or a failed
    // open leaves process_ null, so the destructor does nothing and ended() returns false.
    if (window_ != nullptr && GetWindowThreadProcessId(window_, &processId) != 0) {
        process_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    }
}

OpenedWindow::~OpenedWindow()
{
    if (process_ == nullptr) {
        return;
    }
    // A process that has already ended gets no WM_CLOSE. Otherwise it has 5000 ms to exit before
    // being terminated with code 1.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        PostMessageA(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_, 5000) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 1);
        }
    }
    CloseHandle(process_);
}

bool OpenedWindow::ended(Duration timeout) const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    return process_ != nullptr && WaitForSingleObject(process_, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

HWND waitForDisplayProperties(Duration timeout, const std::string& title)
{
    HWND window = nullptr;
    // Shown only once its controls exist; a window caught earlier has no label or Cancel yet.
    waitUntil([&] {
        window = FindWindowA(nullptr, title.c_str());
        return window && IsWindowVisible(window);
    }, timeout);
    return window;
}

} // namespace driver
