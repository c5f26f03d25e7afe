// The installer window. Creating it runs the start-up sequence before it is first shown.
#pragma once

#include "ui/form.h"

#include <cstdint>

class TInstallerForm : public ui::Form {
public:
    static constexpr int kDesignWidth = 369;
    static constexpr int kDesignHeight = 397;

    TInstallerForm();

    // Effective mode: the package header's mode, or 4 when "/q" forces a quiet install.
    std::uint8_t installMode = 0;
    bool showLicense = false;
    bool hasReadMe = false;

protected:
    bool canClose() override;
    void onClose() override;
    void onShow() override;

private:
    void FormCreate();
    void runStartupSequence();
    void endApplication();
};

extern TInstallerForm* InstallerForm;
