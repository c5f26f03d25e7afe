// Display Properties in tests: Wine has no desk.cpl, so a stand-in applet is put into the system
// directory for as long as a case needs it, and the window it opens is closed when the case ends.
#pragma once

#include "driver.h"

#include <windows.h>

#include <string>

namespace driver {

// The title of the control panel's window (and of the stand-in's).
inline constexpr const char* kDisplayPropertiesTitle = "Display Properties";
// Its title from Windows Vista on; the stand-in takes it from DESK_CPL_STAND_IN_TITLE.
inline constexpr const char* kScreenSaverSettingsTitle = "Screen Saver Settings";

// The system directory's desk.cpl.
std::string systemDeskCpl();

// Copies the stand-in (a path as the build gives it) to the system directory for the life of
// this object. A desk.cpl that is already there is left alone and not counted as installed.
class DeskCplStandIn {
public:
    explicit DeskCplStandIn(const std::string& standInPath);
    ~DeskCplStandIn();
    DeskCplStandIn(const DeskCplStandIn&) = delete;
    DeskCplStandIn& operator=(const DeskCplStandIn&) = delete;
    bool installed() const { return installed_; }

private:
    bool installed_ = false;
};

// A window another program opened: at scope end it is closed and its process has ended (killed
// when it does not end on its own).
class OpenedWindow {
public:
    explicit OpenedWindow(HWND window);
    ~OpenedWindow();
    OpenedWindow(const OpenedWindow&) = delete;
    OpenedWindow& operator=(const OpenedWindow&) = delete;
    bool ended(Duration timeout) const;

private:
    HWND window_;
    HANDLE process_ = nullptr;
};

// The Display Properties window (or the one with the given title), or nullptr when none appears in
// time.
HWND waitForDisplayProperties(Duration timeout, const std::string& title = kDisplayPropertiesTitle);

} // namespace driver
