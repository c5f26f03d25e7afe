// The installer window. Creating it runs the start-up sequence before it is first shown.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

#include <cstdint>
#include <memory>
#include <string>

class TInstallerForm : public ui::Form {
public:
    static constexpr int kDesignWidth = 369;
    static constexpr int kDesignHeight = 397;
    static constexpr std::uint8_t kQuietMode = 4;

    TInstallerForm();

    // Effective mode: the package header's mode, or 4 when "/q" forces a quiet install.
    std::uint8_t installMode = 0;
    bool showLicense = false;
    bool hasReadMe = false;

    static constexpr int kStatusLabelId = 1101;
    static constexpr int kProgressBarId = 1102;

    // True from the window's creation until its start-up sequence has ended.
    bool startingUp() const { return startingUp_; }

    // Status line and progress bar; both do nothing in quiet mode.
    void showStatus(const std::string& text);
    void stepProgress();
    // Waits about 100 ms while handling window messages, so the window stays alive.
    void pauseBriefly();

protected:
    bool canClose() override;
    void onClose() override;
    void onShow() override;

private:
    void FormCreate();
    void runStartupSequence();
    // The start-up's steps under the hourglass, the quiet install included; the first failure.
    int32_t runStartupSteps();

    // The install sequence and its front ends.
    int32_t runInstallSequence();
    void runQuietInstall();
    void prepareFormForInstallation();
    void resetFormAfterAbort();
    void openReadMe();
    void setupFormForInstallationComplete(int32_t result);
    void endApplication();

    std::unique_ptr<ui::Label> labCopying;
    std::unique_ptr<ui::ProgressBar> progressBar;
    bool startingUp_ = true;
    ui::Timer pauseTimer{100, [this] { pauseTimer.setEnabled(false); }};
};

extern TInstallerForm* InstallerForm;
