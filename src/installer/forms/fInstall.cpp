// The installer window: its controls, close handling, resizing and the window operations the
// sequences use (status line, progress step, pause).
#include "forms/fInstall.h"
#include "forms/command_line.h"

#include "base/install_log.h"
#include "base/install_state.h"
#include "base/resource_text.h"
#include "base/string_ids.h"
#include "flash/QLX_FlashUtils.h"
#include "forms/fPreparingInstallWnd.h"
#include "forms/installer_window_ids.h"
#include "package/data_file.h"
#include "ui/application.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/install_paths.h"
#include "winsys/restart_deletion.h"
#include "winsys/work_file_holds.h"

#include <algorithm>

TInstallerForm* InstallerForm = nullptr;

namespace {

namespace ids = installer_window;

// Designed geometry of the splash area, the licence text box and the button band.
constexpr int kContentTop = -1;
constexpr int kContentHeight = 152;
constexpr int kButtonPanelHeight = 63;
// The button band as designed. Resizing keeps each distance to its right edge: the progress bar
// stretches, the buttons move.
constexpr int kBandWidth = 350;
constexpr RECT kProgressBarDesign{1, 20, 348, 31};
constexpr int kProgressBarRightGap = kBandWidth - kProgressBarDesign.right;
constexpr int kInstallButtonRightGap = kBandWidth - (182 + 80);
constexpr int kCloseButtonsRightGap = kBandWidth - (268 + 80);

// A right-button press anywhere in the application does nothing: no context menu opens, not even
// the licence box's own. The release goes too, since the box opens its menu on the release.
bool swallowRightClick(MSG& msg)
{
    return msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP || msg.message == WM_RBUTTONDBLCLK;
}

} // namespace

TInstallerForm::TInstallerForm()
{
    InstallerForm = this;
    if (quietSwitchGiven()) {
        createWithoutWindow();
    } else {
        createWindow(0, 0, kDesignWidth, kDesignHeight, false);
    }
    setBounds(0, 0, kDesignWidth, kDesignHeight);
    setStayOnTop(true);
    ui::Application::instance().setMessageFilter(swallowRightClick);
    FormCreate();
}

TInstallerForm::Controls::Controls(HWND form)
    : contentPanel(form, ids::kContentPanelId, 0, kContentTop, kDesignWidth, kContentHeight, ui::Bevel::lowered,
                   GetSysColor(COLOR_BTNFACE)),
      bmpPanel(contentPanel.handle(), ids::kPictureId, 1, 1, 350, 150),
      moviePanel1(contentPanel.handle(), ids::kMoviePanelId, 1, 1, kDesignWidth - 2, kContentHeight - 2),
      buttonPanel(form, ids::kButtonPanelId, 0, 303, kBandWidth, kButtonPanelHeight, ui::Bevel::none,
                  GetSysColor(COLOR_BTNFACE)),
      labCopying(buttonPanel.handle(), ids::kStatusLabelId, 2, 3, 360, 13, ui::Alignment::left, false),
      progressBar(buttonPanel.handle(), ids::kProgressBarId, kProgressBarDesign.left, kProgressBarDesign.top,
                  kProgressBarDesign.right - kProgressBarDesign.left,
                  kProgressBarDesign.bottom - kProgressBarDesign.top),
      installBtn(buttonPanel.handle(), ids::kInstallButtonId, 182, 36, 80, 25),
      doneBtn(buttonPanel.handle(), ids::kDoneButtonId, 268, 36, 80, 25, false),
      cancelBtn(buttonPanel.handle(), ids::kCancelButtonId, 268, 36, 80, 25),
      licenseScrollBox(form, ids::kLicenseBoxId, 0, 166, 350, 105)
{
    // The movie area is white and lies over the picture until a picture mode brings that forward.
    moviePanel1.bringToFront();
}

void TInstallerForm::createControls()
{
    controls = std::make_unique<Controls>(handle());
    controls->installBtn.setOnClick<&TInstallerForm::installBtnClick>(this);
    controls->doneBtn.setOnClick<&TInstallerForm::doneBtnClick>(this);
    controls->cancelBtn.setOnClick<&TInstallerForm::cancelBtnClick>(this);
}

void TInstallerForm::FormCreate()
{
    setBorderStyle(ui::BorderStyle::single);
    setSystemMenuOnly();
    runStartupSequence();
    startingUp_ = false;
    if (preparingInstallWnd && preparingInstallWnd->closeRequested() && !ui::Application::instance().terminated()) {
        endApplication();
    }
}

void TInstallerForm::onShow()
{
    preparingInstallWnd->hide();
}

