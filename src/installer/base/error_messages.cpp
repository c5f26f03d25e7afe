// The two message builders of the installer: built from string-table texts in one place.
#include "base/error_messages.h"

#include "base/resource_text.h"
#include "base/result_codes.h"
#include "base/string_ids.h"
#include "ui/message_dialog.h"


namespace {

constexpr int32_t kAccessDenied = 5; // the system's ERROR_ACCESS_DENIED

void showError(const std::string& text)
{
    ui::messageDialog(text, ui::DialogKind::error, {ui::DialogButton::abort});
}

} // namespace

std::string installErrorText(int32_t code, const std::string& file)
{
    const std::string head = resourceText(IDS_INSTALLATION_ERROR);
    switch (code) {
    case kAccessDenied:
        return head + file + "\r\n\r\n" + resourceText(IDS_INSUFFICIENT_PRIVILEGES);
    case result::saverInUse:
        return head + resourceText(IDS_CANNOT_REPLACE_SAVER);
    case result::installerCopyFailed:
        return head + file + "\r\n\r\n" + resourceText(IDS_RETRY_INSTALLATION) + resourceText(IDS_LOGIN_AS_ADMIN);
    default:
        return head + file + "\r\n\r\n" + resourceText(IDS_PROBLEM_WITH_FILE) + file + ". ";
    }
}

void showInstallError(int32_t code, const std::string& file)
{
    showError(installErrorText(code, file));
}

void reportStartupFailure(int32_t result)
{
    switch (result) {
    case result::userDeclined:
        return;
    case result::notForWindowsNt:
        showError(resourceText(IDS_NOT_FOR_WINDOWS_NT));
        return;
    case result::flashRequired:
        ui::messageDialog(resourceText(IDS_FLASH_REQUIRED) + resourceText(IDS_FLASH_REQUIRED_TAIL),
                          ui::DialogKind::information, {ui::DialogButton::ok});
        return;
    default:
        showError(resourceText(IDS_INSTALLER_CORRUPTED) + resourceText(IDS_PACKAGE_ERROR_PREFIX) +
                  std::to_string(result) + ". ");
    }
}
