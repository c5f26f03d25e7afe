// The installer window: splash area, optional licence text, status line, progress bar and the
// Install, Cancel and Close buttons. Creating it runs the start-up sequence before it is shown.
#pragma once

#include "flash/flash_panel.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/panel.h"
#include "ui/timer.h"

#include <cstdint>
#include <memory>
#include <string>

class TInstallerForm final : public ui::Form {
public:
    static constexpr int kDesignWidth = 369;
    static constexpr int kDesignHeight = 397;
    static constexpr int kLayoutWidth = 359;
    static constexpr int kLicenseBoxMinHeight = 103;
    static constexpr int kLicenseMinWidth = 359;
    static constexpr int kLicenseMinHeight = 340;
    static constexpr std::uint8_t kQuietMode = 4;

    TInstallerForm();

    // Effective mode: the package header's mode, or 4 when "/q" forces a quiet install.
    std::uint8_t installMode = 0;
    bool showLicense = false;
    bool hasReadMe = false;

    // True from the window's creation until its start-up sequence has ended.
    bool startingUp() const { return startingUp_; }

    // Status line and progress bar; both do nothing in quiet mode.
    void showStatus(const std::string& text);
    // The same with the string table's text of this identifier.
    void showStatus(unsigned textId);
    void stepProgress();
    // Waits about 100 ms while handling window messages, so the window repaints and its buttons
    // work; then brings the application to the front.
    void pauseBriefly();

protected:
    bool canClose() override;
    void onClose() override;
    void onShow() override;
    void onResize() override;

private:
    // Made once the start-up knows the window will be shown; a quiet run never needs them.
    void createControls();
    void FormCreate();
    void runStartupSequence();
    // The start-up's steps under the hourglass, the quiet install included; the first failure.
    int32_t runStartupSteps();
    int32_t layoutControls();
    // The splash of the effective mode: 0, or when a movie could not be played, the result of
    // installing without the window.
    int32_t showSplash();
    void layoutWindow();
    void fitWindowHeight();
    int frameHeight() const;

    void installBtnClick();
    void cancelBtnClick();
    void doneBtnClick();

    // The install sequence and its front ends.
    int32_t runInstallSequence();
    void runQuietInstall();
    int32_t autoInstall();
    void prepareFormForInstallation();
    void resetFormAfterAbort();
    void openReadMe();
    void setupFormForInstallationComplete(int32_t result);
    void askOpenControlPanel();
    void askRestart();
    void endApplication();

    // The controls, made together in this order (their windows' tab order) by createControls.
    struct Controls {
        explicit Controls(HWND form);
        ui::Panel contentPanel;
        ui::Image bmpPanel;
        TFlashPanel moviePanel1;
        ui::Panel buttonPanel;
        ui::Label labCopying;
        ui::ProgressBar progressBar;
        ui::Button installBtn;
        ui::Button doneBtn;
        ui::Button cancelBtn;
        ui::Memo licenseScrollBox;
    };
    std::unique_ptr<Controls> controls;
    bool startingUp_ = true;
    bool autoInstalled = false;
    ui::Timer pauseTimer{100};
};

extern TInstallerForm* InstallerForm;

// Removes the work directory and everything in it (logged), now or, for what is still in use, at
// the next restart; the work files held open are let go first.
void removeWorkDirectory();