void TInstallerForm::onResize()
{
    if (!controls) {
        return; // sized while its controls are still being made
    }
    const int width = clientWidth();
    const int height = clientHeight();
    RECT content = controls->contentPanel.bounds();
    const int contentHeight = content.bottom - content.top;
    controls->contentPanel.setBounds(content.left, content.top, width, contentHeight);
    controls->moviePanel1.setBounds(1, 1, width - 2, contentHeight - 2);
    const int buttonTop = height - kButtonPanelHeight;
    controls->buttonPanel.setBounds(0, buttonTop, width, kButtonPanelHeight);
    const RECT& bar = kProgressBarDesign;
    controls->progressBar.setBounds(bar.left, bar.top, width - kProgressBarRightGap - bar.left, bar.bottom - bar.top);
    controls->installBtn.setLeft(width - kInstallButtonRightGap - controls->installBtn.width());
    for (ui::Button* button : {&controls->doneBtn, &controls->cancelBtn}) {
        button->setLeft(width - kCloseButtonsRightGap - button->width());
    }
    controls->licenseScrollBox.setBounds(0, content.bottom + 2, width,
                                std::max<int>(buttonTop - content.bottom - 6, kLicenseBoxMinHeight));
}

int TInstallerForm::frameHeight() const
{
    return height() - clientHeight();
}

void TInstallerForm::layoutWindow()
{
    setWidth(kLayoutWidth);
    fitWindowHeight();
}

void TInstallerForm::fitWindowHeight()
{
    int height = frameHeight() + kContentTop + kContentHeight + kButtonPanelHeight;
    if (showLicense) {
        RECT box = controls->licenseScrollBox.bounds();
        controls->licenseScrollBox.setBounds(box.left, box.top, box.right - box.left, kLicenseBoxMinHeight);
        height += kLicenseBoxMinHeight + 4;
    }
    setHeight(height);
}

bool TInstallerForm::canClose()
{
    return !installState().installing;
}

void TInstallerForm::onClose()
{
    // A start-up that failed before choosing its path made no controls.
    if (installMode != kQuietMode && controls) {
        controls->moviePanel1.stopMovie();
    }
    removeWorkDirectory();
    ui::Application::instance().terminate();
}

void TInstallerForm::showStatus(const std::string& text)
{
    if (installMode == kQuietMode) {
        return;
    }
    controls->labCopying.setVisible(true);
    controls->labCopying.setText(text);
    controls->labCopying.repaint();
}

void TInstallerForm::showStatus(unsigned textId)
{
    showStatus(resourceText(textId));
}

void TInstallerForm::stepProgress()
{
    if (installMode == kQuietMode) {
        return;
    }
    controls->progressBar.stepIt();
    pauseBriefly();
}

void TInstallerForm::pauseBriefly()
{
    ui::Application& app = ui::Application::instance();
    pauseTimer.setEnabled(true);
    while (pauseTimer.enabled() && !app.terminated()) {
        app.handleMessage();
    }
    const FlashState& flash = flashState();
    if (flash.restartNeeded && !flash.flashPromptHandled) {
        dismissFlashInstallerPrompt(kPromptPollsBetweenSteps);
    }
    app.bringToFront();
}

void TInstallerForm::doneBtnClick()
{
    endApplication();
}

void TInstallerForm::cancelBtnClick()
{
    if (!installState().installing) {
        if (flashState().restartNeeded) {
            dismissFlashInstallerPrompt(kPromptPollsBeforeEnd);
        }
        endApplication();
        return;
    }
    // The install notices the request before its next step or entry.
    installState().cancelRequested = true;
    showStatus(IDS_INSTALLATION_ABORTED_CLEANING);
    controls->progressBar.setPosition(0);
    ui::Application::instance().processMessages();
    pauseBriefly();
    pauseBriefly();
}

void TInstallerForm::endApplication()
{
    close();
    ui::Application::instance().terminate();
}

void removeWorkDirectory()
{
    // A failed install keeps the data file open for a later attempt; there is none now, and the
    // open file would block the removal, as would the work files held against change since they
    // were written. A file still in use (the carried player setup may still run) and the
    // directory go at restart.
    package::closeDataFile();
    releaseWorkFiles();
    const std::string& dir = installPaths().WorkDir;
    if (dir.empty()) {
        return;
    }
    if (const int32_t code = deleteDirTreeNowOrAtRestart(dir); code != 0) {
        install_log::note("work folder removed at restart", dir + " (" + std::to_string(code) + ")");
    } else {
        install_log::note("work folder removed", dir);
    }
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
