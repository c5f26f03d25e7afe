// The small window that tells the user the installer is preparing; the application's main window.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"

#include <memory>
#include <string>

class TpreparingInstallWnd final : public ui::Form {
public:
    static constexpr int kOffScreen = -3000;
    static constexpr int kClientWidth = 264;
    static constexpr int kClientHeight = 91;
    static constexpr int kLabelId = 1001;

    TpreparingInstallWnd();

    void setStatusText(const std::string& text);
    std::string statusText() const { return Label1->text(); }
    void moveOffScreen();
    void centerOnScreen();
    // A close asked for while the start-up ran; the start-up honours it once it is done.
    bool closeRequested() const { return closeRequested_; }

protected:
    bool canClose() override;
    void onClose() override;

private:
    void FormCreate();

    std::unique_ptr<ui::Label> Label1;
    bool closeRequested_ = false;
};

extern TpreparingInstallWnd* preparingInstallWnd;
